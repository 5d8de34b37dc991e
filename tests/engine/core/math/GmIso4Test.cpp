/*
 * Checks a rotation-plus-translation transform, mostly bit for bit rather than within a tolerance.
 * Products, inverses, blends and row scales are compared either with hand-worked values or with a
 * second route through the same class, such as mapping a point in two steps and in one. Several
 * tests repeat a call with the destination also passed as an argument, because in-place use must
 * give the same bits as writing to a separate object.
 */
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace gm_iso4_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using gm_test::kTiny;
using gm_test::SpreadIso;

// Sends (x, y, z) to (-y, x, z) and then adds the translation. Its entries are only 0, 1 and -1,
// so products with small whole numbers stay exact.
GmIso4 Turn(const GmVec3& translation)
{
    // A quarter turn about Z.
    GmIso4 t;
    t.Set({{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, translation);
    return t;
}

TEST(GmIso4, DefaultIsZeroAndIdentityIsExact)
{
    const GmIso4 zero;
    ExpectSameBits(zero.rotation, GmMat3{});
    ExpectSameBits(zero.translation, {0.0f, 0.0f, 0.0f});
    // Starts from a filled transform so that SetIdentity has to overwrite every element, not rely
    // on the zeros of a new object.
    GmIso4 identity = SpreadIso(3);
    identity.SetIdentity();
    ExpectSameBits(identity.rotation, GmMat3{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}});
    ExpectSameBits(identity.translation, {0.0f, 0.0f, 0.0f});
    ExpectSameBits(identity.GetDir(), {0.0f, 0.0f, 1.0f});
}

TEST(GmIso4, SetMultMapsThroughTheFirstThenTheSecond)
{
    const GmIso4 a = Turn({1.0f, 0.0f, 0.0f});
    GmIso4 b;
    b.SetNUScaleTrans({2.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 5.0f});
    GmIso4 ab;
    ab.SetMult(a, b);
    // The turn takes (1, 2, 3) to (-2, 1, 3) and its translation gives (-1, 1, 3); doubling and
    // adding 5 to z gives (-2, 2, 11). Applying b first would end at (-3, 2, 11), so the result
    // fixes the order.
    const GmVec3 p{1.0f, 2.0f, 3.0f};
    GmVec3 stepByStep = p;
    stepByStep.Mult(a);
    stepByStep.Mult(b);
    GmVec3 composite = p;
    composite.Mult(ab);
    ExpectSameBits(composite, stepByStep);
    ExpectSameBits(composite, {-2.0f, 2.0f, 11.0f});
}

TEST(GmIso4, SetMultUsesComposeAndTransformPoint)
{
    // With a all ones, each rotation element of the product is the sum of one row of b, expected
    // to be exactly kTiny. The translation of ones goes through the same rows and then gains b's
    // own kTiny, which makes 2 * kTiny.
    GmIso4 a;
    a.rotation.basisX = a.rotation.basisY = a.rotation.basisZ = {1.0f, 1.0f, 1.0f};
    a.translation = {1.0f, 1.0f, 1.0f};
    GmIso4 b;
    b.rotation = gm_test::CancellingRows();
    b.translation = {kTiny, kTiny, kTiny};
    GmIso4 ab;
    ab.SetMult(a, b);
    const GmVec3 tiny{kTiny, kTiny, kTiny};
    ExpectSameBits(ab.rotation, GmMat3{tiny, tiny, tiny});
    ExpectSameBits(ab.translation, {2.0f * kTiny, 2.0f * kTiny, 2.0f * kTiny});
}

TEST(GmIso4, SetMultMayWriteIntoEitherArgument)
{
    for (int seed = 0; seed < 4; ++seed) {
        const GmIso4 a = SpreadIso(seed);
        const GmIso4 b = SpreadIso(seed + 10);
        // The reference result goes to a separate object while a and b stay const, so no input can
        // change before it is read.
        GmIso4 expected;
        expected.SetMult(a, b);

        GmIso4 intoLeft = a;
        intoLeft.SetMult(intoLeft, b);
        ExpectSameBits(intoLeft, expected);
        GmIso4 intoRight = b;
        intoRight.SetMult(a, intoRight);
        ExpectSameBits(intoRight, expected);
        GmIso4 inPlace = a;
        inPlace.Mult(b);
        ExpectSameBits(inPlace, expected);

        // Here both arguments are the destination, so an element stored too early would spoil both
        // factors.
        GmIso4 square;
        square.SetMult(a, a);
        GmIso4 both = a;
        both.SetMult(both, both);
        ExpectSameBits(both, square);
        GmIso4 self = a;
        self.Mult(self);
        ExpectSameBits(self, square);
    }
}

TEST(GmIso4, InverseTransposesAndMovesTheNegatedTranslation)
{
    GmIso4 t;
    // Transposing the columns gives the rows. The translation is negated to (1, 1, 1) and then
    // mapped through the transposed rotation, so each component becomes a row sum, kTiny.
    t.rotation = gm_test::CancellingColumns();
    t.translation = {-1.0f, -1.0f, -1.0f};
    GmIso4 inverse;
    inverse.SetInverse(t);
    ExpectSameBits(inverse.rotation, gm_test::CancellingRows());
    ExpectSameBits(inverse.translation, {kTiny, kTiny, kTiny});

    // The rigid transform moves (1, 2, 3) to (1, -1, 4) and undo brings it back. The round trip
    // needs a pure rotation, since a transpose does not undo scale.
    const GmIso4 rigid = Turn({3.0f, -2.0f, 1.0f});
    GmIso4 undo;
    undo.SetInverse(rigid);
    GmVec3 p{1.0f, 2.0f, 3.0f};
    p.Mult(rigid);
    p.Mult(undo);
    ExpectSameBits(p, {1.0f, 2.0f, 3.0f});

    GmIso4 self = rigid;
    self.SetInverse(self);
    ExpectSameBits(self, undo);
}

TEST(GmIso4, MultInverseEqualsMultWithAPrecomputedInverse)
{
    for (int seed = 0; seed < 8; ++seed) {
        const GmIso4 a = SpreadIso(seed);
        const GmIso4 b = SpreadIso(seed + 20);
        GmIso4 inverse;
        inverse.SetInverse(b);
        GmIso4 expected = a;
        expected.Mult(inverse);
        GmIso4 actual = a;
        actual.MultInverse(b);
        ExpectSameBits(actual, expected);
        // The self case is compared with the two-step product, not with the identity: the inverse
        // is built by transposing, so a general transform times its own inverse need not cancel.
        GmIso4 self = a;
        self.MultInverse(self);
        GmIso4 selfInverse;
        selfInverse.SetInverse(a);
        GmIso4 selfExpected = a;
        selfExpected.Mult(selfInverse);
        ExpectSameBits(self, selfExpected);
    }
}

TEST(GmIso4, ScaleRowsOfTheIdentityGivesTheDiagonal)
{
    GmIso4 t;
    t.SetIdentity();
    t.ScaleRowsForGmSurf({2.0f, 3.0f, 4.0f});
    GmIso4 expected;
    expected.SetNUScaleTrans({2.0f, 3.0f, 4.0f}, {0.0f, 0.0f, 0.0f});
    ExpectSameBits(t, expected);

    // One factor applies to one output coordinate: the x of every basis vector and of the
    // translation takes s.x, and likewise for y and z. Scaling the translation too is what makes
    // the mapped point scale as a whole.
    GmIso4 general = SpreadIso(5);
    const GmIso4 before = general;
    general.ScaleRowsForGmSurf({0.5f, -2.0f, 3.0f});
    EXPECT_EQ(Bits(general.rotation.basisY.x), Bits(before.rotation.basisY.x * 0.5f));
    EXPECT_EQ(Bits(general.rotation.basisZ.y), Bits(before.rotation.basisZ.y * -2.0f));
    EXPECT_EQ(Bits(general.translation.z), Bits(before.translation.z * 3.0f));
    // Maps a point into the frame scaled by s.
    GmVec3 p{1.0f, 1.0f, 1.0f};
    GmVec3 q = p;
    q.Mult(before);
    p.Mult(general);
    EXPECT_FLOAT_EQ(p.y, q.y * -2.0f);
}

TEST(GmIso4, BlendRotationAndTranslation)
{
    GmIso4 from;
    // The factor weights the second argument: 4 * 0.75 + 0 * 0.25 = 3 and 4 * 0.75 + 8 * 0.25 = 5
    // on the diagonal, 8 * 0.75 + 4 * 0.25 = 7 in the translation. All of these are exact in
    // binary.
    from.SetNUScaleTrans({4.0f, 4.0f, 4.0f}, {4.0f, 8.0f, 0.0f});
    GmIso4 to;
    to.SetNUScaleTrans({0.0f, 8.0f, 4.0f}, {0.0f, 4.0f, 8.0f});
    GmIso4 blended;
    blended.SetBlend(from, to, 0.25f);
    GmIso4 expected;
    expected.SetNUScaleTrans({3.0f, 5.0f, 4.0f}, {3.0f, 7.0f, 2.0f});
    ExpectSameBits(blended, expected);
    GmIso4 self = from;
    self.SetBlend(self, to, 0.25f);
    ExpectSameBits(self, expected);
}

TEST(GmIso4, AccessorsCopyTheRecord)
{
    const GmIso4 t = SpreadIso(2);
    ExpectSameBits(t.RotationMatrix(), t.rotation);
    ExpectSameBits(t.Translation(), t.translation);
    ExpectSameBits(t.TranslationForGmSurf(), t.translation);
    // Element takes the row first and the column second, so (Z, Y) is the z component of basisY.
    EXPECT_EQ(Bits(t.Element(GmAxis::Z, GmAxis::Y)), Bits(t.rotation.basisY.z));
}

}  // namespace gm_iso4_test
