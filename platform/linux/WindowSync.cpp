#include "platform/linux/WindowSync.h"

#include "platform/Attempt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace orvinta {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Bounds the wait for the unmaps and for a compositor's redraw together.
constexpr auto kTimeout = 1s;

// Sends what Qt has queued, its unmap among it, without waiting for the server.
void FlushQt()
{
    auto* qt = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (qt != nullptr && qt->display() != nullptr) XFlush(qt->display());
}

}  // namespace

WindowSync::~WindowSync()
{
    delete notifier_.data();
}

void WindowSync::ExpectHidden(QWidget& window)
{
    HiddenWindow hidden{&window, window.winId(), window.winId()};
    bool compositor = false;
    Attempt([&] {
        // A round trip on the connection of the events: after it, every change that the
        // server made before is in the queue.
        compositor = CompositorRuns();
        TakeEvents();
        hidden.frame = Frame(hidden.window);
    });
    hidden_.append(hidden);
    // Without a compositor the unmap takes the window off the screen at once.
    Attempt([&] {
        if (redraw_ == nullptr && compositor) redraw_ = std::make_unique<RedrawWatch>(display_.Get());
        if (redraw_ != nullptr) redraw_->Follow(hidden.frame);
    });
}

void WindowSync::WaitUntilHiddenWindowsAreOffScreen()
{
    if (hidden_.isEmpty()) return;
    const QList<HiddenWindow> hidden = std::exchange(hidden_, {});
    const std::unique_ptr<RedrawWatch> redraw = std::move(redraw_);
    Attempt([&] {
        FlushQt();
        const auto deadline = Clock::now() + kTimeout;
        auto anyOnScreen = [&] {
            for (const HiddenWindow& window : hidden)
                if (OnScreen(window)) return true;
            return false;
        };
        for (;;) {
            TakeEvents();
            if (!anyOnScreen()) break;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd connection{ConnectionNumber(Events()), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
        if (redraw == nullptr) return;
        for (const HiddenWindow& window : hidden)
            if (window.widget != nullptr && window.widget->isVisible()) redraw->Forget(window.frame);
        redraw->WaitUntilRedrawn(deadline);
    });
}

Display* WindowSync::Events()
{
    Display* display = events_.Get();
    QCoreApplication* application = QCoreApplication::instance();
    if (notifier_ == nullptr && application != nullptr) {
        // Between two hides the events are taken as they come, so that none pile up.
        notifier_ = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, application);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                         [this] { Attempt([this] { TakeEvents(); }); });
    }
    return display;
}

// Its map state from now on comes from its events: the state when the watch starts,
// then each change.
void WindowSync::Watch(WId window)
{
    if (mapped_.contains(window)) return;
    Display* display = Events();
    XErrorTrap trap(display);
    XSelectInput(display, window, StructureNotifyMask);
    // A window gone fails both requests.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return;
    mapped_.insert(window, attributes.map_state != IsUnmapped);
}

// Learnt once for each parent the window has.
WId WindowSync::Frame(WId window)
{
    if (const auto known = frames_.constFind(window); known != frames_.cend()) return *known;
    // Qt's window, and the frame that a window manager gave it, exist on the server.
    SyncWithQt();
    Watch(window);
    const WId frame = TopLevelAncestor(Events(), window);
    if (frame != window) Watch(frame);
    if (mapped_.contains(window)) frames_.insert(window, frame);
    // A change of parent since the watch started makes the frame unknown again.
    TakeEvents();
    return frame;
}

void WindowSync::TakeEvents()
{
    Display* display = Events();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Track(event);
    }
}

// Events that another client sent stand for no change on the server.
void WindowSync::Track(const XEvent& event)
{
    if (event.xany.send_event) return;
    switch (event.type) {
    case MapNotify:
        if (const auto found = mapped_.find(event.xmap.window); found != mapped_.end()) *found = true;
        break;
    case UnmapNotify:
        if (const auto found = mapped_.find(event.xunmap.window); found != mapped_.end()) *found = false;
        break;
    case ReparentNotify:
        frames_.remove(event.xreparent.window);
        break;
    case DestroyNotify: {
        const WId window = event.xdestroywindow.window;
        mapped_.remove(window);
        frames_.removeIf([&](const auto& entry) { return entry.key() == window || entry.value() == window; });
        break;
    }
    default:
        break;
    }
}

// A window shown again since it was hidden is not waited for.
bool WindowSync::OnScreen(const HiddenWindow& hidden) const
{
    if (hidden.widget != nullptr && hidden.widget->isVisible()) return false;
    return mapped_.value(hidden.window, false) || (hidden.frame != hidden.window && mapped_.value(hidden.frame, false));
}

bool WindowSync::CompositorRuns()
{
    Display* display = Events();
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return XGetSelectionOwner(display, atom) != 0;
}

}  // namespace orvinta
