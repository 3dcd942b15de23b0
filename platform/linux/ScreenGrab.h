#pragma once

#include "platform/CapturedPicture.h"
#include "platform/linux/XDisplay.h"

#include <memory>

namespace orvinta {

class SharedImage;
class SharedScreens;
class SparePixels;

// Pictures of the whole X screen (the root window, all monitors) over a connection
// of our own, in 8 bits a channel whatever the visual. Where the server offers shared
// memory and its pixels are 32-bit RGB, the whole screen comes in one request into a
// segment that the picture owns; otherwise a band of rows per request, through a
// segment of our own or the requests' replies, converted into the picture.
class ScreenGrab {
public:
    // trySharedMemory false keeps to the replies, as a server without shared memory would.
    explicit ScreenGrab(bool trySharedMemory = true);
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    // Format_RGB32; the unused byte of each pixel is opaque, but in pictures that own a
    // segment, where it stays as the server wrote it (Qt reads the format as opaque).
    // Throws PlatformError when the server gives no picture or a visual of no known kind.
    CapturedPicture GrabWholeScreen();

private:
    XDisplay display_;
    // Both go before the connection: the whole-screen segments for 32-bit RGB, and the
    // band that other formats come through, kept from grab to grab.
    std::unique_ptr<SharedScreens> screens_;
    std::shared_ptr<SharedImage> band_;
    // The memory of a dropped picture, for the next one.
    std::shared_ptr<SparePixels> spare_;
    // Cleared once the server refuses to attach a segment (a remote server, say).
    bool sharedMemory_;
};

}  // namespace orvinta
