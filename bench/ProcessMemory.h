#pragma once

#include <cstddef>

namespace orvinta::bench {

// This process's resident memory now (VmRSS) and at its peak (VmHWM), in bytes.
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();

}  // namespace orvinta::bench
