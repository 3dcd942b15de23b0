/*
 * Turns a picture into the bytes of a BMP file and hands them to the caller's function as lists of
 * memory pieces. The picture is first brought to one of three pixel formats, then the header is
 * built in a local buffer and the rows are queued from the bottom up. Pieces only point at the
 * header, the image, the zeros or a band of packed rows that is reused after each call, so the
 * receiver must finish with them before it returns.
 */
#include "platform/linux/BmpFile.h"

#include "platform/PlatformError.h"
#include "platform/linux/ScreenColours.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvinta {

namespace {

constexpr std::size_t kHeaderSize = 14 + 40;
// As many as one writev takes.
constexpr int kPiecesPerCall = IOV_MAX;
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

// Format_BGR888 and Format_ARGB32 rows are the file's (B G R, B G R A); Format_RGB32 rows
// are packed a band at a time. Others are converted to one of these first.
QImage InWritableFormat(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        return picture;
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    }
}

// Stores fields low byte first at any alignment, without a bounds check: the calls in WriteBmp
// must add up to exactly kHeaderSize.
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

}  // namespace

void WriteBmp(const QImage& picture, const FilePieces& write)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Qt's 32-bit pixels are B, G, R, A bytes only on little-endian");
    const QImage image = InWritableFormat(picture);
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const int width = image.width();
    const int height = image.height();
    const std::uint64_t bitsPerPixel = alpha ? 32 : 24;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16,
    // which is 15 bytes of pixels and 1 of padding.
    const std::uint64_t rowSize = (bitsPerPixel * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t pixelsSize = rowSize * static_cast<std::uint64_t>(height);
    // The header holds sizes in 32 bits. Checking before the first write means a refused picture
    // leaves no partial output.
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

    // The padding comes from zeros of our own: a picture's may hold anything.
    static const char zeros[3] = {};
    const std::size_t pixelBytes = static_cast<std::size_t>(bitsPerPixel / 8) * static_cast<std::size_t>(width);
    const std::size_t padding = static_cast<std::size_t>(rowSize) - pixelBytes;
    const bool pack = image.format() == QImage::Format_RGB32;
    // For a width of 1920, 1048576 / 5760 gives 182 rows; a row larger than the band still gets
    // room for one.
    const std::size_t bandRows = pack ? std::max<std::size_t>(1, kBandBytes / pixelBytes) : 0;
    std::vector<unsigned char> band(bandRows * pixelBytes);
    std::size_t bandUsed = 0;
    std::vector<iovec> pieces;
    pieces.reserve(kPiecesPerCall);
    pieces.push_back({header, kHeaderSize});
    const auto flush = [&] {
        write(pieces.data(), static_cast<int>(pieces.size()));
        pieces.clear();
        bandUsed = 0;
    };
    for (int y = height - 1; y >= 0; --y) {
        // A row adds up to two pieces. A full band must go out before packing continues, since
        // queued pieces still point into it.
        if (pieces.size() + 2 > static_cast<std::size_t>(kPiecesPerCall) || (pack && bandUsed == bandRows)) flush();
        const void* row = image.constScanLine(y);
        if (pack) {
            unsigned char* out = band.data() + bandUsed++ * pixelBytes;
            PackRgb32Row(static_cast<const char*>(row), width, out);
            row = out;
        }
        pieces.push_back({const_cast<void*>(row), pixelBytes});
        if (padding > 0) pieces.push_back({const_cast<char*>(zeros), padding});
    }
    // At least one piece is always left here, the header itself when the picture is small.
    flush();
}

}  // namespace orvinta
