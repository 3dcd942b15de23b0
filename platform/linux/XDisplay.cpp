#include "platform/linux/XDisplay.h"

#include "platform/PlatformError.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace orvinta {

namespace {

QNativeInterface::QX11Application* QtX11()
{
    return qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// A round trip only when a request may still be on its way: errors come back in the
// order of the requests, so once the last one sent is known processed, its errors are in.
void SyncIfOutstanding(Display* display)
{
    if (LastKnownRequestProcessed(display) + 1 < NextRequest(display)) XSync(display, False);
}

}  // namespace

// Xlib has one error handler for the whole process: the traps stack, and errors of
// other connections go on to the handler that was there before the first trap.
struct XErrorTraps {
    static inline XErrorTrap* innermost = nullptr;
    static inline int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

    static int OnError(Display* display, XErrorEvent* error)
    {
        for (XErrorTrap* trap = innermost; trap != nullptr; trap = trap->outer_) {
            if (trap->display_ != display) continue;
            trap->failed_ = true;
            return 0;
        }
        return previousHandler != nullptr ? previousHandler(display, error) : 0;
    }
};

XDisplay::~XDisplay()
{
    if (display_ != nullptr) XCloseDisplay(display_);
}

Display* XDisplay::Get()
{
    if (display_ != nullptr) return display_;
    // The server that Qt uses, which need not be the one $DISPLAY names.
    QNativeInterface::QX11Application* qt = QtX11();
    const char* name = qt != nullptr && qt->display() != nullptr ? DisplayString(qt->display()) : nullptr;
    display_ = XOpenDisplay(name);
    if (display_ == nullptr) throw PlatformError("cannot connect to the X server");
    return display_;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(XErrorTraps::innermost)
{
    SyncIfOutstanding(display_);
    if (outer_ == nullptr) XErrorTraps::previousHandler = XSetErrorHandler(&XErrorTraps::OnError);
    XErrorTraps::innermost = this;
}

XErrorTrap::~XErrorTrap()
{
    SyncIfOutstanding(display_);
    XErrorTraps::innermost = outer_;
    if (outer_ == nullptr) XSetErrorHandler(XErrorTraps::previousHandler);
}

bool XErrorTrap::Failed()
{
    SyncIfOutstanding(display_);
    return failed_;
}

void SyncWithQt()
{
    // XSync on Qt's own Display is a round trip on the connection that carries Qt's requests.
    QNativeInterface::QX11Application* qt = QtX11();
    if (qt != nullptr && qt->display() != nullptr) XSync(qt->display(), False);
}

unsigned long TopLevelAncestor(Display* display, unsigned long window)
{
    XErrorTrap trap(display);
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return window;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

}  // namespace orvinta
