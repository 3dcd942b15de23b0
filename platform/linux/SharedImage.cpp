/*
 * Brings bands of screen rows from the X server through one System V segment that both sides map,
 * so the replies carry no pixels. Attach builds the segment; each band then takes an Ask, which
 * only sends the request, and a Receive, which waits for the reply. The image handed out shows the
 * segment itself, so the next Ask overwrites it.
 */
#include "platform/linux/SharedImage.h"

#include "platform/PlatformError.h"
#include "platform/linux/XDisplay.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>

namespace orvinta {

std::shared_ptr<SharedImage> SharedImage::Attach(Display* display, const ScreenArea& area, int rows)
{
    // Each early return below runs the destructor, which undoes just the steps whose fields are
    // already set.
    std::shared_ptr<SharedImage> shared(new SharedImage(area));
    shared->rows_ = rows;
    shared->image_ = XShmCreateImage(display, area.visual, static_cast<unsigned>(area.depth), ZPixmap, nullptr,
                                     &shared->info_, static_cast<unsigned>(area.width), static_cast<unsigned>(rows));
    if (shared->image_ == nullptr) return nullptr;
    // The row length is Xlib's, padding included: 1920 pixels at 32 bits make 7680 bytes, so 68
    // rows take 522240.
    const std::size_t size = static_cast<std::size_t>(shared->image_->bytes_per_line) * static_cast<std::size_t>(rows);
    shared->info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shared->info_.shmid < 0) return nullptr;
    void* address = shmat(shared->info_.shmid, nullptr, 0);
    // Marked for removal at once, so the segment goes with its last user even if we crash.
    shmctl(shared->info_.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return nullptr;
    shared->info_.shmaddr = shared->image_->data = static_cast<char*>(address);
    shared->info_.readOnly = False;
    XErrorTrap trap(display);
    XShmAttach(display, &shared->info_);
    if (trap.Failed()) return nullptr;
    // Set only once the server has accepted the segment, so the destructor never detaches one it
    // refused.
    shared->attached_ = display;
    return shared;
}

SharedImage::~SharedImage()
{
    // Goes first, as it needs the connection that Detach clears.
    Forget();
    Detach();
    if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
    if (image_ != nullptr) {
        image_->data = nullptr;  // the segment's, not the image's
        XDestroyImage(image_);
    }
}

// A reply nobody waits for would otherwise be kept by the connection.
void SharedImage::Forget()
{
    if (pendingRows_ == 0) return;
    xcb_discard_reply(XGetXCBConnection(attached_), pending_);
    pendingRows_ = 0;
}

void SharedImage::Detach()
{
    if (attached_ == nullptr) return;
    XShmDetach(attached_, &info_);
    XFlush(attached_);
    attached_ = nullptr;
}

bool SharedImage::Fits(const ScreenArea& area, int rows) const
{
    // The screen's height is left out: the segment's size depends on rows instead.
    return area_.visual == area.visual && area_.depth == area.depth && area_.width == area.width && rows_ == rows;
}

void SharedImage::Ask(int top, int rows)
{
    if (attached_ == nullptr) throw PlatformError("screen grab failed");
    Forget();
    // Xlib's requests so far go first, as they would with its own call.
    XFlush(attached_);
    xcb_connection_t* connection = XGetXCBConnection(attached_);
    // Rows land at offset 0 whatever top is, and may not outnumber those Attach sized the segment
    // for.
    pending_ = xcb_shm_get_image(connection, static_cast<xcb_drawable_t>(area_.root), 0, static_cast<int16_t>(top),
                                 static_cast<uint16_t>(area_.width), static_cast<uint16_t>(rows), ~0u,
                                 XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_shm_seg_t>(info_.shmseg), 0)
                   .sequence;
    pendingRows_ = rows;
    xcb_flush(connection);
}

XImage& SharedImage::Receive()
{
    if (pendingRows_ == 0) throw PlatformError("screen grab failed");
    const int rows = pendingRows_;
    // Cleared before the wait, so that after a failure Forget does not discard a reply already
    // taken.
    pendingRows_ = 0;
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply =
        xcb_shm_get_image_reply(XGetXCBConnection(attached_), xcb_shm_get_image_cookie_t{pending_}, &error);
    std::free(error);
    const bool received = reply != nullptr;
    std::free(reply);
    if (!received) throw PlatformError("screen grab failed");
    // The last band may be shorter: 1080 rows in bands of 68 leave 60.
    image_->height = rows;
    return *image_;
}

}  // namespace orvinta
