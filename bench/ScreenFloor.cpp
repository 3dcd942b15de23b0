#include "bench/ScreenFloor.h"

#include "platform/linux/ScreenColours.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

namespace orvinta::bench {

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRequest = "XGetImage";
const std::string kFreshSegment = "fresh SHM";  // a fresh MIT-SHM segment for the whole screen
const std::string kBands = "SHM bands";        // bands through a kept MIT-SHM segment into fresh memory
const std::string kWarm = "kept SHM, 24-bit";  // the floor: see ScreenFloor
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// As the save writes: one huge call can be throttled as a whole where blocks are not.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The screen's pixels in memory of this process, however they came there.
class Pixels {
public:
    virtual ~Pixels() = default;
    virtual const char* Data() const = 0;
};

// The reply to one request for the whole screen, in Xlib's buffer.
class RequestPixels : public Pixels {
public:
    RequestPixels(Display* display, int width, int height)
        : image_(XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap))
    {
        if (image_ == nullptr) throw std::runtime_error("XGetImage failed");
    }
    ~RequestPixels() override { XDestroyImage(image_); }
    const char* Data() const override { return image_->data; }

private:
    XImage* image_;
};

}  // namespace

// A segment and its image, width by rows, attached to the server.
class Segment {
public:
    Segment(Display* display, int width, int rows) : display_(display)
    {
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr, &segment_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(rows));
        if (image_ == nullptr) throw std::runtime_error("XShmCreateImage failed");
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * rows, IPC_CREAT | 0600);
        void* address = segment_.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(segment_.shmid, nullptr, 0);
        // Marked for removal at once: it goes when both sides detach, even if we crash.
        if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) {
            XDestroyImage(image_);
            throw std::runtime_error("no shared memory segment");
        }
        segment_.shmaddr = image_->data = static_cast<char*>(address);
        segment_.readOnly = False;
        XShmAttach(display, &segment_);
    }
    ~Segment()
    {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    int Rows() const { return image_->height; }

    // rows of the screen from top into the segment.
    const char* Fetch(int top, int rows)
    {
        XImage band = *image_;
        band.height = rows;
        if (!XShmGetImage(display_, DefaultRootWindow(display_), &band, 0, top, AllPlanes))
            throw std::runtime_error("XShmGetImage failed");
        return image_->data;
    }

private:
    Display* display_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
};

namespace {

// The whole screen in a fresh segment.
class FreshSegmentPixels : public Pixels {
public:
    FreshSegmentPixels(Display* display, int width, int height)
        : segment_(display, width, height), data_(segment_.Fetch(0, height))
    {
    }
    const char* Data() const override { return data_; }

private:
    Segment segment_;
    const char* data_;
};

// Fresh memory of its own mapping, with huge pages where the system has them,
// that the screen is copied into from a kept segment a band at a time.
class BandPixels : public Pixels {
public:
    BandPixels(Segment& band, int width, int height) : size_(static_cast<std::size_t>(width) * 4 * height)
    {
        void* address = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED) throw std::runtime_error("mmap failed");
        data_ = static_cast<char*>(address);
        madvise(address, size_, MADV_HUGEPAGE);
        madvise(address, size_, MADV_POPULATE_WRITE);
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int top = 0; top < height; top += band.Rows()) {
            const int rows = std::min(band.Rows(), height - top);
            std::memcpy(data_ + row * top, band.Fetch(top, rows), row * rows);
        }
    }
    ~BandPixels() override { munmap(data_, size_); }
    const char* Data() const override { return data_; }

private:
    std::size_t size_;
    char* data_ = nullptr;
};

class NewFile {
public:
    explicit NewFile(const std::string& path)
        : path_(path), fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
    {
        if (fd_ < 0) throw std::runtime_error("cannot create " + path);
    }
    ~NewFile()
    {
        if (fd_ >= 0) close(fd_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void Write(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = write(fd_, data, std::min(size, kWriteBytes));
            if (written <= 0) throw std::runtime_error("cannot write " + path_);
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void Close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) throw std::runtime_error("cannot close " + path_);
    }

private:
    std::string path_;
    int fd_;
};

void WriteFile(const std::string& path, const char* data, std::size_t size)
{
    NewFile file(path);
    file.Write(data, size);
    file.Close();
}

}  // namespace

