/*
 * Pins down how QuotientToInteger32 divides two doubles into a 32-bit integer: ties go to the even
 * neighbour, and a quotient with no such integer throws PlatformError. One table lists divisions
 * with their results, the other those that must fail.
 */
#include "platform/PlatformError.h"
#include "platform/Quotient.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvinta::test {
namespace {

struct Division {
    double dividend, divisor;
    std::int32_t quotient;
};

class QuotientRoundsTest : public ::testing::TestWithParam<Division> {};

TEST_P(QuotientRoundsTest, ToTheNearestHalvesToEven)
{
    EXPECT_EQ(QuotientToInteger32(GetParam().dividend, GetParam().divisor), GetParam().quotient);
}

// 2.5 gives 2 and 3.5 gives 4. The range applies after rounding: -2147483648.5 lies below the
// minimum but ties to the even -2147483648, which fits.
INSTANTIATE_TEST_SUITE_P(Divisions, QuotientRoundsTest,
                         ::testing::Values(Division{5, 2, 2}, Division{7, 2, 4}, Division{-5, 2, -2},
                                           Division{-7, 2, -4}, Division{10240, 15, 683}, Division{1366, 4, 342},
                                           Division{1050, 4, 262}, Division{2147483647, 1, 2147483647},
                                           Division{2147483646.5, 1, 2147483646},
                                           Division{-2147483648.5, 1, std::numeric_limits<std::int32_t>::min()}));

struct InvalidDivision {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    double dividend, divisor;
};

class QuotientFailsTest : public ::testing::TestWithParam<InvalidDivision> {};

TEST_P(QuotientFailsTest, WithPlatformError)
{
    EXPECT_THROW(QuotientToInteger32(GetParam().dividend, GetParam().divisor), PlatformError);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// 2147483647.5 ties to the even 2147483648, one above the maximum, whereas 2147483646.5 in the
// table above still rounds down into range. Negative zero compares equal to zero but divides to
// negative infinity.
INSTANTIATE_TEST_SUITE_P(
    Divisions, QuotientFailsTest,
    ::testing::Values(InvalidDivision{"ZeroDivisor", 1, 0}, InvalidDivision{"NegativeZeroDivisor", 1, -0.0},
                      InvalidDivision{"ZeroByZero", 0, 0}, InvalidDivision{"NaNDividend", kNaN, 1},
                      InvalidDivision{"NaNDivisor", 1, kNaN}, InvalidDivision{"Infinite", kInfinity, 1},
                      InvalidDivision{"HalfAboveTheMaximum", 2147483647.5, 1},
                      InvalidDivision{"BelowTheMinimum", -2147483649.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvinta::test
