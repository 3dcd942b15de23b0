#pragma once

#include "platform/linux/XDisplay.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvinta {

// Makes sure that a hidden window is off the screen before the next grab: Qt only
// asks the X server to unmap it, and a window manager takes its frame down later.
class WindowSync {
public:
    // Call before hiding the window, while it is still on the screen.
    void ExpectHidden(QWidget& window);
    // Returns once every window hidden since the last call, and the frame that a window
    // manager gave it, is unmapped on the X server (at most about a second), and a
    // compositing manager has had a moment to redraw the screen without it.
    void WaitUntilHiddenWindowsAreOffScreen();

private:
    struct HiddenWindow {
        QPointer<QWidget> widget;
        WId window;
        WId frame;  // its ancestor that is a child of the root, or the window itself
    };

    bool OnScreen(const HiddenWindow& hidden);
    bool CompositorRuns();

    XDisplay display_;
    QList<HiddenWindow> hidden_;
};

}  // namespace orvinta
