/*
 * Checks that the wait for hidden windows lasts until they are really off the screen, even when a
 * window manager or compositor lags behind. Two helpers play those roles, each with its own X
 * connection and thread; they select root events before their constructors return and react to an
 * unmap after a set delay. Each test shows a Qt widget, hides it through the fixture and then asks
 * the server what is mapped or painted. A helper has to exist before the hide it is meant to slow
 * down.
 */
#include "platform/linux/WindowSync.h"
#include "platform/linux/XDisplay.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/Process.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <memory>
#include <stdexcept>
#include <thread>

namespace orvinta::test {
namespace {

using namespace std::chrono_literals;

// A reparenting window manager on a thread of its own that takes a frame down only
// some time after its client was unmapped, as a busy one does.
class SlowWindowManager {
public:
    explicit SlowWindowManager(std::chrono::milliseconds frameDelay)
        : display_(XOpenDisplay(nullptr)), frameDelay_(frameDelay)
    {
        if (display_ == nullptr) throw std::runtime_error("cannot open the test display");
        // With the redirect selected, the server turns other clients' map and configure requests
        // for root children into events for this connection. The sync below makes that hold before
        // the constructor returns, so a window shown next is sure to be framed.
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }

    ~SlowWindowManager()
    {
        stop_ = true;
        // The thread uses the connection until it ends, so the join has to come before the close.
        thread_.join();
        XCloseDisplay(display_);
    }

private:
    void Run()
    {
        while (!stop_) {
            // Xlib may already have read events into its own queue, where poll cannot see them, so
            // the queue is emptied before sleeping on the socket. The 10 ms limit lets the loop
            // notice stop_ on a quiet connection.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 10);
        }
    }

    void Handle(XEvent& event)
    {
        switch (event.type) {
        case MapRequest: Frame(event.xmaprequest.window); break;
        case ConfigureRequest: {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            // Grants the request as it stands; value_mask picks the fields that count.
            XWindowChanges changes{request.x,     request.y,      request.width, request.height,
                                   request.border_width, request.above, request.detail};
            XConfigureWindow(display_, request.window, static_cast<unsigned>(request.value_mask), &changes);
            break;
        }
        case UnmapNotify: {
            const auto frame = frames_.find(event.xunmap.window);
            // A client withdrawing a window may also send a synthetic UnmapNotify, which is
            // skipped so that one hide is not handled twice. Frames are not keys of the map, so
            // the unmap of a frame itself ends here too.
            if (event.xunmap.send_event || frame == frames_.end()) break;
            // Until this sleep is over the client is unmapped but its frame still mapped, the
            // state the wait has to outlast.
            std::this_thread::sleep_for(frameDelay_);
            XUnmapWindow(display_, frame->second);
            break;
        }
        default: break;
        }
        XFlush(display_);
    }

    void Frame(Window client)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, client, &attributes) == 0) return;
        Window& frame = frames_[client];
        if (frame == 0) {
            // The frame takes the client's position and width and adds the title height: a 200 by
            // 100 client gets a 200 by 120 frame and sits at (0, 20) in it.
            frame = XCreateSimpleWindow(display_, DefaultRootWindow(display_), attributes.x, attributes.y,
                                        static_cast<unsigned>(attributes.width),
                                        static_cast<unsigned>(attributes.height) + kTitle, 0, 0, 0x808080);
            // Once reparented, the client is no child of the root, so its unmap is reported
            // through the frame instead.
            XSelectInput(display_, frame, SubstructureNotifyMask);
            // If this connection closes first, the server hands the client back to the root
            // instead of destroying it along with the frame.
            XAddToSaveSet(display_, client);
            XReparentWindow(display_, client, frame, 0, kTitle);
        }
        XMapWindow(display_, client);
        XMapWindow(display_, frame);
    }

    static constexpr int kTitle = 20;
    Display* display_;
    std::chrono::milliseconds frameDelay_;
    std::map<Window, Window> frames_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Stands in for a compositing manager where the real ones cannot be made slow or
// restless: it redirects the windows off the screen, owns the compositors' selection
// and, some time after a top-level window is unmapped, paints a place on the root,
// once or over and over.
class DrawingCompositor {
public:
    DrawingCompositor(const QRect& place, std::chrono::milliseconds delay, bool restless)
        : display_(XOpenDisplay(nullptr)), place_(place), delay_(delay), restless_(restless)
    {
        if (display_ == nullptr) throw std::runtime_error("cannot open the test display");
        const Window root = DefaultRootWindow(display_);
        const Window owner = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
        const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
        XSetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False), owner, CurrentTime);
        // Manual redirection leaves putting window contents on the screen to this client, which
        // paints nothing but place_.
        XCompositeRedirectSubwindows(display_, root, CompositeRedirectManual);
        XSelectInput(display_, root, SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }

    ~DrawingCompositor()
    {
        stop_ = true;
        thread_.join();
        XCloseDisplay(display_);
    }

    static constexpr unsigned long kColour = 0x20e040;

