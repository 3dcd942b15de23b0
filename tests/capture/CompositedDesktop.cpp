/*
 * Runs openbox and, if asked, a compositor on the test display, and reads the screen back as
 * pictures. Start publishes the root pattern as a pixmap, waits until openbox frames a probe
 * window, and only then launches the compositor and waits until it paints that pattern. When a
 * step fails, it returns false with the reason in its second argument. The X calls made here share
 * one connection, which the destructor closes last, after it has stopped the programs and cleared
 * the root window.
 */
#include "tests/capture/CompositedDesktop.h"

#include "platform/linux/XDisplay.h"
#include "tests/capture/TestDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace orvinta::test {

namespace {

using namespace std::chrono_literals;

// The name reaches the shell as $0 rather than as part of the script, so it needs no quoting.
bool Installed(const std::string& program)
{
    return Run({"sh", "-c", "command -v \"$0\" >/dev/null", program}) == 0;
}

// The command with its output thrown away: compositors are chatty on a virtual screen.
std::vector<std::string> Quiet(const std::vector<std::string>& command)
{
    // The first element becomes $0 and the rest "$@". Because of exec the program replaces the
    // shell, so the child process is the program itself and not a shell around it.
    std::vector<std::string> quiet{"sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1"};
    quiet.insert(quiet.end(), command.begin(), command.end());
    return quiet;
}

}  // namespace

CompositedDesktop::CompositedDesktop() : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr) throw std::runtime_error("cannot open the test display");
}

CompositedDesktop::~CompositedDesktop()
{
    // The compositor may read the root pixmap, so it is stopped before the pixmap is freed below.
    compositor_.reset();
    windowManager_.reset();
    // What the stopped programs and this one leave on the root would mislead the next test's.
    const Window root = DefaultRootWindow(display_);
    for (const char* property : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_XROOTPMAP_ID"})
        XDeleteProperty(display_, root, XInternAtom(display_, property, False));
    // Still 0 when Start returned before publishing a pixmap.
    if (rootPixmap_ != 0) XFreePixmap(display_, rootPixmap_);
    XCloseDisplay(display_);
}

bool CompositedDesktop::Start(const std::vector<std::string>& compositor, std::string& why)
{
    // An empty name stands for "no compositor" and is passed over; openbox is needed in both
    // cases.
    for (const std::string& program : {std::string("openbox"), compositor.empty() ? std::string() : compositor[0]}) {
        if (program.empty() || Installed(program)) continue;
        why = program + " is not installed";
        return false;
    }
    PublishRootPixmap();
    windowManager_.emplace(Quiet({"openbox", "--sm-disable"}));
    if (!WindowManagerFramesNewWindows()) {
        why = "openbox frames no window";
        return false;
    }
    if (compositor.empty()) return true;
    compositor_.emplace(Quiet(compositor));
    const QPoint corner(1, 1);
    // QRect(corner, corner) is a single pixel, as both corners are inclusive. The pixel alone
    // proves little, since the root may show the pattern without a compositor, so the selection
    // must have an owner as well.
    const bool paints = WaitUntil(
        [&] { return CompositorRuns() && Screen(QRect(corner, corner)).pixel(0, 0) == TestDesktop::PatternAt(1, 1); },
        5s);
    if (!paints) why = compositor[0] + " does not paint the desktop";
    return paints;
}

QImage CompositedDesktop::Screen(const QRect& rect)
{
    // The rectangle must lie on the screen, because X refuses to read root pixels outside it.
    XImage* grab = XGetImage(display_, DefaultRootWindow(display_), rect.x(), rect.y(),
                             static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()), AllPlanes,
                             ZPixmap);
    QImage screen(rect.size(), QImage::Format_RGB32);
    // The unused top byte is replaced with 0xff, so 0x0030c060 becomes 0xff30c060 and compares
    // equal to an opaque QRgb.
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            screen.setPixel(x, y, 0xff000000u | (static_cast<QRgb>(XGetPixel(grab, x, y)) & 0xffffffu));
    XDestroyImage(grab);
    return screen;
}

// A screen-sized copy of the root's pattern, kept while the compositor may read it.
void CompositedDesktop::PublishRootPixmap()
{
    const Window root = DefaultRootWindow(display_);
    const int screen = DefaultScreen(display_);
    const unsigned width = static_cast<unsigned>(DisplayWidth(display_, screen));
    const unsigned height = static_cast<unsigned>(DisplayHeight(display_, screen));
    const unsigned depth = static_cast<unsigned>(DefaultDepth(display_, screen));
    // Comes from malloc because XDestroyImage below frees the buffer along with the image. Four
    // bytes per pixel match the 32-bit rows: 1024 by 768 takes 3,145,728 bytes.
    auto* data = static_cast<char*>(std::malloc(std::size_t{width} * height * 4));
    XImage* pattern = XCreateImage(display_, DefaultVisual(display_, screen), depth, ZPixmap, 0, data, width, height,
                                   32, 0);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            XPutPixel(pattern, static_cast<int>(x), static_cast<int>(y),
                      TestDesktop::PatternAt(static_cast<int>(x), static_cast<int>(y)) & 0xffffffu);
    rootPixmap_ = XCreatePixmap(display_, root, width, height, depth);
    const GC gc = XCreateGC(display_, rootPixmap_, 0, nullptr);
    XPutImage(display_, rootPixmap_, gc, pattern, 0, 0, 0, 0, width, height);
    XFreeGC(display_, gc);
    XDestroyImage(pattern);
    // Xlib reads property data of format 32 as an array of long, whatever the platform's word
    // size, and a Pixmap has that type's width.
    const Pixmap pixmap = rootPixmap_;
    XChangeProperty(display_, root, XInternAtom(display_, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    // Waits until the server has handled the requests, so programs started next find both the
    // pixmap and the property.
    XSync(display_, False);
}

// openbox announces itself before it frames windows; a framed probe shows it does.
bool CompositedDesktop::WindowManagerFramesNewWindows()
{
    const Window root = DefaultRootWindow(display_);
    const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display_, probe);
    XSync(display_, False);
    // A window manager frames a window by putting it inside one of its own, so the probe stops
    // being its own top-level ancestor.
    const bool framed = WaitUntil([&] { return orvinta::TopLevelAncestor(display_, probe) != probe; }, 5s);
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return framed;
}

bool CompositedDesktop::CompositorRuns()
{
    // By convention a compositor owns this selection for its screen, for example _NET_WM_CM_S0 on
    // screen 0.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
    return XGetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False)) != 0;
}

}  // namespace orvinta::test
