/*
 * Looks at windows and acts on them through an X connection separate from Qt's, so that tests see
 * what the server holds and not what the toolkit believes. Queries read attributes, properties and
 * pixels; actions send requests and end with XSync, which waits for the server but not for other
 * clients such as a window manager. Openbox runs that window manager for as long as the object
 * lives, and DesktopTest starts it when the test's parameter asks for it.
 */
#include "tests/preview/XWindows.h"

#include "platform/linux/XDisplay.h"
#include "tests/support/Process.h"

// Before Xlib's headers, whose None would clash with the library's own.
#include <gmock/gmock.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace orvinta::test {

namespace {

// Drops the alpha byte that qRgb sets: 0xFFC80000 becomes 0xC80000.
unsigned long PixelOf(QRgb colour)
{
    // Xvfb's 24-bit visual is 0xRRGGBB.
    return colour & 0xFFFFFFu;
}

}  // namespace

// A null name means the display in the DISPLAY variable. When this throws, the destructor does not
// run, so a null display is never closed.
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
    // Inside a frame the window's own x and y are relative to that frame, so its origin is
    // translated to root coordinates. The child result is required by the call but not used.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

Rectangle XWindows::OuterGeometry(unsigned long window)
{
    const Window outer = TopLevel(window);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, outer, &attributes);
    // X counts the border outside width and height, while x and y already mark its outer corner. A
    // window 200 wide with a border of 1 takes up 202.
    return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

bool XWindows::IsMapped(unsigned long window)
{
    XWindowAttributes attributes{};
    // IsViewable also needs every ancestor to be mapped, so a window inside an unmapped frame does
    // not count.
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<std::string> XWindows::Atoms(unsigned long window, const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    // The length is in 32-bit units, so at most 64 atoms are read. An absent property leaves the
    // type as None and the list empty.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM && data != nullptr) {
        // Xlib hands out 32-bit items as an array of C longs, even where a long has 64 bits. Atom
        // is an unsigned long, so the cast fits.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display_, atoms[i]);
            names.emplace_back(name);
            XFree(name);
        }
    }
    // Freed outside the branch because Xlib can return a buffer even when the type does not match.
    if (data != nullptr) XFree(data);
    return names;
}

std::vector<long> XWindows::Items(unsigned long window, const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // Accepts any type, since properties such as _MOTIF_WM_HINTS do not hold atoms; the format
    // check is what makes the cast to long valid.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        format == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return items;
}

bool XWindows::HasProperty(unsigned long window, const char* property)
{
    int count = 0;
    // Null with a count of 0 when the window has no properties, so the loop is passed over and the
    // answer is false.
    Atom* properties = XListProperties(display_, window, &count);
    const Atom wanted = XInternAtom(display_, property, False);
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || properties[i] == wanted;
    if (properties != nullptr) XFree(properties);
    return found;
}

bool XWindows::HasFixedSize(unsigned long window)
{
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return false;
    // The sizes mean something only if their flags are set; without this check two unset pairs of
    // zeros would look like a fixed size.
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
           hints.min_height == hints.max_height;
}

bool XWindows::HasFocus(unsigned long window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Exact match: focus on a child or on the frame gives false.
    return focus == window;
}

std::string XWindows::Title(unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // 256 units of four bytes, so a title is cut after 1024 bytes. A title of another type than
    // UTF8_STRING comes back with a count of 0 and reads as empty.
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
    // The server has the request by now, but a window manager may act on it later, so callers poll
    // the geometry.
    XSync(display_, False);
}

// Sends the WM_DELETE_WINDOW message a window manager would send, so the program goes through its
// own close handling. Destroying the window from here would bypass that.
void XWindows::CloseAsUser(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// Draws the quadrants into a pixmap and makes it the root's background, so the server itself
// repaints the desktop wherever a window moves away or closes.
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
        // Sizes round up so that odd screens are covered: at 1367 wide the right half starts at
        // 683 and is 684 wide. The left half is 684 wide too, and its last column is painted over
        // by the right one, drawn later.
        XFillRectangle(display_, pattern, gc, quadrant.x * width / 2, quadrant.y * height / 2, width - width / 2,
                       height - height / 2);
    }
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, root, pattern);
    // The server keeps the pixmap for as long as it is the background, so the handle can go now.
    XFreePixmap(display_, pattern);
    // Setting a background does not repaint what is already shown; clearing does.
    XClearWindow(display_, root);
    XSync(display_, False);
}

