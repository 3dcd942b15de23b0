#include "platform/linux/SharedScreens.h"

#include "platform/PlatformError.h"
#include "platform/linux/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>

namespace orvinta {

namespace {

constexpr std::size_t kKeptSegments = 2;

}  // namespace

// One segment and its image. The pool attaches and detaches it on the server; the
// memory goes with the last holder, the pool or a picture that outlives it.
class ScreenSegment {
public:
    // Null when the system gives no segment or the server cannot attach it.
    static std::shared_ptr<ScreenSegment> Attach(Display* display, const SharedScreens::Area& area)
    {
        std::shared_ptr<ScreenSegment> segment(new ScreenSegment(area));
        segment->image_ =
            XShmCreateImage(display, area.visual, static_cast<unsigned>(area.depth), ZPixmap, nullptr,
                            &segment->info_, static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
        if (segment->image_ == nullptr) return nullptr;
        const std::size_t size =
            static_cast<std::size_t>(segment->image_->bytes_per_line) * static_cast<std::size_t>(area.height);
        segment->info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment->info_.shmid < 0) return nullptr;
        void* address = shmat(segment->info_.shmid, nullptr, 0);
        // Marked for removal at once, so the segment goes with its last user even if we crash.
        shmctl(segment->info_.shmid, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) return nullptr;
        segment->info_.shmaddr = segment->image_->data = static_cast<char*>(address);
        segment->info_.readOnly = False;
        XErrorTrap trap(display);
        XShmAttach(display, &segment->info_);
        if (trap.Failed()) return nullptr;
        segment->attached_ = display;
        return segment;
    }

    ~ScreenSegment()
    {
        if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
        if (image_ != nullptr) {
            image_->data = nullptr;  // the segment's, not the image's
            XDestroyImage(image_);
        }
    }
    ScreenSegment(const ScreenSegment&) = delete;
    ScreenSegment& operator=(const ScreenSegment&) = delete;

    void Detach()
    {
        if (attached_ == nullptr) return;
        XShmDetach(attached_, &info_);
        attached_ = nullptr;
    }

    bool Fits(const SharedScreens::Area& area) const
    {
        return area_.visual == area.visual && area_.depth == area.depth && area_.width == area.width &&
               area_.height == area.height;
    }
    bool Lent() const { return lent_.load(); }

    // The whole screen into the segment, in one request.
    void Fetch(unsigned long root)
    {
        if (!XShmGetImage(attached_, root, image_, 0, 0, AllPlanes)) throw PlatformError("screen grab failed");
    }

    // The picture holds the segment until its last copy goes, on whatever thread that is.
    CapturedPicture Lend(const std::shared_ptr<ScreenSegment>& self)
    {
        auto* holder = new std::shared_ptr<ScreenSegment>(self);
        lent_ = true;
        CapturedPicture picture(reinterpret_cast<uchar*>(image_->data), image_->width, image_->height,
                                image_->bytes_per_line, QImage::Format_RGB32, &Return, holder);
        if (picture.isNull()) {
            Return(holder);
            throw PlatformError("screen picture not made");
        }
        return picture;
    }

private:
    explicit ScreenSegment(const SharedScreens::Area& area) : area_(area) {}

    static void Return(void* holder)
    {
        std::unique_ptr<std::shared_ptr<ScreenSegment>> segment(static_cast<std::shared_ptr<ScreenSegment>*>(holder));
        (*segment)->lent_ = false;
    }

    SharedScreens::Area area_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    Display* attached_ = nullptr;
    std::atomic<bool> lent_ = false;
};

SharedScreens::~SharedScreens()
{
    // A picture that outlives the pool keeps its memory; the server lets go of it here.
    for (const auto& segment : segments_) segment->Detach();
    if (!segments_.empty()) XSync(display_, False);
}

std::shared_ptr<ScreenSegment> SharedScreens::FreeSegment(const Area& area)
{
    // Segments of an earlier screen size are let go, also those that pictures still hold.
    const auto stale = std::remove_if(segments_.begin(), segments_.end(), [&](const auto& segment) {
        if (segment->Fits(area)) return false;
        segment->Detach();
        return true;
    });
    segments_.erase(stale, segments_.end());
    for (const auto& segment : segments_)
        if (!segment->Lent()) return segment;
    if (segments_.size() >= kKeptSegments || refused_) return nullptr;
    auto segment = ScreenSegment::Attach(display_, area);
    if (segment == nullptr) {
        refused_ = true;
        return nullptr;
    }
    segments_.push_back(segment);
    return segment;
}

std::optional<CapturedPicture> SharedScreens::Grab(const Area& area)
{
    const auto segment = FreeSegment(area);
    if (segment == nullptr) return std::nullopt;
    segment->Fetch(area.root);
    return segment->Lend(segment);
}

}  // namespace orvinta
