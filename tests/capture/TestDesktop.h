#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>

typedef struct _XDisplay Display;

namespace orvinta::test {

// Another client on the test's X server: it paints the desktop with a known pattern,
// puts plain windows on it and looks at windows, keys and the clipboard as the
// server sees them.
class TestDesktop {
public:
    TestDesktop();
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // Tiles the root window; each variant has colours of its own.
    void PaintPattern(int variant = 0);
    static QRgb PatternAt(int x, int y, int variant = 0);
    // A mapped window of one colour, without a window manager's frame; gone with this object.
    void ShowPlainWindow(const QRect& rect, QRgb colour);

    // The first point of the rectangle whose pixel differs from the desktop's pattern.
    static std::optional<QPoint> FirstPointOffPattern(const QImage& picture, const QRect& rect, int variant = 0);

    bool IsShown(WId window);
    // Qt's window and the frame a window manager put around it.
    WId TopLevelAncestor(WId window);

    // Takes the CLIPBOARD selection for a window of this client, which never answers requests.
    void OwnClipboard();
    bool ClipboardHasOwner();
    // The window that owns CLIPBOARD, 0 for none.
    unsigned long ClipboardOwner();

    // Gives a window of this client the keyboard focus; true once a key event reached it.
    void TakeFocus();
    bool KeyEventReceived();

    Display* Connection() { return display_; }

private:
    Display* display_;
    unsigned long focusWindow_ = 0;
};

}  // namespace orvinta::test
