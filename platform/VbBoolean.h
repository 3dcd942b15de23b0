#pragma once

#include <cstdint>

namespace orvinta {

// A 16-bit Boolean: true is all bits set.
using VbBoolean = std::int16_t;
inline constexpr VbBoolean vbTrue = -1;
inline constexpr VbBoolean vbFalse = 0;

}  // namespace orvinta
