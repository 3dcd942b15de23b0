#pragma once

#include "platform/CapturedPicture.h"
#include "platform/linux/XDisplay.h"

#include <memory>

namespace orvinta {

class SharedBand;
class SparePixels;

// Pictures of the whole X screen (the root window, all monitors) over a connection
// of our own, a band of rows per request: through a shared memory segment of our
// own where the server offers it, else through the requests' replies.
class ScreenGrab {
public:
    // trySharedMemory false keeps to the replies, as a server without shared memory would.
    explicit ScreenGrab(bool trySharedMemory = true);
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    // Throws PlatformError when the server gives no picture or one of a pixel
    // format other than 32-bit RGB.
    CapturedPicture GrabWholeScreen();

private:
    XDisplay display_;
    // Kept from grab to grab; pictures never point into it. Goes before the connection.
    std::unique_ptr<SharedBand> band_;
    // The memory of a dropped picture, for the next one.
    std::shared_ptr<SparePixels> spare_;
    // Cleared once the server refuses to attach a segment (a remote server, say).
    bool sharedMemory_;
};

}  // namespace orvinta
