/*
 * Checks the binary32 square root by bit pattern, so the sign of zero and the bits of a NaN count
 * as much as the value. Inputs pass as encodings through one helper, which is run under directed
 * rounding, inside a native scope and over a wide sample of patterns. The remaining tests follow
 * the scope's active flag through nesting, an exception and a second thread, because that flag
 * belongs to the calling thread.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include "support/binary32/FloatEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <thread>

namespace sqrt_test {

std::uint32_t SqrtBits(std::uint32_t input)
{
    return Binary32::Encoding(CIsqrt(Binary32::FromEncoding(input)));
}

TEST(CIsqrt, IsCorrectlyRoundedOnKnownValues)
{
    // In the subnormal row the root has exponent -75, stored as 127 - 75 = 52, which puts
    // 0x1A000000 above the fraction 0x3504F3 of sqrt 2.
    const struct {
        std::uint32_t input;
        std::uint32_t expected;
    } cases[] = {
        {0x40800000u, 0x40000000u},  // 4 -> 2
        {0x40000000u, 0x3FB504F3u},  // 2 -> sqrt 2
        {0x00000000u, 0x00000000u},
        {0x80000000u, 0x80000000u},  // -0 keeps its sign
        {0x00000001u, 0x1A3504F3u},  // 2^-149 -> sqrt 2 * 2^-75
        {0x7F800000u, 0x7F800000u},
        {0xBF800000u, 0xFFC00000u},  // negative -> default NaN
        {0xFF800000u, 0xFFC00000u},
        {0x7FC00000u, 0x7FC00000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqrtBits(c.input), c.expected) << std::hex << c.input;
    }
}

TEST(CIsqrt, IgnoresTheRoundingMode)
{
    // Both roots lie just above their nearest binary32 values, so a root that followed FE_UPWARD
    // would end in F4 and D8 instead of F3 and D7.
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        binary32_test::RoundingModeGuard guard(mode);
        EXPECT_EQ(SqrtBits(0x40000000u), 0x3FB504F3u) << mode;
        EXPECT_EQ(SqrtBits(0x40400000u), 0x3FDDB3D7u) << mode;  // sqrt 3
    }
}

TEST(CIsqrt, NativeScopeGivesTheReferenceBits)
{
    // The counter is 64 bits wide because a 32-bit one would wrap before it could exceed
    // 0xFFFFFFFF. The stride gives about 65,550 patterns, negative inputs and NaNs among them.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521u) {
        const auto input = static_cast<std::uint32_t>(bits);
        const std::uint32_t reference = SqrtBits(input);
        std::uint32_t native = 0;
        {
            // The scope must end before the next pass, or the next reference would be computed
            // inside it too.
            Binary32::NativeSqrtScope scope;
            native = SqrtBits(input);
        }
        ASSERT_EQ(native, reference) << std::hex << input;
    }
}

#if defined(__SSE2__)
TEST(CIsqrt, ReferenceMatchesTheProcessorOnNonNegativeInputs)
{
    // Stops short of 0x7F800000, so infinity and NaNs stay out of the comparison with the
    // processor.
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 4099u) {
        const float value = Binary32::FromEncoding(bits);
        ASSERT_EQ(Binary32::Encoding(CIsqrt(value)),
                  Binary32::Encoding(binary32_test::HardwareSqrt(value)))
            << std::hex << bits;
    }
}
#endif

TEST(NativeSqrtScope, NestsAndRestores)
{
    EXPECT_FALSE(Binary32::NativeSqrtScope::IsActive());
    {
        Binary32::NativeSqrtScope outer;
        EXPECT_TRUE(Binary32::NativeSqrtScope::IsActive());
        {
            Binary32::NativeSqrtScope inner;
            EXPECT_TRUE(Binary32::NativeSqrtScope::IsActive());
        }
        EXPECT_TRUE(Binary32::NativeSqrtScope::IsActive());
    }
    EXPECT_FALSE(Binary32::NativeSqrtScope::IsActive());
}

TEST(NativeSqrtScope, RestoresWhenUnwinding)
{
    try {
        Binary32::NativeSqrtScope scope;
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(Binary32::NativeSqrtScope::IsActive());
}

TEST(NativeSqrtScope, IsPerThread)
{
    Binary32::NativeSqrtScope scope;
    // Both flags start opposite to the expected result, so a thread body that did not run would
    // fail the test.
    bool seenByOtherThread = true;
    bool otherThreadScope = false;
    std::thread other([&] {
        seenByOtherThread = Binary32::NativeSqrtScope::IsActive();
        Binary32::NativeSqrtScope own;
        otherThreadScope = Binary32::NativeSqrtScope::IsActive();
    });
    other.join();
    EXPECT_FALSE(seenByOtherThread);
    EXPECT_TRUE(otherThreadScope);
    EXPECT_TRUE(Binary32::NativeSqrtScope::IsActive());
}

}  // namespace sqrt_test
