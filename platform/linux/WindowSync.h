#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvinta {

// Makes sure that a hidden window is off the screen before the next grab.
class WindowSync {
public:
    void ExpectHidden(QWidget& window);
    // Returns once every window hidden since the last call is unmapped on the X server.
    void WaitUntilHiddenWindowsAreOffScreen();

private:
    QList<QPointer<QWidget>> hidden_;
};

}  // namespace orvinta
