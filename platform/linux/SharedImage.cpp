#include "platform/linux/SharedImage.h"

#include "platform/PlatformError.h"
#include "platform/linux/XDisplay.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace orvinta {

std::shared_ptr<SharedImage> SharedImage::Attach(Display* display, const ScreenArea& area, int rows)
{
    std::shared_ptr<SharedImage> shared(new SharedImage(area));
    shared->rows_ = rows;
    shared->image_ = XShmCreateImage(display, area.visual, static_cast<unsigned>(area.depth), ZPixmap, nullptr,
                                     &shared->info_, static_cast<unsigned>(area.width), static_cast<unsigned>(rows));
    if (shared->image_ == nullptr) return nullptr;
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
    shared->attached_ = display;
    return shared;
}

SharedImage::~SharedImage()
{
    Detach();
    if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
    if (image_ != nullptr) {
        image_->data = nullptr;  // the segment's, not the image's
        XDestroyImage(image_);
    }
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
    return area_.visual == area.visual && area_.depth == area.depth && area_.width == area.width && rows_ == rows;
}

XImage& SharedImage::Fetch(int top, int rows)
{
    image_->height = rows;
    if (attached_ == nullptr || !XShmGetImage(attached_, area_.root, image_, 0, top, AllPlanes))
        throw PlatformError("screen grab failed");
    return *image_;
}

}  // namespace orvinta
