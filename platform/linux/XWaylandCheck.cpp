/*
 * Decides whether an X server is XWayland by asking it two things in turn: whether it has an
 * extension named XWAYLAND and, only if not, whether RandR lists an output whose name starts that
 * way.
 */
#include "platform/linux/XWaylandCheck.h"

#include "platform/linux/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace orvinta {

namespace {

constexpr char kXWayland[] = "XWAYLAND";

// Servers before XWayland 23.1 have no extension of that name, but call their outputs XWAYLAND0, ...
bool HasXWaylandOutput(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)) return false;
    // XRRGetScreenResourcesCurrent needs RandR 1.3, so 1.2 stops here while 1.3 and 2.0 go on.
    if (major < 1 || (major == 1 && minor < 3)) return false;
    XErrorTrap trap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        // The size less its closing zero compares 8 characters: XWAYLAND0 matches, HDMI-1 does
        // not.
        found = std::strncmp(output->name, kXWayland, sizeof kXWayland - 1) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    // An X error during the queries turns even a match into false.
    return found && !trap.Failed();
}

}  // namespace

bool IsXWayland(Display* display)
{
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    return XQueryExtension(display, kXWayland, &opcode, &eventBase, &errorBase) || HasXWaylandOutput(display);
}

}  // namespace orvinta
