#pragma once

#include "platform/CapturedPicture.h"
#include "platform/linux/XDisplay.h"

namespace orvinta {

// Pictures of the whole X screen (the root window, all monitors) over a connection
// of our own, in one request: through shared memory where the server offers it.
class ScreenGrab {
public:
    // Throws PlatformError when the server gives no picture or one of a pixel
    // format other than 32-bit RGB.
    CapturedPicture GrabWholeScreen();

private:
    XDisplay display_;
    // Cleared once the server refuses to attach a segment (a remote server, say).
    bool sharedMemory_ = true;
};

}  // namespace orvinta
