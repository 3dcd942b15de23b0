// Pixel formats that no Xvfb here offers (the other byte order, other masks), as XImages
// that Xlib itself reads and writes.
// gtest before Xlib, whose macros (None) break its names.
#include <gtest/gtest.h>

#include "platform/linux/ScreenColours.h"

#include <X11/Xutil.h>

#include <vector>

namespace orvinta {
namespace {

// A pixel layout. The depth counts the bits that carry colour and bitsPerPixel the bits a pixel
// takes in memory, so 555 has a depth of 15 in 16 bits. The masks apply to the pixel value, after
// the byte order is undone.
struct Format {
    const char* name;
    int depth;
    int bitsPerPixel;
    int byteOrder;
    unsigned long red, green, blue;
};

struct Case {
    Format format;
    unsigned long pixel;
    QRgb colour;
};

constexpr Format k565Lsb{"565 LSB", 16, 16, LSBFirst, 0xf800, 0x07e0, 0x001f};
constexpr Format k565Msb{"565 MSB", 16, 16, MSBFirst, 0xf800, 0x07e0, 0x001f};
constexpr Format k555Msb{"555 MSB", 15, 16, MSBFirst, 0x7c00, 0x03e0, 0x001f};
constexpr Format k888Packed{"888 in 24 bits MSB", 24, 24, MSBFirst, 0xff0000, 0x00ff00, 0x0000ff};
constexpr Format k888Lsb24{"888 in 24 bits LSB", 24, 24, LSBFirst, 0xff0000, 0x00ff00, 0x0000ff};
constexpr Format k888Msb{"888 MSB", 24, 32, MSBFirst, 0xff0000, 0x00ff00, 0x0000ff};
constexpr Format kBgr{"BGR LSB", 24, 32, LSBFirst, 0x0000ff, 0x00ff00, 0xff0000};
constexpr Format k101010Msb{"10-bit MSB", 30, 32, MSBFirst, 0x3ff00000, 0x000ffc00, 0x000003ff};

// A channel of fewer than eight bits is filled up from its own top bits: 0x0421 in 555 holds 1 in
// each channel, and 00001 becomes 00001000, which is 8. A 10-bit channel loses its low two bits:
// 1023 gives 255, 512 gives 128 and 3 gives 0.
const Case kCases[] = {
    {k565Lsb, 0xf800, qRgb(255, 0, 0)},
    {k565Lsb, 0x07e0, qRgb(0, 255, 0)},
    {k565Lsb, 0x001f, qRgb(0, 0, 255)},
    // 10000 -> 10000100, 100000 -> 10000010: the top bits repeated below.
    {k565Lsb, 0x8410, qRgb(132, 130, 132)},
    {k565Msb, 0x8410, qRgb(132, 130, 132)},
    {k565Msb, 0xffff, qRgb(255, 255, 255)},
    {k555Msb, 0x7c00, qRgb(255, 0, 0)},
    {k555Msb, 0x0421, qRgb(8, 8, 8)},
    {k555Msb, 0x8000 | 0x001f, qRgb(0, 0, 255)},  // the bit above the depth is not the server's to define
    {k888Packed, 0x123456, qRgb(0x12, 0x34, 0x56)},
    {k888Lsb24, 0x123456, qRgb(0x12, 0x34, 0x56)},
    {k888Msb, 0x123456, qRgb(0x12, 0x34, 0x56)},
    {kBgr, 0x563412, qRgb(0x12, 0x34, 0x56)},
    {k101010Msb, (1023ul << 20) | (512ul << 10) | 3, qRgb(255, 128, 0)},
};

// A width that leaves pixels after the last group of four.
constexpr int kWidth = 7;

// Reads bytes stored as blue, green, red. The result is opaque, since qRgb sets alpha to 255.
QRgb Bgr(const unsigned char* pixel)
{
    return qRgb(pixel[2], pixel[1], pixel[0]);
}

TEST(ScreenColoursTest, DecomposedPixelsBecomeEightBitsAChannel)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format.name);
        Visual visual{};
        visual.c_class = TrueColor;
        visual.red_mask = c.format.red;
        visual.green_mask = c.format.green;
        visual.blue_mask = c.format.blue;
        visual.map_entries = 256;
        // Rounds the line up to whole 32-bit units, to match bitmap_pad: 7 pixels of 24 bits are
        // 168 bits, (168 + 31) / 32 is 6 units, and that makes 24 bytes.
        const int bytesPerLine = (kWidth * c.format.bitsPerPixel + 31) / 32 * 4;
        std::vector<char> data(static_cast<std::size_t>(bytesPerLine) * 2);
        XImage image{};
        image.width = kWidth;
        image.height = 2;
        image.format = ZPixmap;
        image.data = data.data();
        image.byte_order = c.format.byteOrder;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = MSBFirst;
        image.bitmap_pad = 32;
        image.depth = c.format.depth;
        image.bytes_per_line = bytesPerLine;
        image.bits_per_pixel = c.format.bitsPerPixel;
        image.red_mask = c.format.red;
        image.green_mask = c.format.green;
        image.blue_mask = c.format.blue;
        // XInitImage checks the fields and sets the functions that XPutPixel calls, so it has to
        // come after the fields and before the first pixel.
        ASSERT_NE(XInitImage(&image), 0);
        // Only the last pixel of the second line gets the colour, so a wrong row offset or a
        // mistake in the pixels after the group of four shows.
        for (int x = 0; x < kWidth; ++x) XPutPixel(&image, x, 1, x == kWidth - 1 ? c.pixel : 0);

