#include "platform/linux/ScreenGrab.h"

#include "platform/PlatformError.h"
#include "platform/linux/ScreenColours.h"
#include "platform/linux/SharedImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orvinta {

namespace {

// Each band costs a round trip, which the second segment mostly hides; both segments are
// kept, and weigh on the peak. Larger bands are faster up to a few MiB; 512 KiB keeps the
// two at a small share of a picture, and larger screens take a 128th of theirs, so the
// trips stay fewer than 128.
constexpr std::size_t kMinBandBytes = std::size_t{1} << 19;
constexpr std::size_t kBandsPerScreen = 128;

struct RootState {
    ScreenArea area;
    Colormap colormap;
};

// The root's visual, depth and colormap are the screen's own, given at connection time.
RootState RootArea(Display* display)
{
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Window ignoredRoot;
    int x, y;
    unsigned width, height, border, depth;
    // Asked at every grab: the screen may have been resized since the last one.
    if (XGetGeometry(display, root, &ignoredRoot, &x, &y, &width, &height, &border, &depth) == 0)
        throw PlatformError("no root window");
    return {{root, DefaultVisual(display, screen), static_cast<int>(depth), static_cast<int>(width),
             static_cast<int>(height)},
            DefaultColormap(display, screen)};
}

int BitsPerPixel(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats != nullptr) XFree(formats);
    return bits;
}

int RowsPerBand(int width, int height, int bitsPerPixel)
{
    const std::size_t row = std::max<std::size_t>(
        1, (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 7) / 8);
    const std::size_t bytes = std::max(kMinBandBytes, row * static_cast<std::size_t>(height) / kBandsPerScreen);
    return static_cast<int>(std::max<std::size_t>(1, bytes / row));
}

struct Mapping {
    void* address;
    std::size_t size;
};

}  // namespace

// Up to two screens' worth of picture memory, kept when their last pictures go: fresh
// memory costs a fault per huge page, and a host may be slow to hand freed ones back.
// Two, because the main window and a hidden preview may hold two different pictures
// while a third is grabbed. Pictures hold the pool weakly, so one that outlives the grab
// (on the clipboard at exit, say) just unmaps its memory.
class SparePixels {
public:
    ~SparePixels()
    {
        for (const Mapping& spare : spares_) munmap(spare.address, spare.size);
    }

    // A spare of this size, else nothing; spares of another size are unmapped.
    Mapping Take(std::size_t size)
    {
        const std::lock_guard lock(mutex_);
        wantedSize_ = size;
        const auto stale = std::remove_if(spares_.begin(), spares_.end(), [&](const Mapping& spare) {
            if (spare.size == size) return false;
            munmap(spare.address, spare.size);
            return true;
        });
        spares_.erase(stale, spares_.end());
        if (spares_.empty()) return {};
        const Mapping taken = spares_.back();
        spares_.pop_back();
        return taken;
    }

    // Memory no picture points into any more.
    static void Release(const std::weak_ptr<SparePixels>& owner, Mapping memory)
    {
        if (const auto pool = owner.lock()) memory = pool->Keep(memory);
        if (memory.address != nullptr) munmap(memory.address, memory.size);
    }

private:
    static constexpr std::size_t kKept = 2;

    // Gives back what is not kept.
    Mapping Keep(Mapping memory)
    {
        const std::lock_guard lock(mutex_);
        if (spares_.size() >= kKept || memory.size != wantedSize_) return memory;
        spares_.push_back(memory);
        return {};
    }

    std::mutex mutex_;  // a picture may go on any thread
    std::size_t wantedSize_ = 0;
    std::vector<Mapping> spares_;
};

namespace {

struct PictureCleanup {
    Mapping memory;
    std::weak_ptr<SparePixels> owner;
};

void ReleasePicture(void* cleanup)
{
    std::unique_ptr<PictureCleanup> info(static_cast<PictureCleanup*>(cleanup));
    SparePixels::Release(info->owner, info->memory);
}

// Memory for one picture: the spare, else a mapping of its own so that it can ask for
// huge pages: the first touch of a screen's worth then costs a few faults, not one per page.
class PictureMemory {
public:
    PictureMemory(const std::shared_ptr<SparePixels>& spare, int width, int height)
        : width_(width), height_(height), bytesPerLine_((static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}),
          owner_(spare)
    {
        const std::size_t size = bytesPerLine_ * static_cast<std::size_t>(height);
        mapping_ = spare->Take(size);
        if (mapping_.address != nullptr) return;
        void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED) throw PlatformError("no memory for the screen picture");
        mapping_ = {address, size};
        // Both only advise: without huge pages the faults are taken in one call.
        madvise(address, size, MADV_HUGEPAGE);
        madvise(address, size, MADV_POPULATE_WRITE);
    }
    ~PictureMemory()
    {
        if (mapping_.address != nullptr) SparePixels::Release(owner_, mapping_);
    }
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    // Every pixel of the memory is written, so nothing of a spare's earlier picture is left;
    // the padding at a row's end is never written, so it stays zero as the mapping came.
    void CopyRows(XImage& band, int top, int rows, const ScreenColours& colours)
    {
        const bool plain = colours.IsPlainRgb32(band.bits_per_pixel, band.byte_order);
        for (int y = 0; y < rows; ++y) {
            auto* out = static_cast<unsigned char*>(mapping_.address) + static_cast<std::size_t>(top + y) * bytesPerLine_;
            if (plain)
                PackRgb32Row(band.data + static_cast<std::ptrdiff_t>(y) * band.bytes_per_line, width_, out);
            else
                colours.ConvertRow(band, y, out);
        }
    }

