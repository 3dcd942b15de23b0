#pragma once

#include <QByteArray>
#include <QImage>

namespace orvinta {

// The picture as a PNG file: 8-bit RGB (screen pictures have no alpha), unfiltered, at zlib's
// fastest level. Screen pictures still shrink a lot, and the encoding stays a few times
// faster than Qt's writer, which filters every row five ways. Throws PlatformError.
QByteArray EncodePng(const QImage& picture);

}  // namespace orvinta
