#pragma once

#include <cstdint>

namespace orvinta {

using HWND = std::intptr_t;

inline constexpr std::uint8_t VK_SNAPSHOT = 0x2C;
inline constexpr std::uint32_t KEYEVENTF_KEYUP = 0x2;
inline constexpr HWND HWND_TOPMOST = -1;
inline constexpr std::uint32_t SWP_SHOWWINDOW = 0x40;
inline constexpr int CF_BITMAP = 2;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;

// The four system routines, declared once for the whole utility.
class Module1 {
public:
    virtual ~Module1() = default;

    // Synthesizes a key press or release; on the PrintScreen release the screen
    // lands on the clipboard before the call returns.
    virtual void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags,
                             std::uint32_t dwExtraInfo) = 0;
    // Nonzero while the key is down or when it was pressed since the previous call.
    virtual std::int16_t GetKeyState(std::int32_t nVirtKey) = 0;
    // Nonzero on success; the caller may ignore the result.
    virtual std::int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y,
                                      std::int32_t cx, std::int32_t cy, std::uint32_t wFlags) = 0;
    virtual void Sleep(std::uint32_t dwMilliseconds) = 0;
};

}  // namespace orvinta