    // The picture takes the memory over and releases it with its last copy.
    CapturedPicture ToPicture()
    {
        auto* cleanup = new PictureCleanup{mapping_, owner_};
        CapturedPicture picture(static_cast<uchar*>(mapping_.address), width_, height_,
                                static_cast<qsizetype>(bytesPerLine_), QImage::Format_BGR888, &ReleasePicture, cleanup);
        if (picture.isNull()) {
            delete cleanup;
            throw PlatformError("screen picture not made");
        }
        mapping_.address = nullptr;
        return picture;
    }

private:
    int width_;
    int height_;
    std::size_t bytesPerLine_;
    std::weak_ptr<SparePixels> owner_;
    Mapping mapping_{};
};

struct ImageDestroy {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// One band of the screen in the reply to a request of its own.
std::unique_ptr<XImage, ImageDestroy> BandThroughRequest(Display* display, const ScreenArea& area, int top, int rows)
{
    std::unique_ptr<XImage, ImageDestroy> image(XGetImage(display, area.root, 0, top,
                                                          static_cast<unsigned>(area.width),
                                                          static_cast<unsigned>(rows), AllPlanes, ZPixmap));
    if (image == nullptr) throw PlatformError("screen grab failed");
    return image;
}

// The server writes the next band into one segment while this process reads the other.
void CopyThroughBands(const std::array<std::shared_ptr<SharedImage>, 2>& bands, PictureMemory& pixels,
                      const ScreenArea& area, int rowsPerBand, const ScreenColours& colours)
{
    auto rowsFrom = [&](int top) { return std::min(rowsPerBand, area.height - top); };
    bands[0]->Ask(0, rowsFrom(0));
    for (int top = 0, band = 0; top < area.height; top += rowsPerBand, band ^= 1) {
        XImage& rows = bands[band]->Receive();
        const int next = top + rowsPerBand;
        if (next < area.height) bands[band ^ 1]->Ask(next, rowsFrom(next));
        pixels.CopyRows(rows, top, rowsFrom(top), colours);
    }
}

}  // namespace

ScreenGrab::ScreenGrab(bool trySharedMemory)
    : spare_(std::make_shared<SparePixels>()), sharedMemory_(trySharedMemory)
{
}

ScreenGrab::~ScreenGrab() = default;

CapturedPicture ScreenGrab::GrabWholeScreen()
{
    Display* display = display_.Get();
    XErrorTrap trap(display);
    const auto [area, colormap] = RootArea(display);
    const ScreenColours colours(display, *area.visual, colormap, area.depth);
    const int bitsPerPixel = BitsPerPixel(display, area.depth);
    sharedMemory_ = sharedMemory_ && XShmQueryExtension(display);
    const int rowsPerBand = RowsPerBand(area.width, area.height, bitsPerPixel);
    // Pictures never point into the bands, which stay small: a whole-screen segment would
    // weigh more than the picture itself.
    for (std::shared_ptr<SharedImage>& band : bands_) {
        if (!sharedMemory_ || (band != nullptr && band->Fits(area, rowsPerBand))) continue;
        band.reset();
        band = SharedImage::Attach(display, area, rowsPerBand);
        sharedMemory_ = band != nullptr;
    }
    PictureMemory pixels(spare_, area.width, area.height);
    if (sharedMemory_)
        CopyThroughBands(bands_, pixels, area, rowsPerBand, colours);
    else
        for (int top = 0; top < area.height; top += rowsPerBand) {
            const int rows = std::min(rowsPerBand, area.height - top);
            pixels.CopyRows(*BandThroughRequest(display, area, top, rows), top, rows, colours);
        }
    if (trap.Failed()) throw PlatformError("screen grab failed");
    return pixels.ToPicture();
}

}  // namespace orvinta
