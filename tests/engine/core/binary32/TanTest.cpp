/*
 * Checks the binary32 tangent against correctly rounded results, bit for bit. A fixed table covers
 * chosen angles, and two sweeps compare with the long double tangent, skipping results for which
 * NearMidpoint holds. The field-of-view tests first build the half angle in binary32, so the
 * tangent gets an angle that has already been rounded. Zeros, infinities and a signalling NaN are
 * checked apart, with the exception flags raised for infinities.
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

namespace tan_test {

// The half angle that a vertical field of view of fovY degrees gives the
// frustum: fovY times the engine's degree factor, halved, in binary32.
float HalfAngleOfFieldOfView(float fovY)
{
    // Halving is exact for these angles, so the product with the factor is the step that rounds.
    const float degreesToRadians = Binary32::FromEncoding(0x3C8EFA35u);
    return fovY * degreesToRadians * 0.5f;
}

// The angle and the tangent are binary32 encodings; the name labels a failure.
struct TanCase {
    const char* name;
    std::uint32_t angle;
    std::uint32_t tangent;
};

// Correctly rounded values from a 600-bit evaluation.
const TanCase kTanCases[] = {
    {"half of 60 degrees", 0x3F060A92u, 0x3F13CD3Au},
    {"half of 1 degree", 0x3C0EFA35u, 0x3C0EFB23u},
    {"half of 30 degrees", 0x3E860A92u, 0x3E8930A3u},
    {"half of 45 degrees", 0x3EC90FDBu, 0x3ED413CDu},
    {"half of 75 degrees", 0x3F278D36u, 0x3F446F8Au},
    {"half of 90 degrees", 0x3F490FDBu, 0x3F800000u},
    {"half of 120 degrees", 0x3F860A92u, 0x3FDDB3D8u},
    {"half of 150 degrees", 0x3FA78D36u, 0x406ED9EAu},
    {"half of 179 degrees", 0x3FC7F1E6u, 0x42E52D37u},
    {"-pi/4", 0xBF490FDBu, 0xBF800000u},
    {"just below pi/2", 0x3FC90FDAu, 0x4B4A1BDAu},
    {"just above pi/2", 0x3FC90FDBu, 0xCBAE8A4Au},
    {"1", 0x3F800000u, 0x3FC75923u},
    {"2", 0x40000000u, 0xC00BD7B1u},
    {"pi", 0x40490FDBu, 0x33BBBD2Eu},
    {"3pi/4", 0x4016CBE4u, 0xBF800000u},
    {"1000", 0x447A0000u, 0x3FBC3395u},
    {"0.001", 0x3A83126Fu, 0x3A831272u},
    {"1e-20", 0x1E3CE508u, 0x1E3CE508u},
};

TEST(CItan, MatchesTheCorrectlyRoundedTable)
{
    // The two entries around pi/2 are neighbouring floats, yet the tangent jumps from about 1.3e7
    // to about -2.3e7. The pi entry gives about 8.7e-8, which is how far the binary32 value lies
    // above pi.
    for (const TanCase& c : kTanCases) {
        EXPECT_EQ(Binary32::Encoding(CItan(Binary32::FromEncoding(c.angle))), c.tangent) << c.name;
    }
}

TEST(CItan, SixtyDegreeLensSlopeIsCorrectlyRounded)
{
    // Pins the angle first, so a failure on the next line alone points at the tangent.
    EXPECT_EQ(Binary32::Encoding(HalfAngleOfFieldOfView(60.0f)), 0x3F060A92u);
    EXPECT_EQ(Binary32::Encoding(CItan(HalfAngleOfFieldOfView(60.0f))), 0x3F13CD3Au);
}

TEST(CItan, ZerosKeepTheirSignAndNonFiniteAnglesGiveQuietNaN)
{
    EXPECT_EQ(Binary32::Encoding(CItan(0.0f)), 0x00000000u);
    EXPECT_EQ(Binary32::Encoding(CItan(-0.0f)), 0x80000000u);
    for (const std::uint32_t bits : {0x7F800000u, 0xFF800000u}) {
        float tangent = 0.0f;
        const int flags = binary32_test::FlagsRaisedBy([&] { tangent = CItan(Binary32::FromEncoding(bits)); });
        EXPECT_TRUE(std::isnan(tangent));
        // Equality, not a mask test: any further flag, such as inexact, fails too.
        EXPECT_EQ(flags, FE_INVALID);
    }
    // The mask keeps the sign, the exponent and the quiet bit, so the payload may be anything but
    // the result must be a positive quiet NaN.
    EXPECT_EQ(Binary32::Encoding(CItan(Binary32::FromEncoding(0x7F800001u))) & 0xFFC00000u, 0x7FC00000u);
}

// Every field of view a camera can be given, in hundredths of a degree.
TEST(CItan, LensSlopesOfEveryFieldOfViewAreCorrectlyRounded)
{
    // Runs from 0.01 to 179.99 degrees, which keeps the half angle below 90 degrees.
    for (int hundredths = 1; hundredths < 18000; ++hundredths) {
        const float angle = HalfAngleOfFieldOfView(static_cast<float>(hundredths) / 100.0f);
        const long double exact = std::tan(static_cast<long double>(angle));
        // Narrowing the long double rounds a second time, and close to the middle of two floats
        // the first rounding could decide the result.
        if (!binary32_test::NearMidpoint(exact)) {
            ASSERT_EQ(Binary32::Encoding(CItan(angle)), Binary32::Encoding(static_cast<float>(exact)))
                << hundredths << " hundredths of a degree";
        }
    }
}

TEST(CItan, AgreesWithLongDoubleAwayFromMidpoints)
{
    std::mt19937 random(31u);
    std::uniform_real_distribution<float> angle(-100.0f, 100.0f);
    for (int i = 0; i < 40000; ++i) {
        // Every fourth angle is scaled down to at most 0.1 in size, so small angles get their
        // share of the 40,000 draws.
        const float x = angle(random) * (i % 4 == 0 ? 1e-3f : 1.0f);
        const long double exact = std::tan(static_cast<long double>(x));
        if (!binary32_test::NearMidpoint(exact)) {
            ASSERT_EQ(Binary32::Encoding(CItan(x)), Binary32::Encoding(static_cast<float>(exact)))
                << std::hexfloat << x;
        }
    }
}

}  // namespace tan_test
