#include "platform/linux/PngEncoding.h"

#include "platform/PlatformError.h"

#include <png.h>

#include <csetjmp>

namespace orvinta {

namespace {

void Append(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data),
                                                          static_cast<qsizetype>(size));
}

void Flush(png_structp) {}

// Runs inside the setjmp frame: libpng reports its errors by longjmp, which must not
// cross a frame that has objects to destroy.
bool WriteRows(png_structp png, png_infop info, const QImage& picture)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Both formats hold B, G, R bytes, Format_RGB32 with a fourth after them on a little-endian machine.
    png_set_bgr(png);
    if (picture.format() == QImage::Format_RGB32) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < picture.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(picture.constScanLine(y)));
    png_write_end(png, info);
    return true;
}

}  // namespace

QByteArray EncodePng(const QImage& picture)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the pixel byte order below is little-endian");
    if (picture.isNull()) throw PlatformError("no picture to encode");
    const QImage pixels =
        picture.format() == QImage::Format_BGR888 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) throw PlatformError("cannot start a PNG encoding");
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &out, &Append, &Flush);
        written = WriteRows(png, info, pixels);
    }
    png_destroy_write_struct(&png, &info);
    if (!written) throw PlatformError("cannot encode the picture as PNG");
    return out;
}

}  // namespace orvinta
