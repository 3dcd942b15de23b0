#include "platform/linux/WholeScreenPicture.h"

#include "platform/linux/PortalScreenshot.h"
#include "platform/linux/XDisplay.h"
#include "platform/linux/XWaylandCheck.h"

namespace orvinta {

CapturedPicture WholeScreenPicture::GrabWholeScreen()
{
    if (source_ == Source::Unknown) {
        XDisplay server;
        source_ = IsXWayland(server.Get()) ? Source::Portal : Source::XServer;
    }
    // No X grab at all on XWayland: it gives black or fails there.
    return source_ == Source::Portal ? TakePortalScreenshot() : xServer_.GrabWholeScreen();
}

}  // namespace orvinta
