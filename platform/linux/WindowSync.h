#pragma once

#include "platform/linux/RedrawWatch.h"
#include "platform/linux/XDisplay.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSocketNotifier;
union _XEvent;
typedef union _XEvent XEvent;

namespace orvinta {

// Makes sure that a hidden window is off the screen before the next grab: Qt only
// asks the X server to unmap it, and a window manager takes its frame down later.
// The windows once hidden, and their frames, stay watched: their map state and
// parent come from the X server's events instead of a query at every hide.
class WindowSync {
public:
    WindowSync() = default;
    ~WindowSync();
    WindowSync(const WindowSync&) = delete;
    WindowSync& operator=(const WindowSync&) = delete;

    // Call before hiding the window, while it is still on the screen.
    void ExpectHidden(QWidget& window);
    // Returns once every window hidden since the last call, and the frame that a window
    // manager gave it, is unmapped on the X server and, where a compositing manager
    // runs, it has finished redrawing their place; at most about a second.
    void WaitUntilHiddenWindowsAreOffScreen();

private:
    struct HiddenWindow {
        QPointer<QWidget> widget;
        WId window;
        WId frame;  // its ancestor that is a child of the root, or the window itself
    };

    Display* Events();
    void Watch(WId window);
    WId Frame(WId window);
    void TakeEvents();
    void Track(const XEvent& event);
    bool OnScreen(const HiddenWindow& hidden) const;
    bool CompositorRuns();

    XDisplay display_;  // declared first: the watch uses it to the end
    QList<HiddenWindow> hidden_;
    std::unique_ptr<RedrawWatch> redraw_;

    // The connection whose events tell the watched windows' state; the redraw watch
    // reads every event of its own one.
    XDisplay events_;
    QPointer<QSocketNotifier> notifier_;
    QHash<WId, bool> mapped_;  // every watched window
    QHash<WId, WId> frames_;   // a window's frame, until the window changes parent
};

}  // namespace orvinta
