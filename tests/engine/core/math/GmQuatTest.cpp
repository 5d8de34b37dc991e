#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmQuat.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gm_quat_test {

using gm_test::Bits;

void ExpectSameBits(const GmQuat& actual, const GmQuat& expected)
{
    EXPECT_EQ(Bits(actual.w), Bits(expected.w)) << actual.w << " vs " << expected.w;
    EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << actual.x << " vs " << expected.x;
    EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << actual.y << " vs " << expected.y;
    EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << actual.z << " vs " << expected.z;
}

GmQuat FromMatrix(const GmMat3& m)
{
    GmQuat q;
    q.Set(m);
    return q;
}

TEST(GmQuat, FromMatrixOnEveryBranchWithExactEntries)
{
    struct Case {
        const char* branch;
        GmMat3 m;
        GmQuat expected;
    };
    const Case cases[] = {
        {"trace", {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {1.0f, 0.0f, 0.0f, 0.0f}},
        // Half turns about each axis: the trace is -1 and that axis dominates.
        {"x", {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}, {0.0f, 1.0f, 0.0f, 0.0f}},
        {"y", {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"z", {{-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 0.0f, 1.0f}},
        // Trace 0 is not positive; with a tied diagonal X stays dominant and
        // every off-diagonal term takes part.
        {"x tie", {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        ExpectSameBits(FromMatrix(c.m), c.expected);
    }
}

TEST(GmQuat, FromMatrixRoundTripsThroughEachBranch)
{
    // Half turns about tilted axes pick the dominant axis and fill the next
    // two components from the off-diagonal sums.
    struct Case {
        const char* branch;
        GmQuat q;
    };
    const Case cases[] = {
        {"trace", {0.8f, 0.0f, 0.6f, 0.0f}},
        {"x", {0.0f, 0.8f, 0.6f, 0.0f}},
        {"y", {0.0f, 0.0f, 0.8f, 0.6f}},
        {"z", {0.0f, 0.6f, 0.0f, 0.8f}},
        {"x with w", {0.3f, 0.9f, 0.3f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        GmQuat unit = c.q;
        unit.Normalize();
        GmMat3 m;
        m.Set(unit);
        const GmQuat back = FromMatrix(m);
        const float sign = (back.w * unit.w + back.x * unit.x + back.y * unit.y + back.z * unit.z) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(back.w * sign, unit.w, 1.0e-6f);
        EXPECT_NEAR(back.x * sign, unit.x, 1.0e-6f);
        EXPECT_NEAR(back.y * sign, unit.y, 1.0e-6f);
        EXPECT_NEAR(back.z * sign, unit.z, 1.0e-6f);
    }
}

TEST(GmQuat, NormalizeMultipliesByOneReciprocal)
{
    GmQuat q{0.0f, 3.0f, 0.0f, 4.0f};
    q.Normalize();
    const float k = 1.0f / 5.0f;
    ExpectSameBits(q, {0.0f * k, 3.0f * k, 0.0f * k, 4.0f * k});

    // Multiplying by the reciprocal is not dividing by the root.
    GmQuat single{41.0f, 0.0f, 0.0f, 0.0f};
    single.Normalize();
    ASSERT_NE(Bits(41.0f * (1.0f / 41.0f)), Bits(41.0f / 41.0f));
    EXPECT_EQ(Bits(single.w), Bits(41.0f * (1.0f / 41.0f)));

    GmQuat zero;
    zero.Normalize();
    EXPECT_FALSE(std::isfinite(zero.w));
}

}  // namespace gm_quat_test
