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

// The least a capture can cost: one raw grab of the whole screen into memory of its
// own, as a capture that hands each picture on needs, and one write of as many bytes
// as its BMP holds. There are several ways to grab; the floor is the cheapest of
// them, which the report picks from the medians of each.
class ScreenFloor {
public:
    explicit ScreenFloor(const std::string& display);
    ~ScreenFloor();
    ScreenFloor(const ScreenFloor&) = delete;
    ScreenFloor& operator=(const ScreenFloor&) = delete;

    // The ways this server offers, by name: "XGetImage" always, the MIT-SHM ones where it has the extension.
    std::vector<std::string> Ways() const;
    // A 24-bit BMP of the screen: headers, then rows of width*3 bytes padded to 4.
    std::size_t BmpBytes() const;
    // Grabs one of Ways() and writes a new file at path, which the caller removes. The
    // grabbed memory is new each time, as a new picture's is, so the write also pays for
    // this process's first touch of it where the grab did not touch it.
    FloorTiming Measure(const std::string& way, const std::string& path);

private:
    _XDisplay* display_;
    int width_ = 0, height_ = 0;
    std::unique_ptr<Segment> band_;  // kept from grab to grab; none without MIT-SHM
};

}  // namespace orvinta::bench
