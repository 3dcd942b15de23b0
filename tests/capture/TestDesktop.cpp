/*
 * Acts as a separate X client with its own connection, giving tests a desktop whose pixels can be
 * computed and the server's view of windows, focus and the clipboard. One pattern function feeds
 * both the painting of the root and the check of a picture against it. Methods that change the
 * desktop end in XSync, so the server has handled their requests on return. Closing the connection
 * removes the windows.
 */
#include "tests/capture/TestDesktop.h"

#include "platform/linux/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <stdexcept>

namespace orvinta::test {

namespace {

constexpr int kTile = 64;

// Pixel values as the test server's 24-bit TrueColor visual holds them.
unsigned long PixelOf(QRgb colour)
{
    return colour & 0xffffffu;
}

}  // namespace

TestDesktop::TestDesktop() : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr) throw std::runtime_error("cannot open the test display");
}

TestDesktop::~TestDesktop()
{
    XCloseDisplay(display_);
}

QRgb TestDesktop::PatternAt(int x, int y, int variant)
{
    // Red and green climb by 4 per pixel within a tile, and blue tells the variants apart. Point
    // (70, 130) of variant 0 gives red 24, green 8 and blue 0x40, the same as (6, 2).
    return qRgb((x % kTile) * 4, (y % kTile) * 4, variant == 0 ? 0x40 : 0xc0);
}

void TestDesktop::PaintPattern(int variant)
{
    const Window root = DefaultRootWindow(display_);
    const int screen = DefaultScreen(display_);
    auto* data = static_cast<char*>(std::malloc(kTile * kTile * 4));
    XImage* tile = XCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap, 0,
                                data, kTile, kTile, 32, 0);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) XPutPixel(tile, x, y, PixelOf(PatternAt(x, y, variant)));
    const Pixmap pixmap = XCreatePixmap(display_, root, kTile, kTile, DefaultDepth(display_, screen));
    const GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, tile, 0, 0, 0, 0, kTile, kTile);
    XFreeGC(display_, gc);
    // Frees data as well, which is why that buffer comes from malloc.
    XDestroyImage(tile);
    XSetWindowBackgroundPixmap(display_, root, pixmap);
    // The server keeps the contents while the root uses them as its background. They show only
    // after the clear below.
    XFreePixmap(display_, pixmap);
    XClearWindow(display_, root);
    XSync(display_, False);
}

void TestDesktop::ShowPlainWindow(const QRect& rect, QRgb colour)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = PixelOf(colour);
    const Window window = XCreateWindow(display_, DefaultRootWindow(display_), rect.x(), rect.y(),
                                        static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()), 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    XSync(display_, False);
}

std::optional<QPoint> TestDesktop::FirstPointOffPattern(const QImage& picture, const QRect& rect, int variant)
{
    // The bottom and right of a QRect lie inside it, hence <=. The comparison includes alpha,
    // which PatternAt sets to 0xff.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (picture.pixel(x, y) != PatternAt(x, y, variant)) return QPoint(x, y);
    return std::nullopt;
}

bool TestDesktop::IsShown(WId window)
{
    XErrorTrap trap(display_);
    XWindowAttributes attributes;
    // IsViewable needs all ancestors mapped too, so a mapped client in an unmapped frame counts as
    // not shown.
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

WId TestDesktop::TopLevelAncestor(WId window)
{
    return orvinta::TopLevelAncestor(display_, window);
}

void TestDesktop::OwnClipboard()
{
    const Window owner = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), owner, CurrentTime);
    XSync(display_, False);
}

bool TestDesktop::ClipboardHasOwner()
{
    return ClipboardOwner() != None;
}

unsigned long TestDesktop::ClipboardOwner()
{
    return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False));
}

void TestDesktop::TakeFocus()
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask | KeyReleaseMask;
    attributes.background_pixel = PixelOf(PatternAt(0, 0));  // unseen in a picture of the desktop
    focusWindow_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
    XMapRaised(display_, focusWindow_);
    XSync(display_, False);
    // The server refuses focus to a window that is not viewable, so the map has to come first;
    // override-redirect keeps a window manager from holding it up.
    XSetInputFocus(display_, focusWindow_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool TestDesktop::KeyEventReceived()
{
    XSync(display_, False);
    XEvent event;
    // Takes the event off the queue, so each call uses up one press or release.
    return XCheckWindowEvent(display_, focusWindow_, KeyPressMask | KeyReleaseMask, &event) != 0;
}

}  // namespace orvinta::test
