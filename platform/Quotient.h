#pragma once

#include <cstdint>

namespace orvinta {

// dividend / divisor in double precision, rounded to the nearest 32-bit signed
// integer, halves to the even one. Throws PlatformError on a zero divisor, on a
// NaN and on a quotient outside the 32-bit range.
std::int32_t QuotientToInteger32(double dividend, double divisor);

}  // namespace orvinta
