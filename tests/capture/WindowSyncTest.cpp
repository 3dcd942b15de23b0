#include "platform/linux/WindowSync.h"
#include "platform/linux/XDisplay.h"
#include "tests/capture/TestDesktop.h"
#include "tests/support/Process.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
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
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }

    ~SlowWindowManager()
    {
        stop_ = true;
        thread_.join();
        XCloseDisplay(display_);
    }

private:
    void Run()
    {
        while (!stop_) {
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
            XWindowChanges changes{request.x,     request.y,      request.width, request.height,
                                   request.border_width, request.above, request.detail};
            XConfigureWindow(display_, request.window, static_cast<unsigned>(request.value_mask), &changes);
            break;
        }
        case UnmapNotify: {
            const auto frame = frames_.find(event.xunmap.window);
            if (event.xunmap.send_event || frame == frames_.end()) break;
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
            frame = XCreateSimpleWindow(display_, DefaultRootWindow(display_), attributes.x, attributes.y,
                                        static_cast<unsigned>(attributes.width),
                                        static_cast<unsigned>(attributes.height) + kTitle, 0, 0, 0x808080);
            XSelectInput(display_, frame, SubstructureNotifyMask);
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

class WindowSyncTest : public ::testing::Test {
protected:
    void ShowWindow()
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(60, 80, 200, 100);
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
        sync.ExpectHidden(*window);
        window->hide();
        sync.WaitUntilHiddenWindowsAreOffScreen();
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

TEST_F(WindowSyncTest, WaitLastsUntilTheWindowManagerTookTheFrameDown)
{
    SlowWindowManager manager(150ms);
    ShowWindow();
    const WId frame = desktop.TopLevelAncestor(window->winId());
    ASSERT_NE(frame, window->winId()) << "the window manager did not frame the window";

    HideWindow();

    EXPECT_FALSE(desktop.IsShown(frame));
    window.reset();
}

}  // namespace
}  // namespace orvinta::test
