#include "platform/linux/ScreenGrab.h"

#include "platform/PlatformError.h"

#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvinta {

namespace {

struct ScreenArea {
    Window root;
    Visual* visual;
    int depth;
    int width;
    int height;
};

ScreenArea RootArea(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    // Asked at every grab: the screen may have been resized since the last one.
    if (XGetWindowAttributes(display, root, &attributes) == 0) throw PlatformError("no root window");
    return {root, attributes.visual, attributes.depth, attributes.width, attributes.height};
}

// Pixels that QImage::Format_RGB32 can take as they are.
bool IsRgb32(const XImage& image)
{
    const int hostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
    return image.bits_per_pixel == 32 && image.byte_order == hostOrder && image.red_mask == 0xff0000 &&
           image.green_mask == 0x00ff00 && image.blue_mask == 0x0000ff;
}

// The picture takes the buffer over and releases it with the last copy. The server leaves
// the unused byte of each pixel undefined, where Format_RGB32 needs it opaque.
CapturedPicture WrapPixels(char* data, int width, int height, int bytesPerLine, QImageCleanupFunction release,
                           void* releaseInfo)
{
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * bytesPerLine);
        for (int x = 0; x < width; ++x) row[x] |= 0xff000000u;
    }
    CapturedPicture picture(reinterpret_cast<uchar*>(data), width, height, bytesPerLine, QImage::Format_RGB32,
                            release, releaseInfo);
    if (picture.isNull()) {
        release(releaseInfo);
        throw PlatformError("screen picture not made");
    }
    return picture;
}

void DestroyImage(void* image)
{
    XDestroyImage(static_cast<XImage*>(image));
}

// Frees an image made for shared memory, but not the pixels, which are the segment's.
struct ImageLayoutRelease {
    void operator()(XImage* image) const
    {
        image->data = nullptr;
        XDestroyImage(image);
    }
};

void DetachSegment(void* address)
{
    shmdt(address);
}

CapturedPicture GrabThroughRequest(Display* display, const ScreenArea& area)
{
    XImage* image = XGetImage(display, area.root, 0, 0, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) throw PlatformError("screen grab failed");
    if (!IsRgb32(*image)) {
        XDestroyImage(image);
        throw PlatformError("unsupported screen pixel format");
    }
    return WrapPixels(image->data, area.width, area.height, image->bytes_per_line, &DestroyImage, image);
}

// A fresh segment per grab, detached from the server right after it: the picture owns
// it alone, so no later grab can write into a picture handed out before. A null
// picture when the system gives no segment or the server cannot attach it.
CapturedPicture GrabThroughSharedMemory(Display* display, const ScreenArea& area)
{
    XShmSegmentInfo segment{};
    std::unique_ptr<XImage, ImageLayoutRelease> image(
        XShmCreateImage(display, area.visual, static_cast<unsigned>(area.depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(area.width), static_cast<unsigned>(area.height)));
    if (image == nullptr) return {};
    if (!IsRgb32(*image)) throw PlatformError("unsupported screen pixel format");
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(area.height);
    segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.shmid < 0) return {};
    void* address = shmat(segment.shmid, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
        segment.shmaddr = image->data = static_cast<char*>(address);
        segment.readOnly = False;
        XErrorTrap trap(display);
        XShmAttach(display, &segment);
        attached = !trap.Failed();
    }
    // Marked for removal at once, so the segment goes with its last user even if we crash.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (address != reinterpret_cast<void*>(-1)) shmdt(address);
        return {};
    }
    const bool grabbed = XShmGetImage(display, area.root, image.get(), 0, 0, AllPlanes) != 0;
    XShmDetach(display, &segment);
    XFlush(display);
    if (!grabbed) {
        shmdt(address);
        throw PlatformError("screen grab failed");
    }
    return WrapPixels(segment.shmaddr, area.width, area.height, image->bytes_per_line, &DetachSegment, address);
}

}  // namespace

CapturedPicture ScreenGrab::GrabWholeScreen()
{
    Display* display = display_.Get();
    XErrorTrap trap(display);
    const ScreenArea area = RootArea(display);
    sharedMemory_ = sharedMemory_ && XShmQueryExtension(display);
    if (sharedMemory_) {
        CapturedPicture picture = GrabThroughSharedMemory(display, area);
        if (!picture.isNull()) return picture;
        sharedMemory_ = false;
    }
    return GrabThroughRequest(display, area);
}

}  // namespace orvinta
