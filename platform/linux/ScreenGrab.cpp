#include "platform/linux/ScreenGrab.h"

#include "platform/PlatformError.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace orvinta {

CapturedPicture GrabWholeScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) throw PlatformError("no screen");
    CapturedPicture picture = screen->grabWindow(0).toImage();
    if (picture.isNull()) throw PlatformError("screen grab failed");
    return picture;
}

}  // namespace orvinta