QRgb XWindows::ScreenPixel(int x, int y)
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    // This 0 has no alpha, while qRgb sets alpha to 255, so a failed read equals no colour built
    // with qRgb, not even black.
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return qRgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF));
}

QImage XWindows::ScreenPicture(const Rectangle& area)
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    // A failed read gives a null image.
    if (image == nullptr) return {};
    QImage picture(area.width, area.height, QImage::Format_RGB32);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y) & 0xFFFFFFu));
    XDestroyImage(image);
    return picture;
}

// Maps a small probe window and waits up to five seconds for it to get a parent other than the
// root. On a bare server this takes the full time and gives false. The probe is destroyed in both
// cases.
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

// Clients recognise a window manager by these root properties. Left behind, they would make a
// later test on the bare server look managed.
void XWindows::ForgetWindowManager()
{
    const Window root = DefaultRootWindow(display_);
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False));
    XSync(display_, False);
}

bool Openbox::Installed()
{
    return Run({"sh", "-c", "command -v openbox >/dev/null"}) == 0;
}

Openbox::Openbox(XWindows& x) : x_(x)
{
    // exec replaces the shell, so the child process is openbox itself and ending it leaves no
    // openbox running behind a dead shell.
    process_.emplace(std::vector<std::string>{"sh", "-c", "exec openbox --sm-disable >/dev/null 2>&1"});
}

Openbox::~Openbox()
{
    // Openbox goes first and its root properties after, so that it is no longer there to write
    // them again.
    process_.reset();
    x_.ForgetWindowManager();
}

void DesktopTest::SetUp()
{
    if (GetParam() != WindowManager::Openbox) return;
    // Returns from this function only; a derived SetUp has to check IsSkipped() before it goes on.
    if (!Openbox::Installed()) GTEST_SKIP() << "openbox is not installed";
    // Declared after x_, windowManager_ is destroyed before it, so the reference it holds stays
    // valid to the end.
    windowManager_.emplace(x_);
    ASSERT_TRUE(windowManager_->Ready());
}

// GoogleTest accepts only letters, digits and underscores in these names.
std::string DesktopName(const ::testing::TestParamInfo<WindowManager>& info)
{
    return info.param == WindowManager::Openbox ? "Openbox" : "Bare";
}

void ExpectOwnerlessFixedDialog(XWindows& x, unsigned long window, WindowManager manager)
{
    using ::testing::Contains;
    using ::testing::ElementsAre;
    using ::testing::Not;
    EXPECT_FALSE(x.HasProperty(window, "WM_TRANSIENT_FOR"));
    EXPECT_THAT(x.Atoms(window, "_NET_WM_WINDOW_TYPE"), ElementsAre("_NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_TRUE(x.HasFixedSize(window));
    // Motif hints: flags, functions, decorations. Only the close box is asked for.
    enum : long { kMinimiseFunction = 8, kMaximiseFunction = 16, kCloseFunction = 32 };
    enum : long { kTitle = 8, kMinimiseButton = 32, kMaximiseButton = 64 };
    const std::vector<long> motif = x.Items(window, "_MOTIF_WM_HINTS");
    // Returns early when the hints are missing or short, as the items at 1 and 2 are read next.
    ASSERT_GE(motif.size(), 3u);
    // Bits outside the mask are ignored: a value of 36 masked with 8 + 16 + 32 = 56 leaves 32, the
    // close function alone.
    EXPECT_EQ(motif[1] & (kMinimiseFunction | kMaximiseFunction | kCloseFunction), kCloseFunction);
    EXPECT_EQ(motif[2] & (kTitle | kMinimiseButton | kMaximiseButton), kTitle);
    // The allowed actions are written by the window manager, so the bare server has none to check.
    if (manager != WindowManager::Openbox) return;
    // Openbox keeps minimising in its window menu for every normal window; it shows no button for it.
    const auto actions = x.Atoms(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_THAT(actions, Contains("_NET_WM_ACTION_CLOSE"));
    EXPECT_THAT(actions, Contains("_NET_WM_ACTION_MOVE"));
    for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_THAT(actions, Not(Contains(refused)));
}

}  // namespace orvinta::test
