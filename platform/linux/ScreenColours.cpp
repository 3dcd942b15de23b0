/*
 * Turns pixels as an X server stores them into rows of blue, green and red bytes. The constructor
 * reduces the visual to tables: one of levels per colour channel, and for shallow depths a palette
 * that holds a finished colour for each pixel value. ConvertRow then takes each pixel through
 * PixelAt, the depth mask and Colour, whatever the layout. PackRgb32Row needs no tables, but its
 * input must have the layout that IsPlainRgb32 tests for; it picks between a shuffling and a plain
 * word loop that give the same bytes.
 */
#include "platform/linux/ScreenColours.h"

#include "platform/PlatformError.h"

#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvinta {

namespace {

constexpr QRgb kOpaque = 0xff000000u;
// Pixels of up to this many bits are looked up whole: one read per pixel, at most 256 KiB of table.
constexpr int kPaletteBits = 16;

unsigned long PixelAt(XImage& image, const unsigned char* row, int x, int y)
{
    const bool msb = image.byte_order == MSBFirst;
    switch (image.bits_per_pixel) {
    case 8:
        return row[x];
    case 16: {
        const unsigned char* p = row + 2 * x;
        // The bytes 0x12 0x34 make 0x1234 in MSBFirst order and 0x3412 in LSBFirst.
        return msb ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
    }
    case 24: {
        const unsigned char* p = row + 3 * x;
        return msb ? (p[0] << 16) | (p[1] << 8) | p[2] : p[0] | (p[1] << 8) | (p[2] << 16);
    }
    case 32: {
        const unsigned char* p = row + 4 * x;
        // The top byte is widened before its shift: as an int, 0xff << 24 would come out negative
        // and fill the upper half of a 64-bit long with ones.
        return msb ? (static_cast<unsigned long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                   : p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24);
    }
    default:  // 1 and 4 bits a pixel: rare enough for Xlib's own reader
        return XGetPixel(&image, x, y);
    }
}

std::vector<XColor> QueryColours(Display* display, unsigned long colormap, std::vector<XColor> colours)
{
    // XQueryColors fills in red, green and blue for the pixel value each element already holds; an
    // empty list sends no request.
    if (colours.empty()) return colours;
    XQueryColors(display, colormap, colours.data(), static_cast<int>(colours.size()));
    return colours;
}

}  // namespace

// Repeats the bits of value until eight are filled, so that the highest level becomes 255 and zero
// stays 0. For 5 bits, 22 (10110) is written twice to give 726 in ten bits, and dropping the
// lowest two leaves 181. The value must fit in the given bits.
std::uint8_t WidenChannel(unsigned value, int bits)
{
    if (bits <= 0) return 0;
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    unsigned wide = 0;
    int filled = 0;
    for (; filled < 8; filled += bits) wide = (wide << bits) | value;
    return static_cast<std::uint8_t>(wide >> (filled - 8));
}

// The initialisers run before the depth is checked, so the clamp keeps the shift valid even for a
// depth the body then rejects. Depth 32 has its own case because a 32-bit long cannot be shifted
// that far.
ScreenColours::ScreenColours(Display* display, const Visual& visual, unsigned long colormap, int depth)
    : trueColour_(visual.c_class == TrueColor),
      depthMask_(depth >= 32 ? 0xffffffffu : (1ul << std::clamp(depth, 0, 31)) - 1)
{
    if (depth <= 0 || depth > 32) throw PlatformError("unsupported screen depth");
    const int entries = std::max(0, visual.map_entries);
    if (visual.c_class == TrueColor || visual.c_class == DirectColor) {
        const unsigned long masks[3] = {visual.red_mask, visual.green_mask, visual.blue_mask};
        for (int c = 0; c < 3; ++c) {
            Channel& channel = channels_[c];
            channel.mask = masks[c];
            // An empty mask would give a shift as wide as the type. With shift 0 and a single
            // level of 0, such a channel reads as 0 without a special case in Colour.
            channel.shift = masks[c] == 0 ? 0 : std::countr_zero(masks[c]);
            // The bit count gives the table size, which covers each index only if the mask's bits
            // are contiguous.
            const int bits = std::popcount(masks[c]);
            if (bits > kPaletteBits) throw PlatformError("unsupported screen pixel format");
            channel.levels.resize(std::size_t{1} << bits);
            for (unsigned level = 0; level < channel.levels.size(); ++level)
                channel.levels[level] = WidenChannel(level, bits);
        }
        // Replaces the even ramp with the colormap's values, and must come before the palette,
        // which copies the levels into finished colours.
        if (!trueColour_) ReadDecomposedColormap(display, colormap, entries);
        if (depth <= kPaletteBits) {
            // Built aside because Colour reads palette_ as soon as it is not empty; filled in
            // place, it would return its own unfinished entries.
            std::vector<QRgb> palette(std::size_t{1} << depth);
            for (unsigned long pixel = 0; pixel < palette.size(); ++pixel) palette[pixel] = Colour(pixel);
            palette_ = std::move(palette);
        }
        return;
    }
    // Pseudo-, static and grey visuals: each pixel value is an entry of the colormap.
    if (depth > kPaletteBits) throw PlatformError("unsupported screen pixel format");
    palette_.assign(std::size_t{1} << depth, kOpaque);
    // Asking for a pixel value beyond the colormap is an X error, so only existing entries are
    // queried; palette slots past them stay opaque black.
    std::vector<XColor> colours(std::min<std::size_t>(palette_.size(), static_cast<std::size_t>(entries)));
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i].pixel = i;
    for (const XColor& colour : QueryColours(display, colormap, std::move(colours)))
        palette_[colour.pixel] = qRgb(colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}

