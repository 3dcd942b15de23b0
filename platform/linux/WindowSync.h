#pragma once

#include "platform/linux/RedrawWatch.h"
#include "platform/linux/XDisplay.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvinta {

// Makes sure that a hidden window is off the screen before the next grab: Qt only
// asks the X server to unmap it, and a window manager takes its frame down later.
class WindowSync {
public:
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

    bool OnScreen(const HiddenWindow& hidden);
    bool CompositorRuns();

    XDisplay display_;  // declared first: the watch uses it to the end
    QList<HiddenWindow> hidden_;
    std::unique_ptr<RedrawWatch> redraw_;
};

}  // namespace orvinta
