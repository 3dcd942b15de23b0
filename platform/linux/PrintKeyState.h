#pragma once

#include <cstdint>

namespace orvinta {

// The state of the Print key anywhere on the X display.
class PrintKeyState {
public:
    // Nonzero while the key is down, or when it was pressed since the previous call.
    std::int16_t Read();
};

}  // namespace orvinta
