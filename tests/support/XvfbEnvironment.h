#pragma once

#include "tests/support/Xvfb.h"

namespace orvinta::test {

// The private X server and home folder of this test process (XvfbMain).
extern XTestEnvironment* environment;

}  // namespace orvinta::test
