#pragma once

#include <QImage>

namespace orvinta {

// A screen bitmap. Copies share their pixels until one of them is changed,
// so every holder has a picture of its own at the cost of a reference.
using CapturedPicture = QImage;

}  // namespace orvinta