private:
    void Run()
    {
        std::optional<std::chrono::steady_clock::time_point> paintAt;
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                // The first unmap sets the time; further ones do not push back a paint that is
                // still due.
                if (event.type == UnmapNotify && !paintAt) paintAt = std::chrono::steady_clock::now() + delay_;
            }
            if (paintAt && std::chrono::steady_clock::now() >= *paintAt) {
                Paint();
                // The next time counts from the one that was due, not from now. With a 20 ms delay
                // the restless case is due 20, 25, 30 ms after the unmap and so on until the
                // destructor; otherwise the next unmap starts a new delay.
                paintAt = restless_ ? std::optional(*paintAt + 5ms) : std::nullopt;
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 2);
        }
    }

    void Paint()
    {
        const Window root = DefaultRootWindow(display_);
        const GC gc = XCreateGC(display_, root, 0, nullptr);
        XSetForeground(display_, gc, kColour);
        XFillRectangle(display_, root, gc, place_.x(), place_.y(), static_cast<unsigned>(place_.width()),
                       static_cast<unsigned>(place_.height()));
        XFreeGC(display_, gc);
        XFlush(display_);
    }

    Display* display_;
    QRect place_;
    std::chrono::milliseconds delay_;
    bool restless_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

class WindowSyncTest : public ::testing::Test {
protected:
    void ShowWindow()
    {
        if (window == nullptr) {
            window = std::make_unique<QWidget>();
            window->setGeometry(60, 80, 200, 100);
        }
        window->show();
        ASSERT_TRUE(WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                SyncWithQt();
                return desktop.IsShown(desktop.TopLevelAncestor(window->winId())) &&
                       desktop.IsShown(window->winId());
            },
            5s));
    }

    void HideWindow()
    {
        // Announced before the hide, while the window is still on the screen; the wait follows the
        // hide.
        sync.ExpectHidden(*window);
        window->hide();
        sync.WaitUntilHiddenWindowsAreOffScreen();
    }

    unsigned long ScreenPixel(const QPoint& point)
    {
        XImage* grab = XGetImage(desktop.Connection(), DefaultRootWindow(desktop.Connection()), point.x(), point.y(), 1,
                                 1, AllPlanes, ZPixmap);
        // The image holds one pixel, so it is read at (0, 0) whatever the point. The mask leaves
        // the 24 colour bits that kColour has.
        const unsigned long pixel = XGetPixel(grab, 0, 0) & 0xffffff;
        XDestroyImage(grab);
        return pixel;
    }

    TestDesktop desktop;
    WindowSync sync;
    std::unique_ptr<QWidget> window;
};

TEST_F(WindowSyncTest, HiddenWindowIsUnmappedWhenTheWaitReturns)
{
    ShowWindow();

    HideWindow();

    EXPECT_FALSE(desktop.IsShown(window->winId()));
}

// Also when the window was hidden once before it had a frame: the frame learnt at that
// hide is not trusted after the window got another one.
TEST_F(WindowSyncTest, WaitLastsUntilTheWindowManagerTookTheFrameDown)
{
    for (const bool hiddenBeforeTheManager : {false, true}) {
        SCOPED_TRACE(hiddenBeforeTheManager ? "hidden before the window manager came" : "first hide");
        if (hiddenBeforeTheManager) {
            // No manager runs yet, so this hide happens with the window directly on the root. The
            // next show is then redirected and gives it a frame.
            ShowWindow();
            HideWindow();
            ASSERT_FALSE(desktop.IsShown(window->winId()));
        }
        SlowWindowManager manager(150ms);
        ShowWindow();
        // Read while the window is shown; the manager only unmaps the frame, so the id can still
        // be queried after the hide.
        const WId frame = desktop.TopLevelAncestor(window->winId());
        ASSERT_NE(frame, window->winId()) << "the window manager did not frame the window";

        HideWindow();

        EXPECT_FALSE(desktop.IsShown(frame));
        // Makes the next round start with a new window that has no frame.
        window.reset();
    }
}

// A redraw long after the unmap is waited for, and one that never ends does not keep
// the wait going.
TEST_F(WindowSyncTest, WaitLastsUntilACompositorRedrewThePlaceTheWindowLeft)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds delay;
        bool restless;
    };
    for (const Case& compositorCase : {Case{"late", 300ms, false}, Case{"restless", 20ms, true}}) {
        SCOPED_TRACE(compositorCase.name);
        ShowWindow();
        // Taken before the hide, as the compositor needs to know the place that will be left.
        const QRect place = window->frameGeometry();
        DrawingCompositor compositor(place, compositorCase.delay, compositorCase.restless);

        HideWindow();

        // The colour appears only once Paint has run, so a wait that ended at the unmap would find
        // another pixel here. Without frame margins the place is (60, 80) with 200 by 100, and its
        // centre (159, 129).
        EXPECT_EQ(ScreenPixel(place.center()), DrawingCompositor::kColour);
        window.reset();
    }
}

}  // namespace
}  // namespace orvinta::test
