#pragma once

#include "platform/CapturedPicture.h"

namespace orvinta {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void ClearClipboard() = 0;
    // The clipboard's bitmap as the caller's own picture; throws PlatformError
    // when the clipboard holds none or the format is not CF_BITMAP.
    virtual CapturedPicture ReadClipboardBitmap(int format) = 0;
};

}  // namespace orvinta
