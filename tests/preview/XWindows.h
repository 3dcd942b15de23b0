#pragma once

#include <QRgb>

#include <ostream>
#include <string>
#include <vector>

struct _XDisplay;

namespace orvinta::test {

struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rectangle&) const = default;
};

inline void PrintTo(const Rectangle& r, std::ostream* out)
{
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// What the X server shows of a window, seen from a connection of the test's own.
class XWindows {
public:
    XWindows();
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    // The window as the user sees it: the window manager's frame when there is one.
    Rectangle OuterGeometry(unsigned long window);
    // The window's own area on the screen, without a frame.
    Rectangle ClientGeometry(unsigned long window);
    bool IsMapped(unsigned long window);
    // The names in a property that lists atoms, as _NET_WM_STATE does.
    std::vector<std::string> Atoms(unsigned long window, const char* property);
    std::string Title(unsigned long window);
    // Moves the window as a user dragging it would.
    void MoveAsUser(unsigned long window, int x, int y);
    // What the close box does: asks the window to close itself.
    void CloseAsUser(unsigned long window);
    // Paints the desktop behind every window in four quadrants.
    void PaintDesktop(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight);
    // The colour on the screen at x, y.
    QRgb ScreenPixel(int x, int y);
    // True once a window manager frames a window mapped now; it announces itself
    // before it is ready for that.
    bool WindowManagerFramesNewWindows();
    // Removes what a stopped window manager left on the root window.
    void ForgetWindowManager();

private:
    unsigned long TopLevel(unsigned long window);

    _XDisplay* display_;
};

}  // namespace orvinta::test
