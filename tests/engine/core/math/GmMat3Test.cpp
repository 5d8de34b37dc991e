/*
 * Checks a 3x3 matrix stored as three basis vectors, which are its columns, while rows are reached
 * through Row, SetRow and Element. Products, turns, blends and quaternion conversion are mostly
 * compared bit for bit, so operation order and the sign of zero count. Tolerances appear only for
 * the skewed matrix in the orthonormalisation test. Some calls also read from the matrix they
 * write, which must not change the result.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gm_mat3_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using gm_test::kTiny;

GmMat3 Identity()
{
    GmMat3 m;
    m.SetIdentity();
    return m;
}

TEST(GmMat3, DefaultIsZeroAndElementIndexesRowThenColumn)
{
    const GmMat3 zero;
    ExpectSameBits(zero, GmMat3{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
    // The braces list basis vectors, so the first row is 1, 4, 7 and Element(Y, X) is basisX.y,
    // which is 2.
    GmMat3 m{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}};
    EXPECT_EQ(m.Element(GmAxis::Y, GmAxis::X), 2.0f);
    EXPECT_EQ(m.Element(GmAxis::X, GmAxis::Z), 7.0f);
    ExpectSameBits(m.Row(GmAxis::Y), {2.0f, 5.0f, 8.0f});
    m.SetRow(GmAxis::Z, {-1.0f, -2.0f, -3.0f});
    ExpectSameBits(m, GmMat3{{1.0f, 2.0f, -1.0f}, {4.0f, 5.0f, -2.0f}, {7.0f, 8.0f, -3.0f}});
    // Element also hands out a writable reference into the basis vectors.
    m.Element(GmAxis::X, GmAxis::Y) = 10.0f;
    EXPECT_EQ(m.basisY.x, 10.0f);
}

TEST(GmMat3, TransposeMayReadItself)
{
    GmMat3 m{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}};
    // Mirrored elements such as 2 and 4 must be exchanged; storing one before reading the other
    // would leave both the same.
    m.SetTranspose(m);
    ExpectSameBits(m, GmMat3{{1.0f, 4.0f, 7.0f}, {2.0f, 5.0f, 8.0f}, {3.0f, 6.0f, 9.0f}});
}

TEST(GmMat3, ProductsFollowComposeAndMultiplyByTranspose)
{
    // With a all ones, each element of the product is a row sum of b and must come out as exactly
    // kTiny. MultTranspose gets the transposed layout and has to reach the same bits.
    GmMat3 a;
    a.basisX = a.basisY = a.basisZ = {1.0f, 1.0f, 1.0f};
    const GmMat3 b = gm_test::CancellingRows();
    const GmVec3 tiny{kTiny, kTiny, kTiny};

    GmMat3 product;
    product.SetMult(a, b);
    ExpectSameBits(product, GmMat3{tiny, tiny, tiny});
    GmMat3 inPlace = a;
    inPlace.Mult(b);
    ExpectSameBits(inPlace, product);
    GmMat3 aliased = a;
    aliased.SetMult(aliased, b);
    ExpectSameBits(aliased, product);

    GmMat3 transposed = a;
    transposed.MultTranspose(gm_test::CancellingColumns());
    ExpectSameBits(transposed, GmMat3{tiny, tiny, tiny});

    // LeftMult(L) is L x this: this applied first.
    const GmMat3 turn{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    GmMat3 stretch;
    stretch.SetDiagonal(2.0f, 1.0f, 1.0f);
    // Stretching first takes (1, 0, 0) to (2, 0, 0) and the turn then gives (0, 2, 0). Turning
    // first would give (0, 1, 0), which the stretch in x leaves alone.
    GmMat3 left = stretch;
    left.LeftMult(turn);
    ExpectSameBits(left, GmMath::Compose(stretch, turn));
    ExpectSameBits(GmMath::TransformDirection(left, {1.0f, 0.0f, 0.0f}), {0.0f, 2.0f, 0.0f});
}

TEST(GmMat3, ScaleMultipliesEveryElement)
{
    // The last element is zero on purpose: 0 * -0.5 is -0.0, whose bits differ from 0.0.
    GmMat3 m{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 0.0f}};
    m.Mult(-0.5f);
    ExpectSameBits(m, GmMat3{{-0.5f, -1.0f, -1.5f}, {-2.0f, -2.5f, -3.0f}, {-3.5f, -4.0f, -0.0f}});
}

TEST(GmMat3, QuarterTurnsAboutY)
{
    struct Case {
        u32 turns;
        GmVec3 basisX;
        GmVec3 basisZ;
    };
    // Turn counts repeat after four, so 5 matches 1. The z of basisX is the negated sine, which is
    // why it is -0.0 for 0 and 2 turns.
    const Case cases[] = {
        {0, {1.0f, 0.0f, -0.0f}, {0.0f, 0.0f, 1.0f}},
        {1, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
        {2, {-1.0f, 0.0f, -0.0f}, {0.0f, 0.0f, -1.0f}},
        {3, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}},
        {5, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        GmMat3 m;
        m.SetRotateQuarterY(c.turns);
        ExpectSameBits(m.basisX, c.basisX);
        ExpectSameBits(m.basisY, {0.0f, 1.0f, 0.0f});
        ExpectSameBits(m.basisZ, c.basisZ);
    }
}

TEST(GmMat3, RotateYTurnsRowsXAndZ)
{
    const float angle = 0.3f;
    // Sine and cosine come from the engine's own functions, as another library could round the
    // last bit differently.
    const float s = CIsin(angle);
    const float c = CIcos(angle);
    GmMat3 m = Identity();
    m.RotateY(angle);
    ExpectSameBits(m.Row(GmAxis::X), {c, 0.0f, s});
    ExpectSameBits(m.Row(GmAxis::Y), {0.0f, 1.0f, 0.0f});
    ExpectSameBits(m.Row(GmAxis::Z), {-s, 0.0f, c});

    // Each row is a scale followed by a component-wise add.
    GmMat3 general{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}};
    // Both rows are copied before the turn because each new row mixes the old X and the old Z.
    const GmVec3 rowX = general.Row(GmAxis::X);
    const GmVec3 rowZ = general.Row(GmAxis::Z);
    general.RotateY(angle);
    ExpectSameBits(general.Row(GmAxis::X), GmMath::Add(GmMath::Scale(rowX, c), GmMath::Scale(rowZ, s)));
    ExpectSameBits(general.Row(GmAxis::Z), GmMath::Add(GmMath::Scale(rowX, -s), GmMath::Scale(rowZ, c)));
}

TEST(GmMat3, RotateZTurnsRowsXAndY)
{
    const float angle = -1.1f;
    const float s = CIsin(angle);
    const float c = CIcos(angle);
    GmMat3 m = Identity();
    m.RotateZ(angle);
    // The minus sign is in row X here, whereas RotateY has it in row Z; both follow the
    // right-handed turn about their axis.
    ExpectSameBits(m.Row(GmAxis::X), {c, -s, 0.0f});
    ExpectSameBits(m.Row(GmAxis::Y), {s, c, 0.0f});
    ExpectSameBits(m.Row(GmAxis::Z), {0.0f, 0.0f, 1.0f});
}

TEST(GmMat3, SetUpVandDOV)
{
    GmMat3 m;
    // Both vectors are normalised, so the lengths 2 and 3 vanish. The side vector follows as up
    // cross direction: Y cross Z gives X.
    m.SetUpVandDOV({0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f});
    ExpectSameBits(m, Identity());

    // A view direction along up leaves a zero side vector as it is.
    GmMat3 degenerate;
    // Parallel inputs have a zero cross product, and dividing by its length would give NaN. The
    // result has no usable X axis, so it is not a rotation.
    degenerate.SetUpVandDOV({0.0f, 1.0f, 0.0f}, {0.0f, 5.0f, 0.0f});
    ExpectSameBits(degenerate.basisX, {0.0f, 0.0f, 0.0f});
    ExpectSameBits(degenerate.basisY, {0.0f, 1.0f, 0.0f});

    // The arguments may live in the matrix itself.
    GmMat3 self = Identity();
    self.SetUpVandDOV(self.basisY, self.basisZ);
    ExpectSameBits(self, Identity());
}

TEST(GmMat3, OrthoNormalizeRebuildsRowsFromXAndY)
{
    GmMat3 scaled;
    // The three different scales all disappear, since the rows come out with unit length.
    scaled.SetDiagonal(2.0f, 3.0f, 4.0f);
    scaled.OrthoNormalize();
    ExpectSameBits(scaled, Identity());

    // Row X starts as (1, 0.2, 0) and row Y as (0.1, 1, 0), whose dot product is 0.3. Row X is
    // only rescaled, so its y to x ratio stays 0.2, and row Y has to give way.
    GmMat3 skewed{{1.0f, 0.1f, 0.0f}, {0.2f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    skewed.OrthoNormalize();
    const GmVec3 rx = skewed.Row(GmAxis::X);
    const GmVec3 ry = skewed.Row(GmAxis::Y);
    const GmVec3 rz = skewed.Row(GmAxis::Z);
    EXPECT_NEAR(GmMath::Dot(rx, rx), 1.0f, 1.0e-6f);
    EXPECT_NEAR(GmMath::Dot(rz, rz), 1.0f, 1.0e-6f);
    EXPECT_NEAR(GmMath::Dot(rx, ry), 0.0f, 1.0e-6f);
    EXPECT_NEAR(GmMath::Dot(ry, rz), 0.0f, 1.0e-6f);
    // Row X keeps its direction.
    EXPECT_NEAR(rx.y / rx.x, 0.2f, 1.0e-6f);
}

TEST(GmMat3, BlendScalesBothThenAdds)
{
    GmMat3 from;
    from.SetDiagonal(4.0f, 8.0f, 0.0f);
    GmMat3 to;
    to.SetDiagonal(0.0f, 4.0f, 8.0f);
    to.basisX.y = 2.0f;
    GmMat3 blended;
    // The weight 0.25 belongs to the second matrix: 4 * 0.75 = 3, 2 * 0.25 = 0.5, 8 * 0.75 + 4 *
    // 0.25 = 7 and 8 * 0.25 = 2.
    blended.SetBlend(from, to, 0.25f);
    ExpectSameBits(blended, GmMat3{{3.0f, 0.5f, 0.0f}, {0.0f, 7.0f, 0.0f}, {0.0f, 0.0f, 2.0f}});
}

TEST(GmMat3, FromQuaternion)
{
    // 120 degrees about (1, 1, 1) permutes the axes exactly.
    GmMat3 m;
    // Components are given w first. The rotation sends X to Y, Y to Z and Z to X.
    m.Set(GmQuat{0.5f, 0.5f, 0.5f, 0.5f});
    ExpectSameBits(m, GmMat3{{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}});
    GmMat3 identity;
    identity.Set(GmQuat{1.0f, 0.0f, 0.0f, 0.0f});
    ExpectSameBits(identity, Identity());
    // No normalisation: a doubled quaternion is not a rotation.
    GmMat3 scaled;
    // Still the identity, because the diagonal has the form 1 - 2 * (sum of two squares) and w is
    // not in it.
    scaled.Set(GmQuat{2.0f, 0.0f, 0.0f, 0.0f});
    ExpectSameBits(scaled, Identity());
    GmMat3 half;
    // With x = 2 the middle element is 1 - 2 * (2 * 2 + 0) = -7, so callers who need a rotation
    // must pass a unit quaternion.
    half.Set(GmQuat{0.0f, 2.0f, 0.0f, 0.0f});
    ExpectSameBits(half.basisY, {0.0f, -7.0f, 0.0f});
}

}  // namespace gm_mat3_test
