/*
 * Checks CIsin, CIcos and CIsinQuarterPi bit for bit. A table of correctly rounded values covers
 * multiples of pi/4, ordinary angles and magnitudes up to FLT_MAX, and separate tests cover signed
 * zeros, infinities, NaNs and the exceptions raised. A randomized test then compares small and
 * huge angles with long double results, leaving out those near a rounding midpoint. Angles are
 * built from encodings, so no decimal conversion stands between the test and its input.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include "support/binary32/FloatEnvironment.h"
#include "support/binary32/LongDoubleOracle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>

namespace sin_cos_test {

struct SinCosCase {
    // Printed when a row fails; it takes no part in the check.
    const char* name;
    std::uint32_t angle;
    std::uint32_t sine;
    std::uint32_t cosine;
};

// Correctly rounded values from a 600-bit evaluation; none lies near a
// rounding midpoint.
const SinCosCase kSinCosCases[] = {
        {"pi/4", 0x3F490FDBu, 0x3F3504F3u, 0x3F3504F3u},
        {"-pi/4", 0xBF490FDBu, 0xBF3504F3u, 0x3F3504F3u},
        {"pi/2", 0x3FC90FDBu, 0x3F800000u, 0xB33BBD2Eu},
        {"-pi/2", 0xBFC90FDBu, 0xBF800000u, 0xB33BBD2Eu},
        {"pi", 0x40490FDBu, 0xB3BBBD2Eu, 0xBF800000u},
        {"-pi", 0xC0490FDBu, 0x33BBBD2Eu, 0xBF800000u},
        {"3pi/2", 0x4096CBE4u, 0xBF800000u, 0x324CDE2Eu},
        {"-3pi/2", 0xC096CBE4u, 0x3F800000u, 0x324CDE2Eu},
        {"2pi", 0x40C90FDBu, 0x343BBD2Eu, 0x3F800000u},
        {"-2pi", 0xC0C90FDBu, 0xB43BBD2Eu, 0x3F800000u},
        {"0.5", 0x3F000000u, 0x3EF57744u, 0x3F60A940u},
        {"1.0", 0x3F800000u, 0x3F576AA4u, 0x3F0A5140u},
        {"2.0", 0x40000000u, 0x3F68C7B7u, 0xBED51133u},
        {"3.0", 0x40400000u, 0x3E1081C3u, 0xBF7D7026u},
        {"100.0", 0x42C80000u, 0xBF01A12Eu, 0x3F5CC0EEu},
        {"1000.0", 0x447A0000u, 0x3F53AE61u, 0x3F0FF813u},
        {"12345.678", 0x4640E6B6u, 0xBF344B08u, 0x3F35BE20u},
        {"1e-20", 0x1E3CE508u, 0x1E3CE508u, 0x3F800000u},
        {"100000.0", 0x47C35000u, 0x3D126D55u, 0xBF7FD61Cu},
        {"1e6", 0x49742400u, 0xBEB33259u, 0x3F6FCEFDu},
        {"-1e6", 0xC9742400u, 0x3EB33259u, 0x3F6FCEFDu},
        {"just above 1e6", 0x49742401u, 0xBE94E3E7u, 0x3F74EFC3u},
        {"-just above 1e6", 0xC9742401u, 0x3E94E3E7u, 0x3F74EFC3u},
        {"just below 1e6", 0x497423FFu, 0xBED0CDA8u, 0x3F69BE7Bu},
        {"10000000.0", 0x4B189680u, 0x3ED7520Au, 0xBF6842DFu},
        {"10000000000.0", 0x501502F9u, 0xBEF99A64u, 0x3F5F84C5u},
        {"1e+20", 0x60AD78ECu, 0x3F281569u, 0x3F411723u},
        {"1e+30", 0x7149F2CAu, 0xBF4A89B0u, 0xBF1C9222u},
        {"1.2676506002282294e+30", 0x71800000u, 0xBF5F476Du, 0x3EFA75A0u},
        {"1.7014118346046923e+38", 0x7F000000u, 0x3F1F9631u, 0x3F482B8Fu},
        {"FLT_MAX", 0x7F7FFFFFu, 0xBF0599B3u, 0x3F5A5F96u},
        {"-FLT_MAX", 0xFF7FFFFFu, 0x3F0599B3u, 0x3F5A5F96u},
        {"smallest subnormal", 0x00000001u, 0x00000001u, 0x3F800000u},
        {"(2k+1)pi/4 k=1", 0x4016CBE4u, 0x3F3504F3u, 0xBF3504F3u},
        {"(2k+1)pi/4 k=3", 0x40AFEDDFu, 0xBF3504F5u, 0x3F3504F1u},
        {"(2k+1)pi/4 k=101", 0x431F6F92u, 0x3F350536u, 0xBF3504B0u},
        {"(2k+1)pi/4 k=636619", 0x497423F9u, 0xBF36C2B6u, 0x3F3342DCu},
        {"k*pi/2 k=7", 0x412FEDDFu, 0xBF800000u, 0xB49BBA77u},
        {"k*pi/2 k=1000", 0x44C4597Cu, 0x387B56BFu, 0x3F800000u},
        {"k*pi/2 k=636620", 0x49742406u, 0x3C8ED3BDu, 0x3F7FF60Au},
};

TEST(CIsinCos, MatchesTheCorrectlyRoundedTable)
{
    // The angle is a float near the named value, not the value itself. Float pi exceeds pi by
    // about 8.74e-8, so the "pi" row expects a sine of -8.74e-8 (0xB3BBBD2E), not zero. A
    // reduction with too few digits of pi would lose exactly these small results.
    for (const SinCosCase& c : kSinCosCases) {
        const float angle = Binary32::FromEncoding(c.angle);
        EXPECT_EQ(Binary32::Encoding(CIsin(angle)), c.sine) << c.name;
        EXPECT_EQ(Binary32::Encoding(CIcos(angle)), c.cosine) << c.name;
    }
}

TEST(CIsinCos, SignedZeros)
{
    // Sine is odd and keeps the sign of a zero, while cosine gives 1 for both. Float equality
    // could not tell the two zeros apart.
    EXPECT_EQ(Binary32::Encoding(CIsin(0.0f)), 0x00000000u);
    EXPECT_EQ(Binary32::Encoding(CIsin(-0.0f)), 0x80000000u);
    EXPECT_EQ(Binary32::Encoding(CIcos(0.0f)), 0x3F800000u);
    EXPECT_EQ(Binary32::Encoding(CIcos(-0.0f)), 0x3F800000u);
}

TEST(CIsinCos, NonFiniteAnglesGiveQuietNaN)
{
    for (const std::uint32_t bits : {0x7F800000u, 0xFF800000u}) {
        float sine = 0.0f;
        // The result leaves through a captured variable because FlagsRaisedBy returns the
        // exceptions, not the sine.
        const int flags = binary32_test::FlagsRaisedBy([&] { sine = CIsin(Binary32::FromEncoding(bits)); });
        EXPECT_TRUE(std::isnan(sine));
        EXPECT_NE(Binary32::Encoding(sine) & 0x00400000u, 0u) << "quiet";
        EXPECT_EQ(flags, FE_INVALID);
        EXPECT_TRUE(std::isnan(CIcos(Binary32::FromEncoding(bits))));
    }
    for (const std::uint32_t bits : {0x7FC00000u, 0xFFC00000u, 0x7F800001u}) {
        const float angle = Binary32::FromEncoding(bits);
        // A NaN must come back quiet with its sign kept: the signalling 0x7F800001 becomes
        // 0x7FC00001. The mask 0xFFC00000 compares the sign, the exponent and the quiet bit, and
        // leaves the rest of the payload open.
        const std::uint32_t quiet = bits | 0x00400000u;
        EXPECT_EQ(Binary32::Encoding(CIsin(angle)) & 0xFFC00000u, quiet & 0xFFC00000u) << std::hex << bits;
        EXPECT_EQ(Binary32::Encoding(CIcos(angle)) & 0xFFC00000u, quiet & 0xFFC00000u) << std::hex << bits;
    }
}

TEST(CIsinQuarterPi, IsTheSineOfQuarterPiWithItsFlag)
{
    const float quarterPi = Binary32::FromEncoding(0x3F490FDBu);
    float full = 0.0f;
    float shortcut = 0.0f;
    const int fullFlags = binary32_test::FlagsRaisedBy([&] { full = CIsin(quarterPi); });
    const int shortcutFlags = binary32_test::FlagsRaisedBy([&] { shortcut = CIsinQuarterPi(); });
    EXPECT_EQ(Binary32::Encoding(shortcut), 0x3F3504F3u);
    EXPECT_EQ(Binary32::Encoding(full), 0x3F3504F3u);
    // The value alone is not enough: returning 0x3F3504F3 without raising inexact would fail here,
    // since the full sine of this angle raises it.
    EXPECT_EQ(shortcutFlags, FE_INEXACT);
    EXPECT_EQ(shortcutFlags, fullFlags);
}

// Draws an angle of random sign and fraction whose exponent is uniform over the inclusive range,
// so every power of two is equally likely. The exponents must stay within -126 to 127: a field of
// 0 would give a zero or subnormal, and one of 255 an infinity or NaN.
float RandomAngle(std::mt19937& random, int minExponent, int maxExponent)
{
    std::uniform_int_distribution<int> exponent(minExponent + 127, maxExponent + 127);
    // The mask keeps the sign and the 23 fraction bits and clears the exponent field for the drawn
    // one. An exponent of 19 is stored as 146 and gives a magnitude from 2^19 up to, but not
    // including, 2^20.
    const std::uint32_t bits = (random() & 0x807FFFFFu) | (static_cast<std::uint32_t>(exponent(random)) << 23);
    return Binary32::FromEncoding(bits);
}

// Away from midpoints the double evaluation rounds like the exact value:
// check both reductions against the C library's long double functions.
TEST(CIsinCos, AgreeWithLongDoubleAwayFromMidpoints)
{
    std::mt19937 random(77u);
    for (int i = 0; i < 60000; ++i) {
        // Even steps draw magnitudes from 2^-30 to below 2^20, odd steps from 2^20 up to FLT_MAX,
        // so each group gets 30000 angles.
        const float angle = i % 2 == 0 ? RandomAngle(random, -30, 19) : RandomAngle(random, 20, 127);
        // Widening is exact, so the reference is computed for the very same angle, and the long
        // double overloads are chosen below.
        const long double x = static_cast<long double>(angle);
        const long double sine = std::sin(x);
        const long double cosine = std::cos(x);
        // Sine and cosine are skipped separately, so an angle with one result near a midpoint
        // still tests the other.
        if (!binary32_test::NearMidpoint(sine)) {
            ASSERT_EQ(Binary32::Encoding(CIsin(angle)), Binary32::Encoding(static_cast<float>(sine)))
                << std::hexfloat << angle;
        }
        if (!binary32_test::NearMidpoint(cosine)) {
            ASSERT_EQ(Binary32::Encoding(CIcos(angle)), Binary32::Encoding(static_cast<float>(cosine)))
                << std::hexfloat << angle;
        }
    }
}

}  // namespace sin_cos_test
