/*
 * Looks up a field of the process's own status text anew on each call and turns kilobytes into
 * bytes.
 */
#include "bench/ProcessMemory.h"

#include <fstream>
#include <string>

namespace orvinta::bench {

namespace {

std::size_t StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // std::stoul skips the blanks before the number and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1));
    return 0;
}

}  // namespace

std::size_t ResidentBytes()
{
    return StatusKilobytes("VmRSS") * 1024;
}

std::size_t PeakResidentBytes()
{
    return StatusKilobytes("VmHWM") * 1024;
}

}  // namespace orvinta::bench
