#pragma once

#include <QImage>

#include <cstddef>
#include <functional>

namespace orvinta {

// Writes picture as an uncompressed bottom-up BMP (BITMAPFILEHEADER and BITMAPINFOHEADER):
// 32 bits per pixel when it has an alpha channel, 24 otherwise. The bytes go to write a band
// of rows at a time. Throws PlatformError for a picture too large for the format.
void WriteBmp(const QImage& picture, const std::function<void(const char* data, std::size_t size)>& write);

}  // namespace orvinta
