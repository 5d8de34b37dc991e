/*
 * Checks three numeric helpers at the edges of their ranges: the power-of-two test, the clamped
 * arcsine and the wrap into a period. Float results are compared as bits, except NaN, so a result
 * off by one step or a zero of the wrong sign fails.
 */
#include "engine/core/func/GmFunc.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace gm_func_test {

std::uint32_t Bits(float value)
{
    return Binary32::Encoding(value);
}

TEST(GmFuncIsPowerOfTwo, AcceptsOneToTwoTo30)
{
    // Zero is refused, and so is 2^31, although it is a power of two.
    const struct {
        std::uint32_t value;
        int expected;
    } cases[] = {
        {0u, 0}, {1u, 1}, {2u, 1}, {3u, 0}, {64u, 1}, {96u, 0},
        {1u << 30, 1}, {(1u << 30) + 1u, 0}, {1u << 31, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GmFunc::IsPowerOfTwo(c.value), c.expected) << c.value;
    }
}

TEST(GmFuncAsinSafe, SaturatesJustInsideTheUnitInterval)
{
    // Floats just below 1 are 2^-24 apart, so 1e-6 is about 16.8 steps and the limit lands 17
    // steps below 1. The next float up already saturates to pi/2.
    const float limit = 1.0f - 1.0e-6f;  // 0x3F7FFFEF
    ASSERT_EQ(Bits(limit), 0x3F7FFFEFu);
    const float above = Binary32::FromEncoding(0x3F7FFFF0u);
    EXPECT_EQ(Bits(GmFunc::AsinSafe(above)), 0x3FC90FDBu);
    EXPECT_EQ(Bits(GmFunc::AsinSafe(-above)), 0xBFC90FDBu);
    EXPECT_EQ(Bits(GmFunc::AsinSafe(1.0f)), 0x3FC90FDBu);
    EXPECT_EQ(Bits(GmFunc::AsinSafe(5.0f)), 0x3FC90FDBu);
    EXPECT_EQ(Bits(GmFunc::AsinSafe(-INFINITY)), 0xBFC90FDBu);
    // At the limit itself the full arcsine runs.
    EXPECT_EQ(Bits(GmFunc::AsinSafe(limit)), Bits(CIasin(limit)));
    EXPECT_EQ(Bits(GmFunc::AsinSafe(-limit)), Bits(CIasin(-limit)));
    // Shows that the limit is not saturated, which the two comparisons with CIasin alone would
    // not.
    EXPECT_NE(Bits(GmFunc::AsinSafe(limit)), 0x3FC90FDBu);
    EXPECT_EQ(Bits(GmFunc::AsinSafe(0.5f)), 0x3F060A92u);
    EXPECT_TRUE(std::isnan(GmFunc::AsinSafe(NAN)));
}

TEST(GmFuncMod, WrapsIntoThePeriod)
{
    constexpr float kSpinPeriod = 1608.4954833984375f;  // 512 pi in binary32
    // Around 1608 floats are 2^-13 apart, so adding or taking 1 is exact and the wrapped results
    // can be compared bit for bit. For 5 in [2, 4): 5 - 2 = 3, the remainder by 2 is 1, and adding
    // 2 gives 3.
    const struct {
        float value;
        float minimum;
        float maximum;
        float expected;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f},         // strictly inside: unchanged
        {0.0f, 0.0f, 1.0f, 0.0f},         // on the lower bound
        {1.0f, 0.0f, 1.0f, 0.0f},         // on the upper bound wraps to the lower
        {2.75f, 0.0f, 1.0f, 0.75f},
        {-0.25f, 0.0f, 1.0f, 0.75f},      // negative remainder raised by a period
        {-3.25f, -1.0f, 1.0f, 0.75f},     // fmod(-2.25, 2) = -0.25 -> 1.75 -> 0.75
        {5.0f, 2.0f, 4.0f, 3.0f},
        {kSpinPeriod + 1.0f, 0.0f, kSpinPeriod, 1.0f},
        {-1.0f, 0.0f, kSpinPeriod, kSpinPeriod - 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(GmFunc::Mod(c.value, c.minimum, c.maximum)), Bits(c.expected))
            << c.value << " in [" << c.minimum << ", " << c.maximum << ")";
    }
    EXPECT_TRUE(std::isnan(GmFunc::Mod(NAN, 0.0f, 1.0f)));
}

}  // namespace gm_func_test
