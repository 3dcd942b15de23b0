#pragma once

#include "bench/Results.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace orvinta::bench {

struct ScreenResults {
    std::string size;  // "WxH"
    int runs;
    bool complete;     // the measuring process ran to its end
    Results results;
};

// One table of medians, a column per screen size.
void PrintReport(std::ostream& out, const std::vector<ScreenResults>& screens);

}  // namespace orvinta::bench
