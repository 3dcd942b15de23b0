#pragma once

// After Qt's headers, whose names Xlib's macros (None, Bool, ...) would break; for the layer's own sources only.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

namespace orvinta {

// The root window as a grab sees it.
struct ScreenArea {
    Window root;
    Visual* visual;
    int depth;
    int width;
    int height;
};

// An MIT-SHM segment of the screen's width and some rows, and its image, attached to
// the server and kept so that neither side pays for fresh pages at every grab. Its
// memory goes with its last holder, and the server lets go of it then.
// A request for rows is sent without waiting, so that the server fills one segment
// while the caller reads another.
class SharedImage {
public:
    // Null when the system gives no segment or the server cannot attach it.
    static std::shared_ptr<SharedImage> Attach(Display* display, const ScreenArea& area, int rows);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    bool Fits(const ScreenArea& area, int rows) const;
    // Asks for rows of the screen from top into the segment's first rows.
    void Ask(int top, int rows);
    // The rows last asked for, once the server has written them. Throws PlatformError when it failed.
    XImage& Receive();

private:
    explicit SharedImage(const ScreenArea& area) : area_(area) {}
    void Forget();
    void Detach();

    ScreenArea area_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    int rows_ = 0;
    Display* attached_ = nullptr;
    // The request in flight: its sequence number and rows, 0 rows when none.
    unsigned int pending_ = 0;
    int pendingRows_ = 0;
};

}  // namespace orvinta
