#pragma once

#include "platform/CapturedPicture.h"
#include "platform/linux/ScreenGrab.h"

namespace orvinta {

// The picture of the whole screen that PrintScreen gives: the X server's own pixels, or,
// where the server is XWayland and sees no Wayland window, the desktop portal's
// screenshot. Which one is settled by asking the server at the first grab.
class WholeScreenPicture {
public:
    // Throws PlatformError when no whole picture can be had; never gives a partial one.
    CapturedPicture GrabWholeScreen();

private:
    enum class Source { Unknown, XServer, Portal };

    Source source_ = Source::Unknown;
    ScreenGrab xServer_;
};

}  // namespace orvinta
