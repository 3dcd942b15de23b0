#include "platform/Quotient.h"

#include "platform/PlatformError.h"

#include <cmath>
#include <limits>

namespace orvinta {

std::int32_t QuotientToInteger32(double dividend, double divisor)
{
    if (divisor == 0.0) throw PlatformError("division by zero");
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const double rounded = std::nearbyint(dividend / divisor);
    if (std::isnan(rounded)) throw PlatformError("invalid division");
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        throw PlatformError("quotient out of range");
    return static_cast<std::int32_t>(rounded);
}

}  // namespace orvinta
