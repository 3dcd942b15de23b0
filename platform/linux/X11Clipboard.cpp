/*
 * Passes clearing and bitmap reading on to the ClipboardOwner it was given, refusing every format
 * but CF_BITMAP before the owner is asked.
 */
#include "platform/linux/X11Clipboard.h"

#include "platform/Module1.h"
#include "platform/PlatformError.h"
#include "platform/linux/ClipboardOwner.h"

namespace orvinta {

void X11Clipboard::ClearClipboard()
{
    owner_.Clear();
}

CapturedPicture X11Clipboard::ReadClipboardBitmap(int format)
{
    if (format != CF_BITMAP) throw PlatformError("unsupported clipboard format");
    return owner_.Read();
}

}  // namespace orvinta
