#pragma once

#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

// After Qt's headers, whose names Xlib's macros (None, Bool, ...) would break; for the layer's own sources only.
#include <X11/Xlib.h>

namespace orvinta {

// How the pixel values of one visual become a picture's Format_BGR888 pixels, 8 bits a
// channel: through the masks for TrueColor, through the colormap for the other classes.
class ScreenColours {
public:
    // Reads the colormap's entries in one request where the visual needs them.
    ScreenColours(Display* display, const Visual& visual, unsigned long colormap, int depth);

    // True when pixels of this size and byte order are Format_RGB32's words but for the unused byte.
    bool IsPlainRgb32(int bitsPerPixel, int byteOrder) const;
    // Row y of the image, width pixels, as blue, green, red bytes.
    void ConvertRow(XImage& image, int y, unsigned char* out) const;

private:
    struct Channel {
        int shift = 0;
        unsigned long mask = 0;
        std::vector<std::uint8_t> levels;  // indexed by the channel's field of a pixel
    };

    QRgb Colour(unsigned long pixel) const;
    void ReadDecomposedColormap(Display* display, unsigned long colormap, int entries);

    bool trueColour_;
    unsigned long depthMask_;  // the bits of a pixel that the depth holds; the others are undefined
    std::array<Channel, 3> channels_;  // red, green, blue
    std::vector<QRgb> palette_;        // indexed by the pixel, for the visuals without masks
};

// pixels Format_RGB32 words, whatever their unused byte, as blue, green, red bytes.
void PackRgb32Row(const char* in, int pixels, unsigned char* out);

// An n-bit channel value in 8 bits, its top bits repeated below it, so that full intensity stays 255.
std::uint8_t WidenChannel(unsigned value, int bits);

}  // namespace orvinta
