#pragma once

// Xlib's own header would clash with Qt's (None, Bool, ...) in every file that includes this one.
typedef struct _XDisplay Display;

namespace orvinta {

// A connection of our own to the X server that Qt talks to, opened on first use,
// so that our requests and their errors never mix with Qt's.
class XDisplay {
public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Throws PlatformError when the server cannot be reached.
    Display* Get();

private:
    Display* display_ = nullptr;
};

// Collects the X errors of one connection while it lives, instead of letting the
// process-wide handler see them (Xlib's default one exits the process).
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to process every request sent so far; true when one of them failed.
    bool Failed();

private:
    friend struct XErrorTraps;

    Display* display_;
    XErrorTrap* outer_;
    bool failed_ = false;
};

// Returns once the X server has processed every request that Qt has made so far.
void SyncWithQt();

// The ancestor of a window that is a child of the root: a window manager's frame, or
// the window itself where none reparented it or the window is gone.
unsigned long TopLevelAncestor(Display* display, unsigned long window);

}  // namespace orvinta
