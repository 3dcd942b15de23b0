#pragma once

#include "platform/CapturedPicture.h"

namespace orvinta {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void ClearClipboard() = 0;
    // The clipboard's bitmap as the caller's own picture. The empty picture when the
    // clipboard holds no bitmap that this process put there since it last cleared it
    // (empty, something else, an owner that died or did not answer in time); throws
    // PlatformError when the format is not CF_BITMAP.
    virtual CapturedPicture ReadClipboardBitmap(int format) = 0;
};

}  // namespace orvinta
