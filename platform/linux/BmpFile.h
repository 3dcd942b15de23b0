#pragma once

#include <QImage>

#include <functional>
#include <sys/uio.h>

namespace orvinta {

// Takes the next pieces of a file, in order; count is at most IOV_MAX.
using FilePieces = std::function<void(const iovec* pieces, int count)>;

// Writes picture as an uncompressed bottom-up BMP (BITMAPFILEHEADER and BITMAPINFOHEADER):
// 32 bits per pixel when it has an alpha channel, 24 otherwise. A Format_BGR888 picture's
// rows are the file's rows as they are, and go to write straight from the picture, many
// rows a call, with no copy. Throws PlatformError for a picture too large for the format.
void WriteBmp(const QImage& picture, const FilePieces& write);

}  // namespace orvinta
