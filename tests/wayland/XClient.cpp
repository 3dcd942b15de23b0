// An X client that the tests run as the Wayland stack's own user, whose XWayland admits
// no other. The headless seat has no pointer, so clicks are sent to the window itself.
//   paint X Y W H RRGGBB   puts a window of one colour there; returns once it is painted
//                          and leaves it on the screen until the process is killed
//   find TITLE SECONDS     waits until a shown top-level window has that title
//   capture TITLE SECONDS  clicks "Capture Screen" in that window and waits until the
//                          window has been hidden and shown again
//   close TITLE SECONDS    asks that window to close, as its close box does
// Exit status 0 on success, 2 when the window is not there, 3 when it was not hidden
// and shown again in time, 1 on bad usage or no X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace {

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The next event, or false once the deadline has passed.
bool NextEvent(Display* display, XEvent& event, double deadline)
{
    while (XPending(display) == 0) {
        const double left = deadline - Now();
        if (left <= 0) return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        timeval wait{static_cast<time_t>(left), static_cast<suseconds_t>((left - static_cast<time_t>(left)) * 1e6)};
        select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &wait);
    }
    XNextEvent(display, &event);
    return true;
}

Window ShownWindowTitled(Display* display, const char* title)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, title) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

Window WaitForWindow(Display* display, const char* title, double deadline)
{
    for (;;) {
        const Window window = ShownWindowTitled(display, title);
        if (window != 0 || Now() >= deadline) return window;
        usleep(20'000);
    }
}

int Paint(Display* display, int x, int y, int width, int height, unsigned long rgb)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;  // the server's 24-bit TrueColor is 0xRRGGBB
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != Expose);
    XSync(display, False);
    // The caller goes on once the window is painted; the window lives on in the child.
    if (fork() != 0) _exit(0);
    for (;;) XNextEvent(display, &event);
}

void SendButton(Display* display, Window window, int type, int x, int y)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    // An empty mask sends the event to the client that made the window: Qt, which
    // selects no core button events when it reads the pointer through XInput2.
    XSendEvent(display, window, False, 0, &event);
}

int Capture(Display* display, const char* title, double deadline)
{
    const Window window = WaitForWindow(display, title, deadline);
    if (window == 0) return 2;
    XSelectInput(display, window, StructureNotifyMask);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    // The button fills the middle of the client area, which ends 16 pixels below it.
    const int x = attributes.width / 2;
    const int y = attributes.height - 48;
    SendButton(display, window, ButtonPress, x, y);
    SendButton(display, window, ButtonRelease, x, y);
    XFlush(display);
    bool hidden = false;
    XEvent event;
    while (NextEvent(display, event, deadline)) {
        if (event.type == UnmapNotify && event.xunmap.window == window) hidden = true;
        if (event.type == MapNotify && event.xmap.window == window && hidden) return 0;
    }
    return 3;
}

int Close(Display* display, const char* title, double deadline)
{
    const Window window = WaitForWindow(display, title, deadline);
    if (window == 0) return 2;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    int status = 1;
    if (mode == "paint" && argc == 7) {
        status = Paint(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       std::strtoul(argv[6], nullptr, 16));
    } else if ((mode == "find" || mode == "capture" || mode == "close") && argc == 4) {
        const double deadline = Now() + std::atof(argv[3]);
        if (mode == "find") status = WaitForWindow(display, argv[2], deadline) != 0 ? 0 : 2;
        if (mode == "capture") status = Capture(display, argv[2], deadline);
        if (mode == "close") status = Close(display, argv[2], deadline);
    } else {
        std::fprintf(stderr, "usage: %s paint X Y W H RRGGBB | find|capture|close TITLE SECONDS\n", argv[0]);
    }
    XCloseDisplay(display);
    return status;
}
