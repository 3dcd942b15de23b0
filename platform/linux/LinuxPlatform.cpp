#include "platform/linux/LinuxPlatform.h"

#include <csignal>
#include <cstdlib>

namespace orvinta {

LinuxPlatform::LinuxPlatform()
    : clipboard_(clipboardOwner_), system_(clipboardOwner_), services_{settings_, forms_, clipboard_, files_, clock_, system_, drives_} {}

void PrepareProcess()
{
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    // The layer speaks X11 only: on a Wayland session it runs on XWayland.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orvinta
