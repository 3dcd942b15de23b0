#pragma once

#include "platform/Clipboard.h"

namespace orvinta {

class ClipboardOwner;

// The X11 CLIPBOARD selection, through our own selection owner.
class X11Clipboard : public Clipboard {
public:
    explicit X11Clipboard(ClipboardOwner& owner) : owner_(owner) {}

    void ClearClipboard() override;
    CapturedPicture ReadClipboardBitmap(int format) override;

private:
    ClipboardOwner& owner_;
};

}  // namespace orvinta
