#pragma once

#include "platform/Module1.h"

namespace orvinta {

// Moves a top-level window's outer frame to x, y with the outer size cx by cy,
// joins the always-on-top layer and shows it. Nonzero on success.
std::int32_t PlaceWindowTopmost(HWND window, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy);

}  // namespace orvinta
