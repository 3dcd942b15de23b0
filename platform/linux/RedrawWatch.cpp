/*
 * Watches two kinds of X events on one connection: the unmapping of followed windows and drawing
 * reported on the root window. Follow notes where a window stands while it is still mapped, so it
 * has to be called before the window is hidden. WaitUntilRedrawn then drains the queue through
 * RedrawsAPlaceLeft, which marks windows as gone and, once none is left on the screen, recognises
 * drawing over their places. Each such drawing restarts the quiet period that ends the wait.
 */
#include "platform/linux/RedrawWatch.h"

#include "platform/PlatformError.h"
#include "platform/linux/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <optional>

namespace orvinta {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Fades step every 10 ms by default and at 60 Hz a frame lasts 17 ms: this much
// silence is two or three of a compositor's frames, with room for a busy machine.
constexpr auto kQuiet = 50ms;
// Shadows reach some 20 to 30 pixels beyond a window with the usual radius and offset.
constexpr int kShadowRoom = 32;

}  // namespace

RedrawWatch::RedrawWatch(Display* display) : display_(display)
{
    int errorBase = 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &errorBase) == 0)
        throw PlatformError("the X server has no Damage extension");
    XErrorTrap trap(display_);
    // Raw rectangles bring an event for each drawing; the other report levels stay silent about an
    // area already damaged until the damage is subtracted.
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
    if (trap.Failed()) throw PlatformError("cannot watch the screen's damage");
}

RedrawWatch::~RedrawWatch()
{
    {
        XErrorTrap trap(display_);
        XDamageDestroy(display_, damage_);
        // A followed window may be destroyed by now, and the trap keeps the resulting X error from
        // ending the program.
        for (const Followed& followed : followed_) XSelectInput(display_, followed.window, NoEventMask);
    }
    // What is still queued belongs to this watch alone.
    XSync(display_, True);
}

void RedrawWatch::Follow(unsigned long topLevel)
{
    XErrorTrap trap(display_);
    XWindowAttributes attributes;
    // A window that is not viewable sends no UnmapNotify, so following it would hold AllUnmapped
    // at false until the deadline.
    if (XGetWindowAttributes(display_, topLevel, &attributes) == 0 || attributes.map_state != IsViewable) return;
    XSelectInput(display_, topLevel, StructureNotifyMask);
    if (trap.Failed()) return;
    // X gives the position of the border's outer corner but a size without the border. A 200x50
    // window at 100,100 with a border of 1 covers 202x52, and with the shadow room 266x116 from
    // 68,68.
    const int border = attributes.border_width;
    const QRect place = QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border)
                            .adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom);
    followed_.append({topLevel, place, false});
}

void RedrawWatch::Forget(unsigned long topLevel)
{
    // Events of the window that still arrive match no entry and change nothing.
    followed_.removeIf([&](const Followed& followed) { return followed.window == topLevel; });
}

void RedrawWatch::WaitUntilRedrawn(Clock::time_point deadline)
{
    if (followed_.isEmpty()) return;
    std::optional<Clock::time_point> lastRedraw;
    for (;;) {
        // XPending also reads what the socket holds into Xlib's queue. The queue must be empty
        // before poll, which sees only the socket and would sleep over events already read.
        while (XPending(display_) > 0)
            if (RedrawsAPlaceLeft()) lastRedraw = Clock::now();
        const auto now = Clock::now();
        if (lastRedraw && now - *lastRedraw >= kQuiet) return;
        if (now >= deadline) return;
        // Before the first redraw only the deadline bounds the sleep, so a screen that nobody
        // redraws is waited for until then.
        const auto until = lastRedraw ? std::min(deadline, *lastRedraw + kQuiet) : deadline;
        // Rounded up, as a remainder of 0.4 ms cut to zero would make the loop spin.
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(timeout.count()));
    }
}

bool RedrawWatch::AllUnmapped() const
{
    return std::all_of(followed_.begin(), followed_.end(), [](const Followed& followed) { return followed.unmapped; });
}

bool RedrawWatch::RedrawsAPlaceLeft()
{
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == UnmapNotify || event.type == DestroyNotify) {
        const Window window = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
        for (Followed& followed : followed_)
            if (followed.window == window) followed.unmapped = true;
        return false;
    }
    // Drawing queued before the last unmap may be the windows' own last frames.
    if (event.type != damageEventBase_ + XDamageNotify || !AllUnmapped()) return false;
    // The area is in root coordinates, as is each followed place, so the two can be compared
    // directly.
    const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
    const QRect drawn(area.x, area.y, area.width, area.height);
    return std::any_of(followed_.begin(), followed_.end(),
                       [&](const Followed& followed) { return followed.place.intersects(drawn); });
}

}  // namespace orvinta
