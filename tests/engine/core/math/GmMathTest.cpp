/*
 * Pins vector, matrix and tolerance helpers to exact float results, mostly by comparing bit
 * patterns, so a change in rounding, in the order of additions or in the sign of a zero shows up
 * as a failure. The matrix cases send ones through shared fixtures whose terms cancel, so a sum
 * comes out as kTiny only if its z term goes in last. Other cases cover the edges where a helper
 * must refuse its input: short or NaN vectors, gaps beyond a tolerance and non-finite numbers.
 */
#include "engine/core/math/FiniteValues.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec4.h"
#include "engine/core/math/PhysicsTolerance.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace gm_math_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using gm_test::kTiny;

TEST(PhysicsTolerance, BitPatterns)
{
    struct Case {
        const char* name;
        float value;
        std::uint32_t bits;
    };
    // CollisionSpeedSquared has the same bits as the plain distances, while the squared distance
    // and squared length share a smaller value, so the squared entries are not interchangeable.
    const Case cases[] = {
        {"CollisionDistance", PhysicsTolerance::CollisionDistance, 0x3727C5ACu},
        {"SurfaceDirectionLength", PhysicsTolerance::SurfaceDirectionLength, 0x3727C5ACu},
        {"SurfaceDirectionLengthSquared", PhysicsTolerance::SurfaceDirectionLengthSquared, 0x2EDBE6FEu},
        {"CollisionSpeedSquared", PhysicsTolerance::CollisionSpeedSquared, 0x3727C5ACu},
        {"SphereContactNormalAlignment", PhysicsTolerance::SphereContactNormalAlignment, 0x3F5DB3D7u},
        {"ForceFieldDistance", PhysicsTolerance::ForceFieldDistance, 0x3727C5ACu},
        {"ForceFieldDistanceSquared", PhysicsTolerance::ForceFieldDistanceSquared, 0x2EDBE6FEu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(c.value), c.bits) << c.name;
    }
}

TEST(GmMath, NormalizeOr)
{
    const GmVec3 fallback{1.0f, 0.0f, 0.0f};
    const float minimum = PhysicsTolerance::SurfaceDirectionLengthSquared;
    ExpectSameBits(GmMath::NormalizeOr({0.0f, 0.0f, 0.0f}, fallback, minimum), fallback);
    ExpectSameBits(GmMath::NormalizeOr({3.0f, 0.0f, 4.0f}, fallback, minimum), {0.6f, 0.0f, 0.8f});
    // 3*3 + 4*4 = 25 only equals the minimum, and the fallback comes back: the squared length has
    // to exceed the limit.
    ExpectSameBits(GmMath::NormalizeOr({3.0f, 0.0f, 4.0f}, fallback, 25.0f), fallback);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN squared length fails every ordered comparison, so the fallback must be what a failed
    // length test yields.
    ExpectSameBits(GmMath::NormalizeOr({nan, 0.0f, 0.0f}, fallback, minimum), fallback);
}

TEST(GmMath, NearlyEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A gap of about 1e-5 at magnitude 1 passes and one of 1e-4 does not, which puts the tolerance
    // between them.
    EXPECT_TRUE(GmMath::NearlyEqual(1.00001f, 1.0f));
    EXPECT_TRUE(GmMath::NearlyEqual(0.0f, 0.0f));
    EXPECT_TRUE(GmMath::NearlyEqual(-1.00001f, -1.0f));
    EXPECT_FALSE(GmMath::NearlyEqual(1.0001f, 1.0f));
    EXPECT_FALSE(GmMath::NearlyEqual(nan, 1.0f));
    EXPECT_FALSE(GmMath::NearlyEqual(1.0f, nan));
}

