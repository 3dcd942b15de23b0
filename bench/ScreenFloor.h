#pragma once

#include <cstddef>
#include <string>

struct _XDisplay;

namespace orvinta::bench {

struct FloorTiming {
    double grabMilliseconds;
    double writeMilliseconds;
};

// The least a capture can cost: one raw grab of the whole screen from the X server
// (MIT-SHM where the server has it) and one write of as many bytes as its BMP holds.
class ScreenFloor {
public:
    explicit ScreenFloor(const std::string& display);
    ~ScreenFloor();
    ScreenFloor(const ScreenFloor&) = delete;
    ScreenFloor& operator=(const ScreenFloor&) = delete;

    bool UsesSharedMemory() const { return sharedMemory_; }
    // A 24-bit BMP of the screen: headers, then rows of width*3 bytes padded to 4.
    std::size_t BmpBytes() const;
    // Writes a new file at path, which the caller removes. The grab's memory is new each
    // time, as a new picture's is, so the write also pays for this process's first touch of it.
    FloorTiming Measure(const std::string& path);

private:
    _XDisplay* display_;
    int width_ = 0, height_ = 0;
    bool sharedMemory_ = false;
};

}  // namespace orvinta::bench
