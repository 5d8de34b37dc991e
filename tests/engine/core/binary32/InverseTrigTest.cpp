/*
 * Pins CIasin, CIacos, CIatan2, CIexp and CIfmod to exact binary32 encodings, and for selected
 * inputs to the floating-point exceptions they raise. Tables fix known values and special cases;
 * randomized loops with fixed seeds then compare against the C library. For the arctangent family
 * and exp the reference is a long double result rounded once to float, with results near a
 * rounding midpoint skipped. For fmod the reference is the float function itself, since a
 * remainder is exact.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include "support/binary32/FloatEnvironment.h"
#include "support/binary32/LongDoubleOracle.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>

namespace inverse_trig_test {

// Results are compared as encodings because float equality treats +0 and -0 as equal and a NaN as
// unequal to itself.
std::uint32_t Bits(float value)
{
    return Binary32::Encoding(value);
}

float Value(std::uint32_t bits)
{
    return Binary32::FromEncoding(bits);
}

// The floats nearest pi and pi/2. They share a fraction and differ by one in the exponent field;
// setting bit 31 in the tables gives the negative.
constexpr std::uint32_t kPi = 0x40490FDBu;
constexpr std::uint32_t kHalfPi = 0x3FC90FDBu;

TEST(CIasinAcos, KnownValues)
{
    // The radical sqrt((1 + v)(1 - v)) is rounded to binary32 before the
    // arctangent, so these come from that radical, not from asin itself.
    const struct {
        std::uint32_t input;
        std::uint32_t asin;
        std::uint32_t acos;
    } cases[] = {
        {0x3F800000u, kHalfPi, 0x00000000u},              // 1
        {0xBF800000u, kHalfPi | 0x80000000u, kPi},        // -1
        {0x00000000u, 0x00000000u, kHalfPi},
        {0x80000000u, 0x80000000u, kHalfPi},
        {0x3F000000u, 0x3F060A92u, 0x3F860A92u},  // 0.5
        {0xBF000000u, 0xBF060A92u, 0x40060A92u},  // -0.5
        {0x3E800000u, 0x3E815F4Eu, 0x3FA8B807u},  // 0.25
        {0x3A83126Fu, 0x3A831270u, 0x3FC8EF16u},  // 0.001
        {0x3F7FBE77u, 0x3FC35650u, 0x3D37315Au},  // 0.999
        {0xBF7FBE77u, 0xBFC35650u, 0x40463315u},  // -0.999
        {0x3F3504F3u, 0x3F490FDAu, 0x3F490FDBu},  // sin(pi/4)
    };
    // For 0.5 the radical is sqrt(1.5 * 0.5) = 0.8660254, so asin is atan2(0.5, 0.8660254) =
    // 0.5235988 and acos is atan2(0.8660254, 0.5) = 1.0471976. The sin(pi/4) row shows the
    // rounding of the radical: its asin and acos differ in the last bit.
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(CIasin(Value(c.input))), c.asin) << std::hex << c.input;
        EXPECT_EQ(Bits(CIacos(Value(c.input))), c.acos) << std::hex << c.input;
    }
}

TEST(CIasinAcos, OutsideTheDomainGiveQuietNaN)
{
    // The first two are the nearest floats outside [-1, 1], so a domain check that is off by one
    // step fails here.
    for (const std::uint32_t bits : {0x3F800001u, 0xBF800001u, 0x7F800000u, 0xFF800000u, 0x7FC00000u}) {
        float asin = 0.0f;
        const int flags = binary32_test::FlagsRaisedBy([&] { asin = CIasin(Value(bits)); });
        EXPECT_TRUE(std::isnan(asin)) << std::hex << bits;
        // Bit 22, the top fraction bit, marks a NaN as quiet.
        EXPECT_NE(Bits(asin) & 0x00400000u, 0u);
        EXPECT_TRUE(std::isnan(CIacos(Value(bits)))) << std::hex << bits;
        // A NaN argument passes through quietly; a number outside is invalid.
        EXPECT_EQ(flags, bits == 0x7FC00000u ? 0 : FE_INVALID) << std::hex << bits;
    }
}

TEST(CIatan2, SignsAndAxes)
{
    const struct {
        std::uint32_t y;
        std::uint32_t x;
        std::uint32_t expected;
    } cases[] = {
        {0x00000000u, 0xBF800000u, kPi},                   // (0, -1)
        {0x80000000u, 0xBF800000u, kPi | 0x80000000u},     // (-0, -1)
        {0x80000000u, 0x3F800000u, 0x80000000u},           // (-0, 1)
        {0x00000000u, 0x3F800000u, 0x00000000u},
        {0x00000000u, 0x80000000u, kPi},                   // (0, -0)
        {0x3F800000u, 0x00000000u, kHalfPi},               // (1, 0)
        {0xBF800000u, 0x80000000u, kHalfPi | 0x80000000u}, // (-1, -0)
        {0x3F800000u, 0x3F800000u, 0x3F490FDBu},           // pi/4
        {0x3F800000u, 0xBF800000u, 0x4016CBE4u},           // 3pi/4
        {0xBF800000u, 0xBF800000u, 0xC016CBE4u},
        {0x7F800000u, 0x3F800000u, kHalfPi},               // (inf, 1)
        {0x3F800000u, 0xFF800000u, kPi},                   // (1, -inf)
    };
    // The sign of a zero decides the result: (0, -1) gives pi but (-0, -1) gives -pi, and (0, -0)
    // gives pi where (0, 1) gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(CIatan2(Value(c.y), Value(c.x))), c.expected) << std::hex << c.y << ", " << c.x;
    }
    EXPECT_TRUE(std::isnan(CIatan2(NAN, 1.0f)));
    EXPECT_TRUE(std::isnan(CIatan2(1.0f, NAN)));
}

TEST(CIatan2, AgreesWithLongDoubleAwayFromMidpoints)
{
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    for (int i = 0; i < 40000; ++i) {
        // Every third y is scaled down to within 0.1 of zero, which gives many angles close to 0
        // or to pi in magnitude.
        const float y = coordinate(random) * (i % 3 == 0 ? 1e-4f : 1.0f);
        const float x = coordinate(random);
        const long double exact = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
        // Close to halfway between two floats, a tiny error in either evaluation can tip the
        // rounding to the other neighbour, so a bit comparison would prove nothing there.
        if (!binary32_test::NearMidpoint(exact)) {
            ASSERT_EQ(Bits(CIatan2(y, x)), Bits(static_cast<float>(exact))) << std::hexfloat << y << ", " << x;
        }
    }
}

TEST(CIasinAcos, AgreeWithLongDoubleOnTheBinary32Radical)
{
    std::mt19937 random(9u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 40000; ++i) {
        const float v = unit(random);
        // The sum, the difference, the product and the root are each kept in float, since the
        // expected bits depend on those roundings. Widening any of them, or using 1 - v * v, would
        // give another radical for some v and make the references below wrong.
        const float product = (1.0f + v) * (1.0f - v);
        const float radical = std::sqrt(product);
        const long double asin = std::atan2(static_cast<long double>(v), static_cast<long double>(radical));
        const long double acos = std::atan2(static_cast<long double>(radical), static_cast<long double>(v));
        if (!binary32_test::NearMidpoint(asin)) {
            ASSERT_EQ(Bits(CIasin(v)), Bits(static_cast<float>(asin))) << std::hexfloat << v;
        }
        // Tested apart from asin, because one of the two results can lie near a midpoint while the
        // other does not.
        if (!binary32_test::NearMidpoint(acos)) {
            ASSERT_EQ(Bits(CIacos(v)), Bits(static_cast<float>(acos))) << std::hexfloat << v;
        }
    }
}

TEST(CIexp, KnownValuesAndLimits)
{
    const struct {
        std::uint32_t input;
        std::uint32_t expected;
        // The exact set of exceptions, not a minimum. e^-100 is about 26.5 units of 2^-149 and
        // rounds to 27 (0x1B), hence inexact and underflow; e^-105 is about 0.18 of a unit and
        // rounds to zero. Infinite arguments have exact results and raise nothing.
        int flags;
    } cases[] = {
        {0x00000000u, 0x3F800000u, 0},                           // e^0 is exact
        {0x80000000u, 0x3F800000u, 0},
        {0x3F800000u, 0x402DF854u, FE_INEXACT},                  // e
        {0xBF800000u, 0x3EBC5AB2u, FE_INEXACT},                  // 1/e
        {0x41200000u, 0x46AC14EEu, FE_INEXACT},                  // e^10
        {0xC2C80000u, 0x0000001Bu, FE_INEXACT | FE_UNDERFLOW},   // e^-100, subnormal
        {0x42B40000u, 0x7F800000u, FE_INEXACT | FE_OVERFLOW},    // e^90
        {0x4B000000u, 0x7F800000u, FE_INEXACT | FE_OVERFLOW},    // e^(2^23)
        {0xC2D20000u, 0x00000000u, FE_INEXACT | FE_UNDERFLOW},   // e^-105
        {0xCB000000u, 0x00000000u, FE_INEXACT | FE_UNDERFLOW},
        {0x7F800000u, 0x7F800000u, 0},
        {0xFF800000u, 0x00000000u, 0},
    };
    for (const auto& c : cases) {
        float result = 0.0f;
        const int flags = binary32_test::FlagsRaisedBy([&] { result = CIexp(Value(c.input)); });
        EXPECT_EQ(Bits(result), c.expected) << std::hex << c.input;
        EXPECT_EQ(flags, c.flags) << std::hex << c.input;
    }
    EXPECT_TRUE(std::isnan(CIexp(NAN)));
}

TEST(CIexp, AgreesWithLongDoubleAwayFromMidpoints)
{
    std::mt19937 random(13u);
    // These bounds keep the result finite and nonzero: e^88.7 is just under FLT_MAX, and e^-103 is
    // about 1.3 times the smallest subnormal.
    std::uniform_real_distribution<float> argument(-103.0f, 88.7f);
    for (int i = 0; i < 40000; ++i) {
        // Every fourth argument shrinks to roughly -0.103 to 0.089, where the result is close to
        // 1.
        const float x = argument(random) * (i % 4 == 0 ? 1e-3f : 1.0f);
        const long double exact = std::exp(static_cast<long double>(x));
        if (!binary32_test::NearMidpoint(exact)) {
            ASSERT_EQ(Bits(CIexp(x)), Bits(static_cast<float>(exact))) << std::hexfloat << x;
        }
    }
}

TEST(CIfmod, ExactRemainderWithTheSignOfX)
{
    const struct {
        std::uint32_t x;
        std::uint32_t y;
        std::uint32_t expected;
    } cases[] = {
        {0x40B00000u, 0x40000000u, 0x3FC00000u},  // 5.5 mod 2 = 1.5
        {0xC0B00000u, 0x40000000u, 0xBFC00000u},  // -5.5 mod 2 = -1.5
        {0x40B00000u, 0xC0000000u, 0x3FC00000u},  // sign of y ignored
        {0x40800000u, 0x40000000u, 0x00000000u},  // 4 mod 2 = +0
        {0xC0800000u, 0x40000000u, 0x80000000u},  // -4 mod 2 = -0
        {0x80000000u, 0x3F800000u, 0x80000000u},
        {0x3F800000u, 0x7F800000u, 0x3F800000u},  // y infinite: x
        {0x3F000000u, 0x3F800000u, 0x3F000000u},  // |x| < |y|: x
        {0x7F7FFFFFu, 0x40400000u, 0x00000000u},  // FLT_MAX mod 3
        {0x00000003u, 0x00000002u, 0x00000001u},  // subnormals
        {0x3F800000u, 0x00000003u, 0x00000002u},  // 2^149 = 2 (mod 3), in units of 2^-149
    };
    for (const auto& c : cases) {
        float result = 0.0f;
        const int flags = binary32_test::FlagsRaisedBy([&] { result = CIfmod(Value(c.x), Value(c.y)); });
        EXPECT_EQ(Bits(result), c.expected) << std::hex << c.x << " mod " << c.y;
        // The remainder is always representable, so not even inexact may be raised, subnormal
        // results included.
        EXPECT_EQ(flags, 0) << std::hex << c.x << " mod " << c.y;
    }
    // An infinite x or a zero y has no remainder; the last pair combines both.
    for (const auto& operands : {std::pair{INFINITY, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{-INFINITY, -0.0f}}) {
        float result = 0.0f;
        const int flags = binary32_test::FlagsRaisedBy([&] { result = CIfmod(operands.first, operands.second); });
        EXPECT_TRUE(std::isnan(result));
        EXPECT_EQ(flags, FE_INVALID);
    }
    EXPECT_TRUE(std::isnan(CIfmod(NAN, 1.0f)));
    EXPECT_TRUE(std::isnan(CIfmod(1.0f, NAN)));
}

// fmod is exact, so the C library's result is the reference bit for bit.
TEST(CIfmod, AgreesWithTheExactRemainder)
{
    std::mt19937 random(21u);
    for (int i = 0; i < 100000; ++i) {
        // The mask clears bit 23, the lowest exponent bit, so the exponent field can't be 255.
        // Sign, fraction and the other exponent bits stay random, which gives operands of widely
        // different size.
        const float x = Binary32::FromEncoding(random() & 0xFF7FFFFFu);  // finite
        const float y = Binary32::FromEncoding(random() & 0xFF7FFFFFu);
        // Skips both zeros: the remainder is then a NaN, whose bits the two functions need not
        // share.
        if (y == 0.0f) {
            continue;
        }
        ASSERT_EQ(Bits(CIfmod(x, y)), Bits(std::fmod(x, y))) << std::hexfloat << x << " mod " << y;
    }
}

}  // namespace inverse_trig_test
