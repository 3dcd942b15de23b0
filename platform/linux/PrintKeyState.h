#pragma once

#include <cstdint>
#include <memory>

namespace orvinta {

// The state of the Print key anywhere on the X display, read from XInput2 raw key
// events on a connection of its own: no grab, no hot key, whichever window has the
// focus. Without a display, XInput2 or a Print keycode it always reads zero.
class PrintKeyState {
public:
    PrintKeyState();
    ~PrintKeyState();
    PrintKeyState(const PrintKeyState&) = delete;
    PrintKeyState& operator=(const PrintKeyState&) = delete;

    // Nonzero while the key is down, or when it was pressed since the previous call.
    std::int16_t Read();

private:
    class RawKeyboard;
    std::unique_ptr<RawKeyboard> keyboard_;
};

}  // namespace orvinta
