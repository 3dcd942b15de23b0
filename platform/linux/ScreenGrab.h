#pragma once

#include "platform/CapturedPicture.h"
#include "platform/linux/XDisplay.h"

#include <array>
#include <memory>

namespace orvinta {

class SharedImage;
class SparePixels;

// Pictures of the whole X screen (the root window, all monitors) over a connection
// of our own, in 8 bits a channel whatever the visual. The screen comes a band of rows
// per request, through two kept segments of our own or the requests' replies, and each
// band is packed or converted into the picture, which is 24 bits a pixel: held that way
// it weighs three quarters of a 32-bit one, and its rows are a BMP file's rows as they are.
class ScreenGrab {
public:
    // trySharedMemory false keeps to the replies, as a server without shared memory would.
    explicit ScreenGrab(bool trySharedMemory = true);
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    // Format_BGR888. Throws PlatformError when the server gives no picture or a visual of no known kind.
    CapturedPicture GrabWholeScreen();

private:
    XDisplay display_;
    // Go before the connection: the bands, kept from grab to grab.
    std::array<std::shared_ptr<SharedImage>, 2> bands_;
    // The memory of a dropped picture, for the next one.
    std::shared_ptr<SparePixels> spare_;
    // Cleared once the server refuses to attach a segment (a remote server, say).
    bool sharedMemory_;
};

}  // namespace orvinta
