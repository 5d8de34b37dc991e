/*
 * Pins the arithmetic of a box stored as centre and half extents: building it from corners,
 * merging, overlap tests, transforming and choosing its longest axis. Expected boxes are written
 * out by hand and mostly compared bit for bit, so the order of additions and the place of each
 * rounding count as behaviour. Many cases feed in negative or NaN half extents, because the merge
 * and overlap functions give those defined results that callers can observe.
 */
#include "engine/core/math/GmBoxAligned.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gm_box_aligned_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using gm_test::kTiny;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

GmBoxAligned Box(GmVec3 c, GmVec3 h)
{
    return GmBoxAligned::FromCenterHalfExtents(c, h);
}

// Overloads the vector version brought in from gm_test; the two calls inside pass vectors and so
// resolve to that one.
void ExpectSameBits(const GmBoxAligned& actual, const GmBoxAligned& expected)
{
    ExpectSameBits(actual.center, expected.center);
    ExpectSameBits(actual.halfExtents, expected.halfExtents);
}

TEST(GmBoxAligned, SetMinMaxHalvesTheSumAndTheDifference)
{
    GmBoxAligned box;
    // On x the corners -1 and 1 give centre (1 + -1) / 2 = 0 and half extent (1 - -1) / 2 = 1; on
    // z, 3 and 5 give 4 and 1.
    box.SetMinMax({-1.0f, 0.0f, 3.0f}, {1.0f, 2.0f, 5.0f});
    ExpectSameBits(box, Box({0.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 1.0f}));
    // Rounded once in the sum and once in the product: the large operand
    // swallows the small one before the halving.
    box.SetMinMax({0x1p-25f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    // 1 + 2^-25 rounds to 1. 1 - 2^-25 lies halfway between 1 - 2^-24 and 1 and goes to the even
    // 1, so both halves come out as exactly 0.5.
    EXPECT_EQ(Bits(box.center.x), Bits(0.5f));
    EXPECT_EQ(Bits(box.halfExtents.x), Bits(0.5f));
    // The arguments may be the box's own fields.
    GmBoxAligned self = Box({1.0f, 1.0f, 1.0f}, {3.0f, 3.0f, 3.0f});
    // Here min is (1, 1, 1) and max is (3, 3, 3). Storing the centre 2 before taking the
    // difference from an aliased min would give half extents of 0.5 instead of 1.
    self.SetMinMax(self.center, self.halfExtents);
    ExpectSameBits(self, Box({2.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 1.0f}));
}

TEST(GmBoxAligned, UnionOfPointBoxesFromTheNullBox)
{
    // Negative half extents mark a box that holds nothing, so the first union yields the point
    // itself rather than a hull reaching to the origin.
    GmBoxAligned box = Box({0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f});
    box.Union(Box({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}));
    ExpectSameBits(box, Box({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}));
    // The points span -1..1, 0..2 and 3..5, which gives centre (0, 1, 4) and half extents of 1.
    box.Union(Box({-1.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}));
    ExpectSameBits(box, Box({0.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 1.0f}));
}

TEST(GmBoxAligned, UnionAndPlugTreeUnionDifferOnlyOnANaNExtent)
{
    const GmBoxAligned unit = Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const GmBoxAligned far = Box({4.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    // Negative on x alone, yet the whole box counts as empty in both kinds of merge.
    const GmBoxAligned negative = Box({9.0f, 9.0f, 9.0f}, {-1.0f, 5.0f, 5.0f});
    const GmBoxAligned nanX = Box({9.0f, 9.0f, 9.0f}, {kNaN, 1.0f, 1.0f});
    // On x the unit box covers -1..1 and the far one 3..5, so the hull is -1..5: centre 2, half
    // extent 3.
    const GmBoxAligned hull = Box({2.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 1.0f});

    struct Case {
        const char* name;
        GmBoxAligned start;
        GmBoxAligned other;
        GmBoxAligned afterUnion;
        GmBoxAligned afterPlugTree;
    };
    // Union treats a NaN x extent like an empty box and keeps the other operand.
    // AddValidPlugTreeBox merges it: on y, 8..10 joined with -1..1 gives -1..10, hence centre 4.5
    // and half extent 5.5.
    const Case cases[] = {
        {"both valid", unit, far, hull, hull},
        {"this negative", negative, far, far, far},
        {"other negative", unit, negative, unit, unit},
        {"both negative", negative, negative, negative, negative},
        {"this NaN", nanX, far, far, Box({6.5f, 4.5f, 4.5f}, {kNaN, 5.5f, 5.5f})},
        {"other NaN", unit, nanX, unit, Box({0.0f, 4.5f, 4.5f}, {1.0f, 5.5f, 5.5f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmBoxAligned united = c.start;
        united.Union(c.other);
        ExpectSameBits(united, c.afterUnion);
        GmBoxAligned plugTree = c.start;
        plugTree.AddValidPlugTreeBox(c.other);
        // A NaN corner never replaces a running corner, but the NaN box's own
        // corners start NaN and stay so.
        if (std::isnan(c.afterPlugTree.halfExtents.x)) {
            // The x axis is checked just for being NaN in one of the two fields, so the 6.5 in the
            // table is not compared; y and z must still match exactly, with x replaced by zero on
            // both sides.
            EXPECT_TRUE(std::isnan(plugTree.halfExtents.x) || std::isnan(plugTree.center.x));
            ExpectSameBits(GmVec3{0.0f, plugTree.center.y, plugTree.center.z},
                           GmVec3{0.0f, c.afterPlugTree.center.y, c.afterPlugTree.center.z});
            ExpectSameBits(GmVec3{0.0f, plugTree.halfExtents.y, plugTree.halfExtents.z},
                           GmVec3{0.0f, c.afterPlugTree.halfExtents.y, c.afterPlugTree.halfExtents.z});
        } else {
            ExpectSameBits(plugTree, c.afterPlugTree);
        }
    }
}

TEST(GmBoxAligned, UnionWithItself)
{
    GmBoxAligned box = Box({1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f});
    // The argument is the object being written, so its corners must be read before the result is
    // stored.
    box.Union(box);
    ExpectSameBits(box, Box({1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f}));
}

TEST(GmBoxAligned, PlugTreeValidity)
{
    GmBoxAligned box = Box({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
    box.SetInvalidForPlugTree();
    ExpectSameBits(box, Box({0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}));
    EXPECT_EQ(box.IsValidForPlugTreeRefresh(), 0);
    EXPECT_EQ(Box({}, {-1.0f, 5.0f, 5.0f}).IsValidForPlugTreeRefresh(), 0);
    // Validity looks at the x half extent: negative y and z pass. NaN passes as well, since it
    // does not compare as less than zero.
    EXPECT_EQ(Box({}, {0.0f, -1.0f, -1.0f}).IsValidForPlugTreeRefresh(), 1);
    EXPECT_EQ(Box({}, {kNaN, 1.0f, 1.0f}).IsValidForPlugTreeRefresh(), 1);
    // Onto an invalid box the other is copied even when invalid too.
    GmBoxAligned invalid;
    invalid.SetInvalidForPlugTree();
    const GmBoxAligned otherInvalid = Box({7.0f, 7.0f, 7.0f}, {-2.0f, 1.0f, 1.0f});
    invalid.AddValidPlugTreeBox(otherInvalid);
    ExpectSameBits(invalid, otherInvalid);
}

TEST(GmBoxAligned, TestInterIsInclusiveAndLetsNaNThrough)
{
    // On x the boxes overlap while the centre distance is at most the sum of half extents, here 1
    // + 1 = 2: a distance of 2 touches, 2.0001 is apart. A comparison with NaN is false, so that
    // axis cannot separate the boxes, though another still can.
    const GmBoxAligned unit = Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    struct Case {
        const char* name;
        GmBoxAligned other;
        int expected;
    };
    const Case cases[] = {
        {"overlapping", Box({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}), 1},
        {"touching on x", Box({2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}), 1},
        {"apart on x", Box({2.0001f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}), 0},
        {"apart on y", Box({0.0f, -2.5f, 0.0f}, {1.0f, 1.0f, 1.0f}), 0},
        {"apart on z", Box({0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 1.0f}), 0},
        {"NaN centre", Box({kNaN, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}), 1},
        {"NaN extent", Box({50.0f, 0.0f, 0.0f}, {kNaN, 1.0f, 1.0f}), 1},
        {"NaN on a meeting axis, apart on another", Box({kNaN, 0.0f, 9.0f}, {1.0f, 1.0f, 1.0f}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit.TestInter(c.other), c.expected) << c.name;
        EXPECT_EQ(c.other.TestInter(unit), c.expected) << c.name << " (swapped)";
    }
}

TEST(GmBoxAligned, SetMultUsesTheAbsoluteRotationOnTheHalfExtents)
{
    // Swapping x and z with a reflection: half extents (1, 2, 3) become
    // (3, 2, 1) and stay positive.
    GmIso4 swap;
    // The three vectors are the images of the axes, so centre (1, 2, 3) maps to 1 * (0, 0, -1) + 2
    // * (0, 1, 0) + 3 * (1, 0, 0) = (3, 2, -1), then x gains 10. Without the absolute values the z
    // half extent would be -1.
    swap.Set({{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {10.0f, 0.0f, 0.0f});
    GmBoxAligned box;
    box.SetMult(Box({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}), swap);
    ExpectSameBits(box, Box({13.0f, 2.0f, -1.0f}, {3.0f, 2.0f, 1.0f}));

    // Row sums add the z term last; the centre takes the translation after.
    GmIso4 t;
    t.rotation = gm_test::CancellingRows();
    t.translation = {kTiny, kTiny, kTiny};
    const GmBoxAligned ones = Box({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f});
    GmBoxAligned moved;
    moved.SetMult(ones, t);
    // (1 - 1) + tiny leaves tiny, and the translation doubles it. Adding tiny before the ones
    // cancel would lose it to rounding.
    ExpectSameBits(moved.center, {2.0f * kTiny, 2.0f * kTiny, 2.0f * kTiny});
    // |1|*1 + |-1|*1 + |tiny|*(-1): (1 + 1) - tiny rounds back to 2.
    ExpectSameBits(moved.halfExtents, {2.0f, 2.0f, 2.0f});
    GmBoxAligned inPlace = ones;
    inPlace.Mult(t);
    ExpectSameBits(inPlace, moved);
}

TEST(GmBoxAligned, LongestAxisKeepsTheEarlierOnTies)
{
    struct Case {
        GmVec3 half;
        GmAxis expected;
    };
    // A later axis wins only by being strictly longer: (1, 2, 2) stays on Y and (3, 2, 3) on X.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, GmAxis::X}, {{1.0f, 2.0f, 2.0f}, GmAxis::Y}, {{1.0f, 2.0f, 3.0f}, GmAxis::Z},
        {{3.0f, 2.0f, 3.0f}, GmAxis::X}, {{1.0f, 0.0f, 2.0f}, GmAxis::Z},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Box({}, c.half).LongestAxis(), c.expected) << c.half.x << " " << c.half.y << " " << c.half.z;
    }
}

TEST(GmBoxAligned, ScalarHelpers)
{
    EXPECT_EQ(GmBoxAligned::ClampScalarForGmSurf(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(GmBoxAligned::ClampScalarForGmSurf(-2.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(GmBoxAligned::ClampScalarForGmSurf(0.5f, 0.0f, 1.0f), 0.5f);
    // NaN fails both bound comparisons and comes back unchanged.
    EXPECT_TRUE(std::isnan(GmBoxAligned::ClampScalarForGmSurf(kNaN, 0.0f, 1.0f)));
    // The upper bound is tested first.
    EXPECT_EQ(GmBoxAligned::ClampScalarForGmSurf(5.0f, 10.0f, 1.0f), 1.0f);
    EXPECT_EQ(GmBoxAligned::SatAxisOverlapsForGmSurf(2.0f, 2.0f), 1);
    // The sign of the distance is ignored: |-2| is more than 1, so the axis separates.
    EXPECT_EQ(GmBoxAligned::SatAxisOverlapsForGmSurf(-2.0f, 1.0f), 0);
    EXPECT_EQ(GmBoxAligned::SatAxisOverlapsForGmSurf(kNaN, 1.0f), 1);
    EXPECT_EQ(GmBoxAligned::SatAxisOverlapsForGmSurf(1.0f, kNaN), 1);
}

TEST(GmBoxAligned, OrientedOverlapOfAlignedBoxesIsInclusive)
{
    const GmBoxAligned a = Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const GmBoxAligned b = Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    GmIso4 place;
    place.SetIdentity();
    place.translation = {2.0f, 0.0f, 0.0f};
    // The pose places b in a's frame, and the third argument must be the absolute value of that
    // same pose's rotation.
    EXPECT_EQ(a.OverlapsOrientedRelativeTo(b, place, place.rotation.Absolute()), 1);
    place.translation = {2.0001f, 0.0f, 0.0f};
    EXPECT_EQ(a.OverlapsOrientedRelativeTo(b, place, place.rotation.Absolute()), 0);
}

TEST(GmBoxAligned, OrientedOverlapSeparatesOnTheOtherBoxsAxis)
{
    // A thin bar turned 45 degrees about z, lying across the corner of the
    // unit box: every axis of the unit box overlaps, the bar's short axis
    // separates.
    const float s = 0.70710677f;
    GmIso4 place;
    place.Set({{-s, s, 0.0f}, {s, s, 0.0f}, {0.0f, 0.0f, -1.0f}}, {1.2f, 1.2f, 0.0f});
    const GmBoxAligned a = Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const GmBoxAligned bar = Box({0.0f, 0.0f, 0.0f}, {2.0f, 0.05f, 0.05f});
    // Along (s, s, 0) the centre lies 2.4 * s, about 1.70, away, while the radii add up to 2 * s +
    // 0.05, about 1.46, so the boxes are apart.
    EXPECT_EQ(a.OverlapsOrientedRelativeTo(bar, place, place.rotation.Absolute()), 0);
    GmBoxAligned bounds;
    bounds.SetMult(bar, place);
    // The bar's axis-aligned bounds do overlap the unit box, which shows that the coarser test
    // cannot find this gap.
    EXPECT_EQ(a.TestInter(bounds), 1);
    // Moved onto the corner it touches.
    place.translation = {0.9f, 0.9f, 0.0f};
    // At 0.9 the distance falls to 1.8 * s, about 1.27, which is below 1.46.
    EXPECT_EQ(a.OverlapsOrientedRelativeTo(bar, place, place.rotation.Absolute()), 1);
}

}  // namespace gm_box_aligned_test
