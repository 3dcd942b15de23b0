#include "tests/preview/XWindows.h"

#include "platform/linux/XDisplay.h"
#include "tests/support/Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace orvinta::test {

namespace {

unsigned long PixelOf(QRgb colour)
{
    // Xvfb's 24-bit visual is 0xRRGGBB.
    return colour & 0xFFFFFFu;
}

}  // namespace

XWindows::XWindows() : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr) throw std::runtime_error("cannot open the display");
}

XWindows::~XWindows()
{
    XCloseDisplay(display_);
}

unsigned long XWindows::TopLevel(unsigned long window)
{
    return TopLevelAncestor(display_, window);
}

Rectangle XWindows::ClientGeometry(unsigned long window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

Rectangle XWindows::OuterGeometry(unsigned long window)
{
    const Window outer = TopLevel(window);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, outer, &attributes);
    return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

bool XWindows::IsMapped(unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<std::string> XWindows::Atoms(unsigned long window, const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM && data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display_, atoms[i]);
            names.emplace_back(name);
            XFree(name);
        }
    }
    if (data != nullptr) XFree(data);
    return names;
}

std::string XWindows::Title(unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return title;
}

void XWindows::MoveAsUser(unsigned long window, int x, int y)
{
    // A move request of the window itself; a window manager moves its frame then.
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}

void XWindows::CloseAsUser(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XWindows::PaintDesktop(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    const Window root = DefaultRootWindow(display_);
    const int screen = DefaultScreen(display_);
    const int width = DisplayWidth(display_, screen), height = DisplayHeight(display_, screen);
    const Pixmap pattern = XCreatePixmap(display_, root, width, height, DefaultDepth(display_, screen));
    GC gc = XCreateGC(display_, pattern, 0, nullptr);
    const struct {
        QRgb colour;
        int x, y;
    } quadrants[] = {{topLeft, 0, 0}, {topRight, 1, 0}, {bottomLeft, 0, 1}, {bottomRight, 1, 1}};
    for (const auto& quadrant : quadrants) {
        XSetForeground(display_, gc, PixelOf(quadrant.colour));
        XFillRectangle(display_, pattern, gc, quadrant.x * width / 2, quadrant.y * height / 2, width - width / 2,
                       height - height / 2);
    }
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, root, pattern);
    XFreePixmap(display_, pattern);
    XClearWindow(display_, root);
    XSync(display_, False);
}

QRgb XWindows::ScreenPixel(int x, int y)
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return qRgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF));
}

bool XWindows::WindowManagerFramesNewWindows()
{
    const Window root = DefaultRootWindow(display_);
    const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display_, probe);
    XSync(display_, False);
    const bool framed = WaitUntil([&] { return TopLevel(probe) != probe; }, std::chrono::seconds(5));
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return framed;
}

void XWindows::ForgetWindowManager()
{
    const Window root = DefaultRootWindow(display_);
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False));
    XSync(display_, False);
}

}  // namespace orvinta::test
