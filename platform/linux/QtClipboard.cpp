/*
 * Empties the clipboard and reads pictures from it through the application's QClipboard; a format
 * other than CF_BITMAP and a clipboard without an image both end in PlatformError, never in a null
 * picture.
 */
#include "platform/linux/QtClipboard.h"

#include "platform/Module1.h"
#include "platform/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvinta {

void QtClipboard::ClearClipboard()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

CapturedPicture QtClipboard::ReadClipboardBitmap(int format)
{
    if (format != CF_BITMAP) throw PlatformError("unsupported clipboard format");
    CapturedPicture picture = QGuiApplication::clipboard()->image(QClipboard::Clipboard);
    if (picture.isNull()) throw PlatformError("no bitmap on the clipboard");
    return picture;
}

}  // namespace orvinta
