#pragma once

#include "platform/CapturedPicture.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/SharedImage.h"

namespace orvinta {

// Whole-screen MIT-SHM segments, kept attached, that the server writes one grab into
// in one request and that the picture then owns: a segment is lent to its picture and
// comes back when the picture's last copy goes, so no picture ever points into memory
// a later grab writes. Two are kept: one for the picture that the windows still hold
// while the next grab runs, one for that grab.
class SharedScreens {
public:
    explicit SharedScreens(Display* display) : display_(display) {}
    ~SharedScreens();
    SharedScreens(const SharedScreens&) = delete;
    SharedScreens& operator=(const SharedScreens&) = delete;

    // The screen's pixels, Format_RGB32 but for the unused byte, which stays as the server
    // wrote it; nothing when both segments are lent or the system gives none (then the
    // server is left to other ways). Throws PlatformError when the server gives no picture.
    std::optional<CapturedPicture> Grab(const ScreenArea& area);

private:
    std::shared_ptr<SharedImage> FreeSegment(const ScreenArea& area);

    Display* display_;
    std::vector<std::shared_ptr<SharedImage>> segments_;
    bool refused_ = false;  // the server attached no segment once: a remote one, say
};

}  // namespace orvinta
