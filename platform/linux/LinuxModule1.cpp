/*
 * Carries out a few Win32-style calls on X11, ignoring keys and window flags it does not handle. A
 * PrintScreen press is only remembered; the grab waits for its release.
 */
#include "platform/linux/LinuxModule1.h"

#include "platform/Attempt.h"
#include "platform/linux/ClipboardOwner.h"
#include "platform/linux/WindowPlacement.h"

#include <chrono>
#include <thread>

namespace orvinta {

void LinuxModule1::keybd_event(std::uint8_t bVk, std::uint8_t, std::uint32_t dwFlags, std::uint32_t)
{
    if (bVk != VK_SNAPSHOT) return;
    const bool release = (dwFlags & KEYEVENTF_KEYUP) != 0;
    if (!release) {
        printDown_ = true;
        return;
    }
    if (!printDown_) return;
    // Cleared before the grab, so a repeated release does nothing until another press arrives.
    printDown_ = false;
    // keybd_event reports nothing: a failed grab just leaves the clipboard as it was.
    Attempt([&] { clipboard_.Offer(screen_.GrabWholeScreen()); });
}

std::int16_t LinuxModule1::GetKeyState(std::int32_t nVirtKey)
{
    return nVirtKey == VK_SNAPSHOT ? printKey_.Read() : 0;
}

std::int32_t LinuxModule1::SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y,
                                        std::int32_t cx, std::int32_t cy, std::uint32_t wFlags)
{
    // Zero is how SetWindowPos reports failure.
    if (hWndInsertAfter != HWND_TOPMOST || wFlags != SWP_SHOWWINDOW) return 0;
    return PlaceWindowTopmost(hWnd, X, Y, cx, cy);
}

void LinuxModule1::Sleep(std::uint32_t dwMilliseconds)
{
    // Blocks the calling thread, so an event loop running on it handles nothing meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

}  // namespace orvinta
