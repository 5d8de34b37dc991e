#include "engine/core/binary32/DoubleAcos.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace double_acos_test {

using binary32_detail::DoubleAcos;

// The distance in representable doubles between two finite values of one sign.
std::uint64_t UlpDistance(double a, double b)
{
    const auto x = std::bit_cast<std::uint64_t>(a);
    const auto y = std::bit_cast<std::uint64_t>(b);
    return x > y ? x - y : y - x;
}

TEST(DoubleAcos, IsExactWhereTheResultIs)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DoubleAcos(1.0)), 0u);
    EXPECT_EQ(DoubleAcos(-1.0), 3.141592653589793);
    EXPECT_EQ(DoubleAcos(0.0), 1.5707963267948966);
    EXPECT_EQ(DoubleAcos(-0.0), 1.5707963267948966);
    EXPECT_EQ(DoubleAcos(1e-300), 1.5707963267948966);
    EXPECT_TRUE(std::isnan(DoubleAcos(1.0000000000000002)));
    EXPECT_TRUE(std::isnan(DoubleAcos(-2.0)));
    EXPECT_TRUE(std::isnan(DoubleAcos(INFINITY)));
    EXPECT_TRUE(std::isnan(DoubleAcos(NAN)));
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

}  // namespace double_acos_test
