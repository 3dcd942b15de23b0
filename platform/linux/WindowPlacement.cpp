#include "platform/linux/WindowPlacement.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace orvinta {

namespace {

// How long a window manager may take to tell the frame it will put around a window.
constexpr auto kWindowManagerTimeout = std::chrono::seconds(2);

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// X coordinates and sizes are 16-bit; the caller's 32-bit values are kept within.
int ToCoordinate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, -32768, 32767));
}

int ToSize(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 1, 32767));
}

// Qt's own connection, so that our requests and Qt's reach the server in order.
Display* QtDisplay()
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}

Atom Intern(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// The 32-bit items of a window property; empty when it is absent.
std::vector<unsigned long> ReadProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        actualType == type && format == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return items;
}

std::optional<FrameExtents> ReadFrameExtents(Display* display, Window window)
{
    const auto items = ReadProperty(display, window, Intern(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (items.size() != 4) return std::nullopt;
    const auto extent = [&](int i) { return static_cast<int>(std::min<unsigned long>(items[i], 32767)); };
    return FrameExtents{extent(0), extent(1), extent(2), extent(3)};
}

// True when an EWMH window manager runs that offers the given feature. One that
// has gone leaves its properties on the root window, but not its check window,
// which names itself while it lives (Qt's error handler keeps a BadWindow quiet).
bool WindowManagerSupports(Display* display, const char* feature)
{
    const Window root = DefaultRootWindow(display);
    const Atom check = Intern(display, "_NET_SUPPORTING_WM_CHECK");
    const auto named = ReadProperty(display, root, check, XA_WINDOW);
    if (named.size() != 1 || ReadProperty(display, named[0], check, XA_WINDOW) != named) return false;
    const auto supported = ReadProperty(display, root, Intern(display, "_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), Intern(display, feature)) != supported.end();
}

void SendToWindowManager(Display* display, Window window, Atom message, long d0 = 0, long d1 = 0, long d2 = 0,
                         long d3 = 0)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = d3;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
               &event);
    XFlush(display);
}

template <class Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The frame that the window manager puts around the window: known once it has
// framed the window; for a window not yet shown it can be asked for ahead.
// Without a window manager there is no frame.
FrameExtents FrameOf(Display* display, QWidget& widget)
{
    const auto window = static_cast<Window>(widget.winId());
    if (const auto known = ReadFrameExtents(display, window)) return *known;
    if (widget.isVisible() || !WindowManagerSupports(display, "_NET_REQUEST_FRAME_EXTENTS")) return {};
    SendToWindowManager(display, window, Intern(display, "_NET_REQUEST_FRAME_EXTENTS"));
    std::optional<FrameExtents> answer;
    WaitFor([&] { return (answer = ReadFrameExtents(display, window)).has_value(); });
    return answer.value_or(FrameExtents{});
}

// A window not yet shown carries its state itself (Qt keeps what it finds there
// when it maps the window); a shown one has to ask the window manager. Qt's own
// stay-on-top flag would make a new native window.
void JoinAboveLayer(Display* display, Window window, bool mapped)
{
    const Atom state = Intern(display, "_NET_WM_STATE");
    const Atom above = Intern(display, "_NET_WM_STATE_ABOVE");
    if (mapped) {
        constexpr long kAdd = 1, kFromApplication = 1;
        SendToWindowManager(display, window, state, kAdd, static_cast<long>(above), 0, kFromApplication);
        return;
    }
    const auto states = ReadProperty(display, window, state, XA_ATOM);
    if (std::find(states.begin(), states.end(), above) != states.end()) return;
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&above),
                    1);
}

}  // namespace

void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !window.isWindow()) return;
    Display* display = QtDisplay();
    const FrameExtents frame = display == nullptr ? FrameExtents{} : FrameOf(display, window);
    const QSize client = window.size();
    const QRect whole = screen->geometry();
    const int outerWidth = client.width() + frame.left + frame.right;
    const int outerHeight = client.height() + frame.top + frame.bottom;
    const QPoint outer(whole.x() + (whole.width() - outerWidth) / 2, whole.y() + (whole.height() - outerHeight) / 2);
    window.setGeometry(QRect(outer + QPoint(frame.left, frame.top), client));
}

std::int32_t PlaceWindowTopmost(HWND window, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy)
{
    QWidget* widget = QWidget::find(static_cast<WId>(window));
    Display* display = QtDisplay();
    if (widget == nullptr || !widget->isWindow() || display == nullptr) return 0;
    const FrameExtents frame = FrameOf(display, *widget);
    JoinAboveLayer(display, static_cast<Window>(window), widget->isVisible());

    const QSize client(ToSize(0LL + cx - frame.left - frame.right), ToSize(0LL + cy - frame.top - frame.bottom));
    // The user cannot resize the window, so its fixed size has to follow.
    widget->setFixedSize(client);
    widget->setGeometry(QRect(QPoint(ToCoordinate(0LL + x + frame.left), ToCoordinate(0LL + y + frame.top)), client));
    widget->show();
    XSync(display, False);
    return 1;
}

}  // namespace orvinta
