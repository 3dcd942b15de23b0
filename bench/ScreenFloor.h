#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace orvinta::bench {

class Segment;

struct FloorTiming {
    double grabMilliseconds;
    double writeMilliseconds;
};

// The least a capture can cost, warm: one whole-screen MIT-SHM segment kept attached,
// per round one XShmGetImage of the whole screen into it, its pixels packed into 24-bit
// bottom-up rows and written in 1 MiB blocks to a new file. Other ways of grabbing
// (their raw bytes written as they are) are measured beside it for context.
class ScreenFloor {
public:
    explicit ScreenFloor(const std::string& display);
    ~ScreenFloor();
    ScreenFloor(const ScreenFloor&) = delete;
    ScreenFloor& operator=(const ScreenFloor&) = delete;

    // The ways this server offers, by name: "XGetImage" always, the MIT-SHM ones where it has the extension.
    std::vector<std::string> Ways() const;
    // The way the captures are held against: the warm one above, else "XGetImage".
    std::string FloorWay() const;
    // A 24-bit BMP of the screen: headers, then rows of width*3 bytes padded to 4.
    std::size_t BmpBytes() const;
    // Grabs one of Ways() and writes a new file at path, which the caller removes. The
    // grabbed memory is new each time, as a new picture's is, so the write also pays for
    // this process's first touch of it where the grab did not touch it.
    FloorTiming Measure(const std::string& way, const std::string& path);

private:
    FloorTiming MeasureWarm(const std::string& path);

    _XDisplay* display_;
    int width_ = 0, height_ = 0;
    std::unique_ptr<Segment> band_;    // kept from grab to grab; none without MIT-SHM
    std::unique_ptr<Segment> screen_;  // the warm floor's whole screen, kept likewise
    std::vector<char> block_;          // the warm floor's packed rows before a write
};

}  // namespace orvinta::bench
