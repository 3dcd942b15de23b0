#pragma once

#include "platform/Clipboard.h"

namespace orvinta {

// The X11 CLIPBOARD selection, through Qt.
class QtClipboard : public Clipboard {
public:
    void ClearClipboard() override;
    CapturedPicture ReadClipboardBitmap(int format) override;
};

}  // namespace orvinta
