#pragma once

#include <string>

namespace orvinta::bench {

// Makes the root window's background a noisy pattern, so that pictures of the
// screen are not uniform; the server redraws it wherever a window goes away, and
// keeps it after this call's connection has closed.
void PaintNoisyBackground(const std::string& display);

}  // namespace orvinta::bench
