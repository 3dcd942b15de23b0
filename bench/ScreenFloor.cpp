#include "bench/ScreenFloor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace orvinta::bench {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The screen's pixels as the server gave them; a fresh segment per grab, as a
// capture that hands each picture on needs one.
class Grab {
public:
    Grab(Display* display, bool sharedMemory) : display_(display), sharedMemory_(sharedMemory)
    {
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        const auto width = static_cast<unsigned>(DisplayWidth(display, screen));
        const auto height = static_cast<unsigned>(DisplayHeight(display, screen));
        if (!sharedMemory_) {
            image_ = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
            if (image_ == nullptr) throw std::runtime_error("XGetImage failed");
            return;
        }
        image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr, &segment_,
                                 width, height);
        if (image_ == nullptr) throw std::runtime_error("XShmCreateImage failed");
        segment_.shmid = shmget(IPC_PRIVATE, Bytes(), IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            XDestroyImage(image_);
            throw std::runtime_error("shmget failed");
        }
        void* address = shmat(segment_.shmid, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(segment_.shmid, IPC_RMID, nullptr);
            XDestroyImage(image_);
            throw std::runtime_error("shmat failed");
        }
        segment_.shmaddr = image_->data = static_cast<char*>(address);
        segment_.readOnly = False;
        XShmAttach(display, &segment_);
        XSync(display, False);
        // Marked for removal at once: it goes when both sides detach, even if we crash.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!XShmGetImage(display, root, image_, 0, 0, AllPlanes)) {
            Release();
            throw std::runtime_error("XShmGetImage failed");
        }
    }
    ~Grab() { Release(); }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    const char* Data() const { return image_->data; }
    std::size_t Bytes() const { return static_cast<std::size_t>(image_->bytes_per_line) * image_->height; }

private:
    void Release()
    {
        if (image_ == nullptr) return;
        if (sharedMemory_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
            shmdt(segment_.shmaddr);
            image_->data = nullptr;
        }
        XDestroyImage(image_);
        image_ = nullptr;
    }

    Display* display_;
    bool sharedMemory_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
};

void WriteFile(const std::string& path, const char* data, std::size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0) {
            close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    if (close(fd) != 0) throw std::runtime_error("cannot close " + path);
}

}  // namespace

ScreenFloor::ScreenFloor(const std::string& display) : display_(XOpenDisplay(display.c_str()))
{
    if (display_ == nullptr) throw std::runtime_error("cannot open " + display);
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
    sharedMemory_ = XShmQueryExtension(display_) == True;
}

ScreenFloor::~ScreenFloor()
{
    XCloseDisplay(display_);
}

std::size_t ScreenFloor::BmpBytes() const
{
    const std::size_t row = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
    return 54 + row * static_cast<std::size_t>(height_);
}

FloorTiming ScreenFloor::Measure(const std::string& path)
{
    const Clock::time_point start = Clock::now();
    const Grab grab(display_, sharedMemory_);
    const double grabbed = MillisecondsSince(start);
    if (grab.Bytes() < BmpBytes()) throw std::runtime_error("the grab holds fewer bytes than its BMP");
    // The grabbed pixels themselves are written: the floor touches no buffer of its own.
    const Clock::time_point writeStart = Clock::now();
    WriteFile(path, grab.Data(), BmpBytes());
    return {grabbed, MillisecondsSince(writeStart)};
}

}  // namespace orvinta::bench