ScreenFloor::ScreenFloor(const std::string& display) : display_(XOpenDisplay(display.c_str()))
{
    if (display_ == nullptr) throw std::runtime_error("cannot open " + display);
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
    const int rows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / (static_cast<std::size_t>(width_) * 4)));
    if (XShmQueryExtension(display_) == True) {
        band_ = std::make_unique<Segment>(display_, width_, rows);
        screen_ = std::make_unique<Segment>(display_, width_, height_);
    }
}

ScreenFloor::~ScreenFloor()
{
    band_.reset();
    screen_.reset();
    XCloseDisplay(display_);
}

std::vector<std::string> ScreenFloor::Ways() const
{
    if (band_ == nullptr) return {kRequest};
    return {kWarm, kRequest, kFreshSegment, kBands};
}

std::string ScreenFloor::FloorWay() const
{
    return screen_ != nullptr ? kWarm : kRequest;
}

std::size_t ScreenFloor::BmpBytes() const
{
    const std::size_t row = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
    return 54 + row * static_cast<std::size_t>(height_);
}

FloorTiming ScreenFloor::Measure(const std::string& way, const std::string& path)
{
    const std::vector<std::string> ways = Ways();
    if (std::find(ways.begin(), ways.end(), way) == ways.end()) throw std::runtime_error("no way " + way);
    if (way == kWarm) return MeasureWarm(path);
    const Clock::time_point start = Clock::now();
    std::unique_ptr<Pixels> pixels;
    if (way == kRequest)
        pixels = std::make_unique<RequestPixels>(display_, width_, height_);
    else if (way == kFreshSegment)
        pixels = std::make_unique<FreshSegmentPixels>(display_, width_, height_);
    else
        pixels = std::make_unique<BandPixels>(*band_, width_, height_);
    const double grabbed = MillisecondsSince(start);
    // The grabbed pixels themselves are written: the floor touches no buffer of its own.
    // A screen's 32-bit pixels hold more bytes than its 24-bit BMP.
    const Clock::time_point writeStart = Clock::now();
    WriteFile(path, pixels->Data(), BmpBytes());
    return {grabbed, MillisecondsSince(writeStart)};
}

}  // namespace orvinta::bench

namespace orvinta::bench {

FloorTiming ScreenFloor::MeasureWarm(const std::string& path)
{
    const Clock::time_point start = Clock::now();
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(screen_->Fetch(0, height_));
    const double grabbed = MillisecondsSince(start);

    const Clock::time_point writeStart = Clock::now();
    const std::size_t rowBytes = (BmpBytes() - 54) / static_cast<std::size_t>(height_);
    const int blockRows = static_cast<int>(std::max<std::size_t>(1, kWriteBytes / rowBytes));
    block_.resize(rowBytes * static_cast<std::size_t>(std::min(blockRows, height_)));
    NewFile file(path);
    const char header[54] = {'B', 'M'};  // the fields' values cost nothing to speak of
    file.Write(header, sizeof header);
    for (int bottom = height_; bottom > 0;) {
        const int rows = std::min(blockRows, bottom);
        for (int i = 0; i < rows; ++i)
            // The capture's own packing: the floor never packs slower than the capture does.
            PackRgb32Row(reinterpret_cast<const char*>(pixels + static_cast<std::size_t>(bottom - 1 - i) *
                                                                    static_cast<std::size_t>(width_)),
                         width_, reinterpret_cast<unsigned char*>(block_.data() + rowBytes * static_cast<std::size_t>(i)));
        file.Write(block_.data(), rowBytes * static_cast<std::size_t>(rows));
        bottom -= rows;
    }
    file.Close();
    return {grabbed, MillisecondsSince(writeStart)};
}

}  // namespace orvinta::bench