        const ScreenColours colours(nullptr, visual, 0, c.format.depth);
        std::vector<unsigned char> row(3 * kWidth);
        colours.ConvertRow(image, 1, row.data());

        EXPECT_EQ(Bgr(row.data() + 3 * (kWidth - 1)), c.colour) << std::hex << Bgr(row.data() + 3 * (kWidth - 1));
        EXPECT_EQ(Bgr(row.data()), qRgb(0, 0, 0));
    }
}

// Widths with every count of pixels after the last group of four and of sixteen; the unused byte is never copied.
TEST(ScreenColoursTest, PackingDropsTheUnusedByte)
{
    for (int width = 1; width <= 37; ++width) {
        SCOPED_TRACE(width);
        std::vector<QRgb> words(static_cast<std::size_t>(width));
        // The top byte 0xa5 is the unused one. The step changes all three colour bytes from one
        // pixel to the next, so a shifted or swapped byte shows.
        for (int x = 0; x < width; ++x) words[x] = 0xa5000000u | static_cast<QRgb>(x * 0x030507 + 0x102030);
        // One byte more than the row needs, as a guard against writing too far.
        std::vector<unsigned char> row(3 * static_cast<std::size_t>(width) + 1, 0xee);
        PackRgb32Row(reinterpret_cast<const char*>(words.data()), width, row.data());

        // Bgr gives an alpha of 255 where the word holds 0xa5, so the OR makes the top bytes equal
        // before the comparison.
        for (int x = 0; x < width; ++x) EXPECT_EQ(Bgr(row.data() + 3 * x), words[x] | 0xff000000u) << x;
        EXPECT_EQ(row.back(), 0xee) << "written past the row";
    }
}

TEST(ScreenColoursTest, WideningKeepsTheEnds)
{
    // The full value has to reach 255 at each width: 31 in 5 bits gives 255, where a plain shift
    // by 3 would stop at 248.
    for (int bits = 1; bits <= 16; ++bits) {
        EXPECT_EQ(WidenChannel(0, bits), 0) << bits;
        EXPECT_EQ(WidenChannel((1u << bits) - 1, bits), 255) << bits;
    }
}

}  // namespace
}  // namespace orvinta