TEST(GmMath, ComposeAppliesFirstThenSecond)
{
    // A quarter turn about Z followed by a stretch along X.
    const GmMat3 turn{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    GmMat3 stretch;
    stretch.SetDiagonal(2.0f, 1.0f, 1.0f);
    const GmVec3 p{1.0f, 0.0f, 0.0f};
    // The turn takes p to (0, 1, 0), which the X stretch leaves alone; in the other order p first
    // becomes (2, 0, 0) and then turns to (0, 2, 0).
    const GmVec3 viaComposite = GmMath::TransformDirection(GmMath::Compose(turn, stretch), p);
    const GmVec3 stepByStep = GmMath::TransformDirection(stretch, GmMath::TransformDirection(turn, p));
    ExpectSameBits(viaComposite, stepByStep);
    ExpectSameBits(viaComposite, {0.0f, 1.0f, 0.0f});
    const GmVec3 otherWay = GmMath::TransformDirection(GmMath::Compose(stretch, turn), p);
    ExpectSameBits(otherWay, {0.0f, 2.0f, 0.0f});
}

TEST(GmMath, ComposeColumnsAddTheZTermLast)
{
    GmMat3 first;
    // With each basis vector set to ones, every column of the composite is the second matrix
    // applied to (1, 1, 1).
    first.basisX = first.basisY = first.basisZ = {1.0f, 1.0f, 1.0f};
    const GmMat3 composite = GmMath::Compose(first, gm_test::CancellingRows());
    const GmVec3 tiny{kTiny, kTiny, kTiny};
    ExpectSameBits(composite, GmMat3{tiny, tiny, tiny});
}

TEST(GmMath, MultiplyByTransposeOfARotationIsTheIdentity)
{
    const GmMat3 turn{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    GmMat3 identity;
    identity.SetIdentity();
    // Each entry is a dot product of two basis vectors: 1 for a vector with itself, 0 for two
    // different ones.
    ExpectSameBits(GmMath::MultiplyByTranspose(turn, turn), identity);

    // Column c of the result is R^T applied to column c of L.
    GmMat3 l;
    l.basisX = l.basisY = l.basisZ = {1.0f, 1.0f, 1.0f};
    const GmMat3 result = GmMath::MultiplyByTranspose(l, gm_test::CancellingColumns());
    const GmVec3 tiny{kTiny, kTiny, kTiny};
    ExpectSameBits(result, GmMat3{tiny, tiny, tiny});
}

TEST(GmMath, AddSubtractScale)
{
    ExpectSameBits(GmMath::Add({1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, -3.0f}), {1.5f, 2.5f, 0.0f});
    ExpectSameBits(GmMath::Subtract({1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 3.0f}), {0.5f, 1.5f, 0.0f});
    // 0 times -2 is negative zero, which an ordinary float comparison would not tell from 0.
    ExpectSameBits(GmMath::Scale({1.0f, -2.0f, 0.0f}, -2.0f), {-2.0f, 4.0f, -0.0f});
}

TEST(FiniteValues, IsFiniteAndAll)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float snan = std::numeric_limits<float>::signaling_NaN();
    EXPECT_TRUE(FiniteValues::IsFinite(0.0f));
    EXPECT_TRUE(FiniteValues::IsFinite(std::numeric_limits<float>::max()));
    EXPECT_TRUE(FiniteValues::IsFinite(std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(FiniteValues::IsFinite(inf));
    EXPECT_FALSE(FiniteValues::IsFinite(-inf));
    EXPECT_FALSE(FiniteValues::IsFinite(nan));
    EXPECT_FALSE(FiniteValues::IsFinite(snan));
    // This literal is a double beyond the float range, so narrowing it before the check would turn
    // it into infinity.
    EXPECT_TRUE(FiniteValues::IsFinite(1.0e300));
    EXPECT_FALSE(FiniteValues::IsFinite(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(FiniteValues::IsFinite(GmVec2{1.0f, 2.0f}));
    EXPECT_FALSE(FiniteValues::IsFinite(GmVec2{1.0f, inf}));
    EXPECT_FALSE(FiniteValues::IsFinite(GmVec3{1.0f, 2.0f, nan}));
    EXPECT_FALSE(FiniteValues::IsFinite(GmVec4{1.0f, 2.0f, 3.0f, -inf}));
    EXPECT_TRUE(FiniteValues::IsFinite(GmVec4{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(FiniteValues::All(1.0f, 2.0, -3.0f));
    EXPECT_FALSE(FiniteValues::All(1.0f, nan, 3.0f));
}

}  // namespace gm_math_test
