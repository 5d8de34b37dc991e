/*
 * Fixes the exact rounding of vector, transform and plane arithmetic, where the grouping of a
 * three-term sum decides the last bits. The order tests pick inputs for which another grouping
 * gives a different float, assert that difference first, and then require the method under test to
 * match the intended grouping. Several differently named methods are held to the same bits, so
 * changing the arithmetic of one of them alone breaks a test. The later cases cover thresholds,
 * NaN handling, axis selection and plane equations.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gm_vec3_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using gm_test::FromBits;
using gm_test::kTiny;

TEST(GmVec3Order, DotAddsTheZTermLast)
{
    // The products are 1, -1 and kTiny: the first two cancel exactly, so adding z last keeps kTiny
    // whole, while adding it to -1 first rounds it.
    const GmVec3 a{1.0f, -1.0f, kTiny};
    const GmVec3 b{1.0f, 1.0f, 1.0f};
    const float zLast = a.Dot(b);
    const float zFirst = a.x * b.x + (a.y * b.y + a.z * b.z);
    // Guards the test itself: if both groupings gave the same bits, the checks below could not
    // tell them apart.
    ASSERT_NE(Bits(zLast), Bits(zFirst));
    EXPECT_EQ(Bits(zLast), Bits(kTiny));
    EXPECT_EQ(Bits(GmMath::Dot(a, b)), Bits(kTiny));
}

TEST(GmVec3Order, LengthSquaredGroupsXAndYFirst)
{
    // x*x = 1 dominates: the two tiny squares vanish one by one unless they
    // are summed together first.
    const GmVec3 v{1.0f, 0x1p-12f, 0x1p-12f};
    // Each small square is 2^-24, half a step above 1, and rounds back to 1 when added alone.
    // Summed first they make 2^-23, a full step, so the other grouping gives 1 + 2^-23.
    const float xyFirst = GmMath::LengthSquared(v);
    const float yzFirst = v.x * v.x + (v.y * v.y + v.z * v.z);
    ASSERT_NE(Bits(xyFirst), Bits(yzFirst));
    EXPECT_EQ(xyFirst, 1.0f);
}

TEST(GmVec3Order, YxzLengthsAddZLast)
{
    const GmVec3 v{0x1p-12f, 0x1p-12f, 1.0f};
    // Here the small squares are in x and y, so adding z last sums them to 2^-23 before they meet
    // the 1. With z inside, each is added to 1 alone and lost.
    const float zLast = v.LengthSquaredYXZ();
    const float zInside = (v.y * v.y + v.z * v.z) + v.x * v.x;
    ASSERT_NE(Bits(zLast), Bits(zInside));
    EXPECT_EQ(Bits(zLast), Bits(1.0f + 0x1p-23f));
    EXPECT_EQ(Bits(v.LengthSquaredForCollision()), Bits(zLast));
}

TEST(GmVec3Order, SpeedLengthsTakeTheRootOfTheZLastSum)
{
    // Found by search: the grouping survives the square root here.
    const GmVec3 v{FromBits(0x3fa06e08u), FromBits(0x3ffc8f08u), FromBits(0x3fd3f0c1u)};
    // Swapping x and y inside the first sum changes nothing, since a single float addition is
    // commutative; only the term that is added last matters.
    const float zLast = CIsqrt((v.y * v.y + v.x * v.x) + v.z * v.z);
    const float zInside = CIsqrt((v.y * v.y + v.z * v.z) + v.x * v.x);
    const float yLast = CIsqrt((v.x * v.x + v.z * v.z) + v.y * v.y);
    ASSERT_NE(Bits(zLast), Bits(zInside));
    ASSERT_NE(Bits(zLast), Bits(yLast));
    EXPECT_EQ(Bits(v.PhysicsStep2LinearSpeedLength()), Bits(zLast));
    EXPECT_EQ(Bits(v.PhysicsStep2AngularSpeedLength()), Bits(zLast));
}

TEST(GmVec3Order, MatrixTimesVectorAddsTheZColumnLast)
{
    const GmMat3 m = gm_test::CancellingRows();
    const GmVec3 ones{1.0f, 1.0f, 1.0f};
    const float zFirst = m.basisX.x * 1.0f + (m.basisY.x * 1.0f + m.basisZ.x * 1.0f);
    ASSERT_NE(Bits(zFirst), Bits(kTiny));
    const GmVec3 expected{kTiny, kTiny, kTiny};

    GmVec3 v = ones;
    // The product overwrites its own input, so all three rows must read the old components. If x
    // were stored early, the y row would start from kTiny instead of 1 and no longer cancel.
    v.Mult(m);
    ExpectSameBits(v, expected);
    GmVec3 set;
    set.SetMult(ones, m);
    ExpectSameBits(set, expected);
    ExpectSameBits(GmMath::TransformDirection(m, ones), expected);

    // These variants must agree bit for bit with Mult, so they need the same grouping of terms.
    GmVec3 normal = ones;
    normal.MultEllipsoidMeshWorldNormalForGmSurf(m);
    ExpectSameBits(normal, expected);
    GmVec3 sideA = ones;
    sideA.LocalToWorldMat3SideAForSolveImpulse(m);
    ExpectSameBits(sideA, expected);
    GmVec3 other = ones;
    other.LocalToWorldMat3ForSolveImpulse(m);
    ExpectSameBits(other, expected);
}

TEST(GmVec3Order, TransposedProductDotsTheColumns)
{
    const GmMat3 m = gm_test::CancellingColumns();
    const GmVec3 ones{1.0f, 1.0f, 1.0f};
    GmVec3 v = ones;
    // Each result component is one basis vector dotted with ones, 1 - 1 + kTiny.
    v.MultTranspose(m);
    ExpectSameBits(v, {kTiny, kTiny, kTiny});
    // Applied untransposed, the same matrix gives 3 per row.
    GmVec3 untransposed = ones;
    untransposed.Mult(m);
    ExpectSameBits(untransposed, {3.0f, -3.0f, 3.0f * kTiny});
}

TEST(GmVec3Order, PointTransformAddsTheTranslationAfterTheRotation)
{
    GmIso4 t;
    t.rotation = gm_test::CancellingRows();
    t.translation = {kTiny, kTiny, kTiny};
    const GmVec3 ones{1.0f, 1.0f, 1.0f};
    // Adding the translation to the first term rounds it at magnitude 1, so the sum misses the 2 *
    // kTiny that comes from finishing the rotation first.
    const float translationFirst = ((1.0f + kTiny) + -1.0f) + kTiny;
    ASSERT_NE(Bits(translationFirst), Bits(2.0f * kTiny));

    GmVec3 v = ones;
    v.Mult(t);
    ExpectSameBits(v, {2.0f * kTiny, 2.0f * kTiny, 2.0f * kTiny});
    GmVec3 set;
    set.SetMult(ones, t);
    ExpectSameBits(set, v);
    ExpectSameBits(t.TransformPointForGmSurf(ones), v);
    ExpectSameBits(t.SetMultPointForGmSurf(ones), v);
}

TEST(GmVec3, InverseOfARigidTransformRemovesTheTranslationFirst)
{
    GmIso4 t;
    t.rotation = gm_test::CancellingColumns();
    t.translation = {1.0f, 1.0f, 1.0f};
    const GmVec3 p{2.0f, 2.0f, 2.0f};
    GmVec3 v = p;
    // p minus the translation is (1, 1, 1), and the transposed rotation then takes each component
    // to 1 - 1 + kTiny.
    v.MultInverseIso4LocalForGmSurf(t);
    ExpectSameBits(v, {kTiny, kTiny, kTiny});
    ExpectSameBits(t.InverseRotateTranslatedPointForGmSurf(p), v);
}

TEST(GmVec3, CrossAndNegation)
{
    const GmVec3 x{1.0f, 0.0f, 0.0f};
    const GmVec3 y{0.0f, 1.0f, 0.0f};
    ExpectSameBits(x.Cross(y), {0.0f, 0.0f, 1.0f});
    ExpectSameBits(GmMath::Cross(y, x), {0.0f, 0.0f, -1.0f});
    // The components are 3*7 - 4*6, 4*5 - 2*7 and 2*6 - 3*5.
    ExpectSameBits(GmVec3{2.0f, 3.0f, 4.0f}.Cross({5.0f, 6.0f, 7.0f}), {-3.0f, 6.0f, -3.0f});
    // Negation has to flip the sign bit even of a zero; computing 0 - x would return positive zero
    // here.
    ExpectSameBits(GmVec3{0.0f, -1.0f, 2.0f}.Negated(), {-0.0f, 1.0f, -2.0f});
    ExpectSameBits(GmMath::Negate({0.0f, -0.0f, 1.0f}), {-0.0f, 0.0f, -1.0f});
}

TEST(GmVec3, ComponentOfAnyOtherAxisIsZ)
{
    const GmVec3 v{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(v.Component(GmAxis::X), 1.0f);
    EXPECT_EQ(v.Component(GmAxis::Y), 2.0f);
    EXPECT_EQ(v.Component(GmAxis::Z), 3.0f);
    // Z is the fallback for a value outside the enumeration, so an axis out of range still reads a
    // component.
    EXPECT_EQ(v.Component(static_cast<GmAxis>(7)), 3.0f);
}

TEST(GmVec3, NormalizeForCollisionKeepsShortAndNaNVectors)
{
    const GmVec3 v{3.0f, 0.0f, 4.0f};
    ExpectSameBits(v.NormalizeForCollision(1.0e-10f), {0.6f, 0.0f, 0.8f});
    // The threshold is exclusive: a squared length equal to it is kept.
    ExpectSameBits(v.NormalizeForCollision(25.0f), v);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GmVec3 bad{nan, 1.0f, 1.0f};
    // The NaN squared length fails the threshold test, so the vector comes back unscaled and y is
    // still 1. GmMath::NormalizeOr returns its fallback in the same situation.
    const GmVec3 result = bad.NormalizeForCollision(1.0e-10f);
    EXPECT_TRUE(std::isnan(result.x));
    EXPECT_EQ(result.y, 1.0f);
}

TEST(GmVec3, TransformAndNormalizeDirectionIgnoresTheTranslation)
{
    GmIso4 t;
    t.SetNUScaleTrans({2.0f, 2.0f, 2.0f}, {100.0f, 100.0f, 100.0f});
    GmVec3 v{3.0f, 0.0f, 4.0f};
    // The scale alone gives (6, 0, 8); letting the translation in would give (106, 100, 108) and a
    // different direction.
    v.TransformAndNormalizeDirectionForGmSurf(t, 1.0e-10f);
    ExpectSameBits(v, GmVec3{6.0f, 0.0f, 8.0f}.NormalizeForCollision(1.0e-10f));
}

TEST(GmVec3, IsNearlyEqualUsesTheReferenceMagnitude)
{
    struct Case {
        GmVec3 value;
        GmVec3 reference;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 1e-7 row fails because the tolerance scales with the reference and is zero at zero, yet
    // equal zeros pass, so the comparison is inclusive. A NaN on either side counts as unequal.
    const Case cases[] = {
        {{1.00001f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 1},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1},
        {{1.0f, 2.0f, 3.0001f}, {1.0f, 2.0f, 3.0f}, 0},
        {{1.0e-7f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0},
        {{1.0f, nan, 1.0f}, {1.0f, 1.0f, 1.0f}, 0},
        {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, nan}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.IsNearlyEqual(c.reference), c.expected) << c.value.x << " " << c.value.y << " " << c.value.z;
    }
}

TEST(GmVec3, MinAndMaxComponents)
{
    EXPECT_EQ(GmVec3({3.0f, -1.0f, 2.0f}).MinComponentForGmSurf(), -1.0f);
    EXPECT_EQ(GmVec3({3.0f, -1.0f, 2.0f}).MaxComponentForGmSurf(), 3.0f);
    EXPECT_EQ(GmVec3::MinComponentForGmSurf(1.0f, 2.0f, -5.0f), -5.0f);
    // Every comparison with a NaN fails, so the right-hand operand wins it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GmVec3::MinComponentForGmSurf(nan, 2.0f, 5.0f), 2.0f);
    // 1 > NaN fails and picks the NaN, then NaN > 0 fails and picks 0, so the result is 0 although
    // 1 was passed. A NaN in the last place is what comes back.
    EXPECT_EQ(GmVec3::MaxComponentForGmSurf(1.0f, nan, 0.0f), 0.0f);
    EXPECT_TRUE(std::isnan(GmVec3::MaxComponentForGmSurf(1.0f, 0.0f, nan)));
}

TEST(GmVec3, ComputeCorpusForcesVariants)
{
    GmVec3 v{1.0f, 2.0f, 3.0f};
    v.ScaleInPlaceForComputeCorpusForces(0.5f);
    ExpectSameBits(v, {0.5f, 1.0f, 1.5f});
    GmVec3 sum{1.0f, 1.0f, 1.0f};
    sum.AddScaledForComputeCorpusForces({2.0f, 4.0f, 6.0f}, 0.25f);
    ExpectSameBits(sum, {1.5f, 2.0f, 2.5f});
    ExpectSameBits(GmVec3::ZeroForComputeCorpusForces(), {0.0f, 0.0f, 0.0f});
    ExpectSameBits(GmVec3{5.0f, 1.0f, 0.0f} - GmVec3{1.0f, 1.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
}

TEST(GmVec3, GetAngleShrinksTheDotProductInDouble)
{
    const GmVec3 x{1.0f, 0.0f, 0.0f};
    const GmVec3 y{0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Bits(GmVec3::GetAngle(x, y)), Bits(CIacos(0.0f)));
    // A dot product rounded just above 1 still gives a finite angle.
    const GmVec3 longish{1.0f + 0x1p-23f, 0.0f, 0.0f};
    // Without the shrink the arc cosine would get 1 + 2^-23, outside its domain. The factor 1 -
    // 1e-5 brings it to about 0.99999, and narrowing to float happens only after the
    // multiplication.
    const float angle = GmVec3::GetAngle(longish, x);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_EQ(Bits(angle), Bits(CIacos(Binary32::FromDouble(static_cast<double>(1.0f + 0x1p-23f) * (1.0 - 1.0e-5)))));
}

TEST(GmVec4, PlaneEqIsNearlyEqualIgnoresItsThresholds)
{
    struct Case {
        GmVec4 a;
        GmVec4 b;
        int expected;
    };
    // The rows bracket built-in limits: an offset gap of 0.1 passes and 0.2 fails, and a normal
    // scaled to 0.99 passes while 0.98 fails. Opposite normals never match, even with equal
    // offsets.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f, 5.1f}, 1},
        {{0.0f, 1.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f, 5.2f}, 0},
        {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.99f, 0.0f, 0.0f}, 1},
        {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.98f, 0.0f, 0.0f}, 0},
        {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.PlaneEqIsNearlyEqual(c.b, 0.0f, 0.0f), c.expected);
        EXPECT_EQ(c.a.PlaneEqIsNearlyEqual(c.b, 100.0f, 100.0f), c.expected);
    }
}

TEST(GmVec4, PlaneEqMultDotsTheBasisVectorsThenMovesTheOffset)
{
    GmIso4 t;
    t.rotation = gm_test::CancellingColumns();
    t.translation = {0.0f, 0.0f, 0.0f};
    GmVec4 plane{1.0f, 1.0f, 1.0f, 2.0f};
    plane.PlaneEqMult(t);
    EXPECT_EQ(Bits(plane.x), Bits(kTiny));
    EXPECT_EQ(Bits(plane.y), Bits(kTiny));
    EXPECT_EQ(Bits(plane.z), Bits(kTiny));
    EXPECT_EQ(plane.w, 2.0f);

    GmIso4 shift;
    shift.SetIdentity();
    shift.translation = {0.0f, 3.0f, 0.0f};
    GmVec4 ground{0.0f, 1.0f, 0.0f, -1.0f};
    // The new offset is the old one minus normal dot translation, -1 - 3 = -4: the plane y = 1
    // moves up to y = 4.
    ground.PlaneEqMult(shift);
    EXPECT_EQ(ground.y, 1.0f);
    EXPECT_EQ(ground.w, -4.0f);
}

}  // namespace gm_vec3_test
