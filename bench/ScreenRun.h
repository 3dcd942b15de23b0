#pragma once

namespace orvinta::bench {

inline constexpr int kMemoryCaptures = 1000;  // by default

// The measuring process of one screen size: starts a private Xvfb of the size that
// ORVINTA_TEST_SCREEN gives, runs the captures and the floor, and prints the
// samples on standard output (Results). Returns the exit status.
int MeasureScreen(int runs, int captures);

}  // namespace orvinta::bench
