#pragma once

#include "tests/support/Process.h"

#include <QCoreApplication>
#include <QImage>
#include <QRgb>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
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
    // The items of a property in 32-bit format, whatever its type; empty when it is absent.
    std::vector<long> Items(unsigned long window, const char* property);
    bool HasProperty(unsigned long window, const char* property);
    // True when the window asks for one size only, its smallest and largest sizes alike.
    bool HasFixedSize(unsigned long window);
    // True when the X input focus is on the window.
    bool HasFocus(unsigned long window);
    std::string Title(unsigned long window);
    // Moves the window as a user dragging it would.
    void MoveAsUser(unsigned long window, int x, int y);
    // What the close box does: asks the window to close itself.
    void CloseAsUser(unsigned long window);
    // Paints the desktop behind every window in four quadrants.
    void PaintDesktop(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight);
    // The colour on the screen at x, y.
    QRgb ScreenPixel(int x, int y);
    // What the screen shows in the rectangle.
    QImage ScreenPicture(const Rectangle& area);
    // True once a window manager frames a window mapped now; it announces itself
    // before it is ready for that.
    bool WindowManagerFramesNewWindows();
    // Removes what a stopped window manager left on the root window.
    void ForgetWindowManager();

private:
    unsigned long TopLevel(unsigned long window);

    _XDisplay* display_;
};

enum class WindowManager { None, Openbox };

// Openbox on the test's display while this lives; what it leaves on the root window
// goes with it.
class Openbox {
public:
    static bool Installed();
    explicit Openbox(XWindows& x);
    ~Openbox();
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    // True once it frames the windows mapped from now on.
    bool Ready() { return x_.WindowManagerFramesNewWindows(); }

private:
    XWindows& x_;
    std::optional<ChildProcess> process_;
};

// A test that runs on the bare X server and again under openbox, started for it.
class DesktopTest : public ::testing::TestWithParam<WindowManager> {
protected:
    // Skips the test under openbox when openbox is not installed.
    void SetUp() override;

    XWindows x_;
    std::optional<Openbox> windowManager_;
};

// The names of the two desktops in the tests' names.
std::string DesktopName(const ::testing::TestParamInfo<WindowManager>& info);

// Checks what the window system knows of a window with a fixed dialog border and no
// owner: no WM_TRANSIENT_FOR, a normal window, one size, a close box and neither
// minimise nor maximise; under a window manager, the actions that it allows.
void ExpectOwnerlessFixedDialog(XWindows& x, unsigned long window, WindowManager manager);

// Waits, dispatching Qt's events, until the condition holds.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

}  // namespace orvinta::test
