#pragma once

#include "platform/Module1.h"
#include "platform/linux/PrintKeyState.h"
#include "platform/linux/WholeScreenPicture.h"

namespace orvinta {

class ClipboardOwner;

// The system routines on X11. PrintScreen has no system handling here, so the
// synthesized release grabs the screen onto the clipboard itself.
class LinuxModule1 : public Module1 {
public:
    explicit LinuxModule1(ClipboardOwner& clipboard) : clipboard_(clipboard) {}

    void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uint32_t dwExtraInfo) override;
    std::int16_t GetKeyState(std::int32_t nVirtKey) override;
    std::int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y, std::int32_t cx,
                              std::int32_t cy, std::uint32_t wFlags) override;
    void Sleep(std::uint32_t dwMilliseconds) override;

private:
    ClipboardOwner& clipboard_;
    PrintKeyState printKey_;
    WholeScreenPicture screen_;
    bool printDown_ = false;
};

}  // namespace orvinta
