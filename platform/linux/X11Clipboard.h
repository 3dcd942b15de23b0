#pragma once

#include "platform/Clipboard.h"

namespace orvinta {

// The X11 CLIPBOARD selection, through the process's own selection owner.
class X11Clipboard : public Clipboard {
public:
    void ClearClipboard() override;
    CapturedPicture ReadClipboardBitmap(int format) override;
};

}  // namespace orvinta
