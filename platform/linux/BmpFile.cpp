#include "platform/linux/BmpFile.h"

#include "platform/PlatformError.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvinta {

namespace {

constexpr std::size_t kHeaderSize = 14 + 40;
constexpr std::size_t kBandSize = std::size_t{1} << 20;

QImage InWritableFormat(const QImage& picture)
{
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32) return picture;
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

class HeaderWriter {
public:
    explicit HeaderWriter(char* out) : out_(reinterpret_cast<unsigned char*>(out)) {}
    void U16(std::uint16_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }

private:
    void Put(std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) *out_++ = static_cast<unsigned char>(value >> (8 * i));
    }
    unsigned char* out_;
};

// Four pixels at a time into three little-endian words: B G R B, G R B G, R B G R.
void PackRow24(const QRgb* pixels, int width, char* out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const std::uint32_t p0 = pixels[x], p1 = pixels[x + 1], p2 = pixels[x + 2], p3 = pixels[x + 3];
        qToLittleEndian<std::uint32_t>((p0 & 0xffffffu) | (p1 << 24), out);
        qToLittleEndian<std::uint32_t>(((p1 >> 8) & 0xffffu) | (p2 << 16), out + 4);
        qToLittleEndian<std::uint32_t>(((p2 >> 16) & 0xffu) | (p3 << 8), out + 8);
    }
    for (; x < width; ++x, out += 3) {
        out[0] = static_cast<char>(qBlue(pixels[x]));
        out[1] = static_cast<char>(qGreen(pixels[x]));
        out[2] = static_cast<char>(qRed(pixels[x]));
    }
}

}  // namespace

void WriteBmp(const QImage& picture, const std::function<void(const char* data, std::size_t size)>& write)
{
    const QImage image = InWritableFormat(picture);
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const int width = image.width();
    const int height = image.height();
    const std::uint64_t bitsPerPixel = alpha ? 32 : 24;
    const std::uint64_t rowSize = (bitsPerPixel * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t pixelsSize = rowSize * static_cast<std::uint64_t>(height);
    if (kHeaderSize + pixelsSize > std::numeric_limits<std::uint32_t>::max())
        throw PlatformError("picture too large for a BMP file");

    char header[kHeaderSize];
    HeaderWriter fields(header);
    fields.U16(0x4D42);  // "BM"
    fields.U32(static_cast<std::uint32_t>(kHeaderSize + pixelsSize));
    fields.U32(0);
    fields.U32(kHeaderSize);
    fields.U32(40);
    fields.U32(static_cast<std::uint32_t>(width));
    fields.U32(static_cast<std::uint32_t>(height));  // positive: bottom row first
    fields.U16(1);
    fields.U16(static_cast<std::uint16_t>(bitsPerPixel));
    fields.U32(0);  // BI_RGB
    fields.U32(static_cast<std::uint32_t>(pixelsSize));
    fields.U32(static_cast<std::uint32_t>(std::max(0, image.dotsPerMeterX())));
    fields.U32(static_cast<std::uint32_t>(std::max(0, image.dotsPerMeterY())));
    fields.U32(0);
    fields.U32(0);
    write(header, kHeaderSize);

    // Padding bytes are never written into, so they stay zero.
    const int bandRows = static_cast<int>(std::max<std::uint64_t>(1, kBandSize / rowSize));
    std::vector<char> band(static_cast<std::size_t>(rowSize) * static_cast<std::size_t>(std::min(bandRows, height)));
    for (int bottom = height; bottom > 0;) {
        const int rows = std::min(bandRows, bottom);
        for (int i = 0; i < rows; ++i) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(bottom - 1 - i));
            char* out = band.data() + static_cast<std::size_t>(rowSize) * static_cast<std::size_t>(i);
            if (alpha)
                qToLittleEndian<quint32>(pixels, width, out);  // B, G, R, A
            else
                PackRow24(pixels, width, out);
        }
        write(band.data(), static_cast<std::size_t>(rowSize) * static_cast<std::size_t>(rows));
        bottom -= rows;
    }
}

}  // namespace orvinta