// DirectColor: each channel's field of a pixel is an index into that channel's column of the colormap.
void ScreenColours::ReadDecomposedColormap(Display* display, unsigned long colormap, int entries)
{
    std::vector<XColor> colours(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].pixel = 0;
        // One query reads entry i of all three columns. Shorter channels repeat their last index:
        // with 5, 6 and 5 bits, entry 40 asks for red 31, green 40 and blue 31, and the repeats
        // store the same value again.
        for (const Channel& channel : channels_)
            colours[i].pixel |= std::min<unsigned long>(i, channel.levels.size() - 1) << channel.shift;
    }
    for (const XColor& colour : QueryColours(display, colormap, std::move(colours))) {
        const unsigned short values[3] = {colour.red, colour.green, colour.blue};
        for (int c = 0; c < 3; ++c) {
            Channel& channel = channels_[c];
            channel.levels[(colour.pixel & channel.mask) >> channel.shift] =
                static_cast<std::uint8_t>(values[c] >> 8);
        }
    }
}

QRgb ScreenColours::Colour(unsigned long pixel) const
{
    // A pixel value outside the palette gives opaque black.
    if (!palette_.empty()) return pixel < palette_.size() ? palette_[pixel] : kOpaque;
    QRgb colour = kOpaque;
    for (int c = 0; c < 3; ++c) {
        const Channel& channel = channels_[c];
        // Channels run red, green, blue, so the shifts are 16, 8 and 0, the layout of QRgb.
        colour |= static_cast<QRgb>(channel.levels[(pixel & channel.mask) >> channel.shift]) << (16 - 8 * c);
    }
    return colour;
}

bool ScreenColours::IsPlainRgb32(int bitsPerPixel, int byteOrder) const
{
    // Only in the host's byte order does a pixel read as a native word have red, green and blue
    // where the masks say.
    const int hostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
    return trueColour_ && bitsPerPixel == 32 && byteOrder == hostOrder &&
           channels_[0].mask == 0xff0000 && channels_[1].mask == 0x00ff00 && channels_[2].mask == 0x0000ff;
}

void ScreenColours::ConvertRow(XImage& image, int y, unsigned char* out) const
{
    const auto* row = reinterpret_cast<const unsigned char*>(image.data) +
                      static_cast<std::ptrdiff_t>(y) * image.bytes_per_line;
    for (int x = 0; x < image.width; ++x, out += 3) {
        // Bits above the depth are padding with no defined value. At depth 15, 0x8001 has to
        // become 1, or the palette lookup would miss and give black.
        const QRgb colour = Colour(PixelAt(image, row, x, y) & depthMask_);
        out[0] = static_cast<unsigned char>(qBlue(colour));
        out[1] = static_cast<unsigned char>(qGreen(colour));
        out[2] = static_cast<unsigned char>(qRed(colour));
    }
}

namespace {

void PackRgb32Words(const char* in, int pixels, unsigned char* out)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the words below are stored little-endian");
    // Four pixels into three words a step: B G R B, G R B G, R B G R.
    int x = 0;
    for (; x + 4 <= pixels; x += 4, in += 16, out += 12) {
        std::uint32_t p0, p1, p2, p3;
        // Copied with memcpy because neither buffer has to be aligned to four bytes. With p0
        // 0x00112233 and p1 0x00445566, w0 is 0x66112233, stored as 33 22 11 66.
        std::memcpy(&p0, in, 4);
        std::memcpy(&p1, in + 4, 4);
        std::memcpy(&p2, in + 8, 4);
        std::memcpy(&p3, in + 12, 4);
        // One store per word: through a local array of three it costs several times as much.
        const std::uint32_t w0 = (p0 & 0xffffffu) | (p1 << 24), w1 = ((p1 >> 8) & 0xffffu) | (p2 << 16),
                            w2 = ((p2 >> 16) & 0xffu) | (p3 << 8);
        std::memcpy(out, &w0, 4);
        std::memcpy(out + 4, &w1, 4);
        std::memcpy(out + 8, &w2, 4);
    }
    // The last one to three pixels go byte by byte, so nothing is written past three bytes per
    // pixel.
    for (; x < pixels; ++x, in += 4, out += 3) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in, 4);
        out[0] = static_cast<unsigned char>(qBlue(pixel));
        out[1] = static_cast<unsigned char>(qGreen(pixel));
        out[2] = static_cast<unsigned char>(qRed(pixel));
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels a step, each four shuffled to twelve bytes and the four joined into three
// stores: about a third faster than the words.
__attribute__((target("ssse3"))) void PackRgb32Shuffled(const char* in, int pixels, unsigned char* out)
{
    // Drops each pixel's fourth byte; an index of -1 yields zero, so the four free bytes at the
    // end can be joined with a neighbour by OR.
    const __m128i bgr = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= pixels; x += 16, in += 64, out += 48) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), bgr);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), bgr);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)), bgr);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48)), bgr);
        // The 48 bytes are a's 12 with b's first 4, b's other 8 with c's first 8, and c's last 4
        // with d's 12. The stores fill exactly the step's output.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    // Both pointers have advanced with the loop, so the words continue at the first of the up to
    // 15 pixels left.
    PackRgb32Words(in, pixels - x, out);
}

// The shuffle function is compiled for SSSE3 whatever the build targets, and would fault on a
// processor without it.
const bool kHasShuffle = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

// Reads four bytes and writes three per pixel, so out needs room for 3 * pixels bytes. The highest
// byte of each input word is dropped.
void PackRgb32Row(const char* in, int pixels, unsigned char* out)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHasShuffle) return PackRgb32Shuffled(in, pixels, out);
#endif
    PackRgb32Words(in, pixels, out);
}

}  // namespace orvinta
