/*
 * Checks double-precision acos, asin, atan and atan2 against exact constants and against the C
 * library. Randomized loops draw arguments range by range and let the two results differ by at
 * most one representable double, as measured by UlpDistance. Arguments with a definite answer,
 * such as the ends of the domain, signed zeros, infinities and NaN, are checked apart from those
 * loops. The seeds are fixed, so a rerun draws the same arguments.
 */
#include "engine/core/binary32/DoubleInverseTrig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace double_inverse_trig_test {

using binary32_detail::DoubleAcos;
using binary32_detail::DoubleAsin;
using binary32_detail::DoubleAtan;
using binary32_detail::DoubleAtan2;

// The distance in representable doubles between two finite values of one sign.
std::uint64_t UlpDistance(double a, double b)
{
    // Encodings of one sign, read as integers, are ordered by magnitude, so their difference
    // counts steps: 1.0 and 1.0000000000000002 are 1 apart. Zeros of opposite sign come out 2^63
    // apart, so a lost sign on a zero fails the one-ulp limit.
    const auto x = std::bit_cast<std::uint64_t>(a);
    const auto y = std::bit_cast<std::uint64_t>(b);
    return x > y ? x - y : y - x;
}

TEST(DoubleAcos, IsExactWhereTheResultIs)
{
    // Compared as bits because 0.0 == -0.0 holds for doubles, and the result must be +0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DoubleAcos(1.0)), 0u);
    EXPECT_EQ(DoubleAcos(-1.0), 3.141592653589793);
    EXPECT_EQ(DoubleAcos(0.0), 1.5707963267948966);
    EXPECT_EQ(DoubleAcos(-0.0), 1.5707963267948966);
    EXPECT_EQ(DoubleAcos(1e-300), 1.5707963267948966);
    EXPECT_TRUE(std::isnan(DoubleAcos(1.0000000000000002)));
    EXPECT_TRUE(std::isnan(DoubleAcos(-2.0)));
    EXPECT_TRUE(std::isnan(DoubleAcos(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(DoubleAcos(std::numeric_limits<double>::quiet_NaN())));
}

// Within one ulp of the C library's over each branch's range: the pose
// target's rotation error moves by no more than that.
TEST(DoubleAcos, StaysWithinAnUlpOfTheCLibrary)
{
    std::mt19937_64 random(59);
    const double ranges[][2] = {{-1.0, -0.5}, {-0.5, 0.5}, {0.5, 1.0}, {0.999999, 1.0}, {-1e-8, 1e-8}};
    for (const auto& range : ranges) {
        std::uniform_real_distribution<double> uniform(range[0], range[1]);
        for (int i = 0; i < 200000; ++i) {
            const double x = uniform(random);
            ASSERT_LE(UlpDistance(DoubleAcos(x), std::acos(x)), 1u) << x;
        }
    }
}

TEST(DoubleAsin, StaysWithinAnUlpOfTheCLibrary)
{
    std::mt19937_64 random(60);
    // In the last range asin(x) rounds to x itself: at 1e-8 the next term, x^3/6, is about
    // 1.7e-25, while neighbouring doubles lie about 1.7e-24 apart.
    const double ranges[][2] = {{-1.0, -0.975}, {-0.975, -0.5}, {-0.5, 0.5}, {0.5, 0.975}, {0.975, 1.0}, {-1e-8, 1e-8}};
    for (const auto& range : ranges) {
        std::uniform_real_distribution<double> uniform(range[0], range[1]);
        for (int i = 0; i < 200000; ++i) {
            const double x = uniform(random);
            ASSERT_LE(UlpDistance(DoubleAsin(x), std::asin(x)), 1u) << x;
        }
    }
    EXPECT_EQ(DoubleAsin(1.0), 1.5707963267948966);
    EXPECT_EQ(DoubleAsin(-1.0), -1.5707963267948966);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DoubleAsin(-0.0)), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_TRUE(std::isnan(DoubleAsin(1.5)));
    EXPECT_TRUE(std::isnan(DoubleAsin(std::numeric_limits<double>::quiet_NaN())));
}

// Over each reduction interval, and angles of every quadrant with the
// special values of either argument.
TEST(DoubleAtan, StaysWithinAnUlpOfTheCLibrary)
{
    std::mt19937_64 random(61);
    const double ranges[][2] = {{0.0, 0.4375}, {0.4375, 0.6875}, {0.6875, 1.1875}, {1.1875, 2.4375},
                                {2.4375, 1e6},  {1e6, 1e30},     {-3.0, 3.0}};
    for (const auto& range : ranges) {
        std::uniform_real_distribution<double> uniform(range[0], range[1]);
        for (int i = 0; i < 200000; ++i) {
            const double x = uniform(random);
            ASSERT_LE(UlpDistance(DoubleAtan(x), std::atan(x)), 1u) << x;
        }
    }
    std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
    for (int i = 0; i < 400000; ++i) {
        const double y = coordinate(random);
        // Every 50th pair has x = 1, where the angle is simply atan(y); the other pairs take both
        // signs on both axes and so reach all four quadrants.
        const double x = i % 50 == 0 ? 1.0 : coordinate(random);
        ASSERT_LE(UlpDistance(DoubleAtan2(y, x), std::atan2(y, x)), 1u) << y << " " << x;
    }
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 1e-300, -1e300, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double y : specials) {
        for (const double x : specials) {
            // No ulp of slack here, and bits rather than values, so that atan2(-0, 1) = -0 is told
            // from +0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(DoubleAtan2(y, x)), std::bit_cast<std::uint64_t>(std::atan2(y, x)))
                << y << " " << x;
        }
    }
    EXPECT_TRUE(std::isnan(DoubleAtan2(std::numeric_limits<double>::quiet_NaN(), 1.0)));
    EXPECT_TRUE(std::isnan(DoubleAtan2(0.0, std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace double_inverse_trig_test
