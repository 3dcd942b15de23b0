#include "platform/linux/WindowSync.h"

#include "platform/Attempt.h"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace orvinta {

namespace {

using namespace std::chrono_literals;

// Bounds the wait for the unmaps and for a compositor's redraw together.
constexpr auto kTimeout = 1s;
constexpr auto kUnmapPoll = 2ms;

// A window that no longer exists is not mapped.
bool IsMapped(Display* display, Window window)
{
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
}

}  // namespace

void WindowSync::ExpectHidden(QWidget& window)
{
    HiddenWindow hidden{&window, window.winId(), window.winId()};
    Attempt([&] {
        SyncWithQt();
        hidden.frame = TopLevelAncestor(display_.Get(), hidden.window);
    });
    hidden_.append(hidden);
    // Without a compositor the unmap takes the window off the screen at once.
    Attempt([&] {
        if (redraw_ == nullptr && CompositorRuns()) redraw_ = std::make_unique<RedrawWatch>(display_.Get());
        if (redraw_ != nullptr) redraw_->Follow(hidden.frame);
    });
}

void WindowSync::WaitUntilHiddenWindowsAreOffScreen()
{
    if (hidden_.isEmpty()) return;
    const QList<HiddenWindow> hidden = std::exchange(hidden_, {});
    const std::unique_ptr<RedrawWatch> redraw = std::move(redraw_);
    Attempt([&] {
        SyncWithQt();
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        auto anyOnScreen = [&] {
            for (const HiddenWindow& window : hidden)
                if (OnScreen(window)) return true;
            return false;
        };
        while (anyOnScreen() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kUnmapPoll);
        if (redraw == nullptr) return;
        for (const HiddenWindow& window : hidden)
            if (window.widget != nullptr && window.widget->isVisible()) redraw->Forget(window.frame);
        redraw->WaitUntilRedrawn(deadline);
    });
}

// A window shown again since it was hidden is not waited for.
bool WindowSync::OnScreen(const HiddenWindow& hidden)
{
    if (hidden.widget != nullptr && hidden.widget->isVisible()) return false;
    Display* display = display_.Get();
    return IsMapped(display, hidden.window) || (hidden.frame != hidden.window && IsMapped(display, hidden.frame));
}

bool WindowSync::CompositorRuns()
{
    Display* display = display_.Get();
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return XGetSelectionOwner(display, atom) != 0;
}

}  // namespace orvinta
