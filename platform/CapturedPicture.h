#pragma once

#include <QImage>

namespace orvinta {

// A screen bitmap, Format_BGR888 as the grab and the portal give it: 24 bits a pixel
// weigh less than 32, and its rows are a 24-bit BMP file's rows. Copies share their
// pixels until one of them is changed, so every holder has a picture of its own at the
// cost of a reference.
using CapturedPicture = QImage;

}  // namespace orvinta
