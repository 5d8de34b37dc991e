/*
 * Pins the exact results of a packed colour, a pixel rectangle and a texture-coordinate set. The
 * coordinate tests create a set with a dimension and count, store values by index, then resize or
 * scale it and read back through a four-component view. Those reads go through ExpectSameBits, so
 * a changed rounding or zero sign fails. Bad indices must throw std::out_of_range.
 */
#include "engine/core/gx/GxBGRAColor.h"
#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/core/gx/SGxPixRect.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

namespace gx_test {

u32 Bits(float value)
{
    // Comparing encodings tells -0.0 from 0.0, which float equality does not.
    return std::bit_cast<u32>(value);
}

void ExpectSameBits(const GxTexCoord4& actual, const GxTexCoord4& expected)
{
    EXPECT_EQ(Bits(actual.u), Bits(expected.u));
    EXPECT_EQ(Bits(actual.v), Bits(expected.v));
    EXPECT_EQ(Bits(actual.w), Bits(expected.w));
    EXPECT_EQ(Bits(actual.q), Bits(expected.q));
}

TEST(GxBGRAColor, SetAlphaReplacesOnlyTheTopByte)
{
    GxBGRAColor color;
    EXPECT_EQ(color.value, 0u);
    color.value = 0x12345678u;
    // 0xAB lands in bits 24 to 31; the low 0x345678 must survive both this write and the later
    // zero.
    color.SetAlpha(0xAB);
    EXPECT_EQ(color.value, 0xAB345678u);
    color.SetAlpha(0);
    EXPECT_EQ(color.value, 0x00345678u);
}

TEST(SGxPixRect, DefaultsToZero)
{
    EXPECT_EQ(SGxPixRect{}, (SGxPixRect{0, 0, 0, 0}));
}

TEST(GxTexCoordSet, DefaultIsEmptyAndTwoDimensional)
{
    const GxTexCoordSet set;
    EXPECT_EQ(set.Dimension(), GxTexCoordDimension::Two);
    EXPECT_TRUE(set.Empty());
    EXPECT_EQ(set.Data2(), nullptr);
    EXPECT_THROW(static_cast<void>(set.Coordinate4At(0)), std::out_of_range);
}

struct DimensionCase {
    GxTexCoordDimension dimension;
    GxTexCoord4 stored;  // what reads back after storing (1, 2, 3, 4)
};

TEST(GxTexCoordSet, KeepsTheComponentsOfItsDimensionAndReadsTheRestAsOne)
{
    const DimensionCase cases[] = {
        {GxTexCoordDimension::Two, {1.0f, 2.0f, 1.0f, 1.0f}},
        {GxTexCoordDimension::Three, {1.0f, 2.0f, 3.0f, 1.0f}},
        {GxTexCoordDimension::Four, {1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const DimensionCase& c : cases) {
        SCOPED_TRACE(static_cast<u32>(c.dimension));
        GxTexCoordSet set;
        set.Create(c.dimension, 3);
        EXPECT_EQ(set.Dimension(), c.dimension);
        EXPECT_EQ(set.Count(), 3u);
        const bool twoD = c.dimension == GxTexCoordDimension::Two;
        // A fresh coordinate has zeros in its stored components and ones in the rest: (0, 0, 1, 1)
        // for Two, (0, 0, 0, 1) for Three, (0, 0, 0, 0) for Four.
        ExpectSameBits(set.Coordinate4At(2), {0.0f, 0.0f, twoD ? 1.0f : 0.0f, c.dimension == GxTexCoordDimension::Four ? 0.0f : 1.0f});

        set.SetCoordinate(1, {1.0f, 2.0f, 3.0f, 4.0f});
        ExpectSameBits(set.Coordinate4At(1), c.stored);
        ExpectSameBits(set.Coordinate4At(0), set.Coordinate4At(2));  // neighbours untouched
        EXPECT_EQ(set.Data2() != nullptr, twoD);

        // Index 3 equals the count, so it is the first one out of range.
        EXPECT_THROW(static_cast<void>(set.Coordinate4At(3)), std::out_of_range);
        EXPECT_THROW(set.SetCoordinate(3, 0.0f, 0.0f, 0.0f, 0.0f), std::out_of_range);
    }
}

TEST(GxTexCoordSet, ResizeKeepsCoordinatesAndAppendsZeros)
{
    GxTexCoordSet set;
    set.Create(GxTexCoordDimension::Three, 2);
    // The 8 has no slot in three dimensions, which is why q reads back as 1 below.
    set.SetCoordinate(1, 5.0f, 6.0f, 7.0f, 8.0f);
    set.Resize(4);
    ASSERT_EQ(set.Count(), 4u);
    ExpectSameBits(set.Coordinate4At(1), {5.0f, 6.0f, 7.0f, 1.0f});
    ExpectSameBits(set.Coordinate4At(3), {0.0f, 0.0f, 0.0f, 1.0f});
    set.Resize(1);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_THROW(static_cast<void>(set.Coordinate4At(1)), std::out_of_range);

    GxTexCoordSet flat;
    flat.Create(GxTexCoordDimension::Two, 1);
    flat.SetCoordinate(0, -1.0f, 2.0f, 0.0f, 0.0f);
    flat.Resize(2);
    // A fatal check, since the next lines index the pointer.
    ASSERT_NE(flat.Data2(), nullptr);
    EXPECT_EQ(flat.Data2()[0].u, -1.0f);
    EXPECT_EQ(flat.Data2()[1].v, 0.0f);
}

TEST(GxTexCoordSet, ScaleOffsetRoundsProductThenSum)
{
    // u * s + o rounded twice differs from a fused multiply-add here: the
    // product is a tie that rounds to even before the offset is added.
    const float u = 1.0f + 0x1p-12f;
    GxTexCoordSet set;
    set.Create(GxTexCoordDimension::Two, 2);
    set.SetCoordinate(0, u, 3.0f, 0.0f, 0.0f);
    set.SetCoordinate(1, -0.0f, 0.5f, 0.0f, 0.0f);
    set.Apply2DScaleOffset(u, 0.25f, -1.0f, -0.0f);

    // u * u is 1 + 2^-11 + 2^-24, halfway between two floats, and rounds to 1 + 2^-11; subtracting
    // 1 leaves 2^-11. A fused version would keep the extra 2^-24.
    EXPECT_EQ(Bits(set.Coordinate4At(0).u), Bits(0x1p-11f));
    EXPECT_EQ(Bits(set.Coordinate4At(0).v), Bits(0.75f));
    EXPECT_EQ(Bits(set.Coordinate4At(1).u), Bits(-1.0f));
    EXPECT_EQ(Bits(set.Coordinate4At(1).v), Bits(0.125f));

    GxTexCoordSet deep;
    deep.Create(GxTexCoordDimension::Four, 1);
    deep.SetCoordinate(0, 1.0f, 1.0f, 1.0f, 1.0f);
    // On a two-dimensional set this would turn 1 into 1 * 2 + 1 = 3.
    deep.Apply2DScaleOffset(2.0f, 2.0f, 1.0f, 1.0f);
    ExpectSameBits(deep.Coordinate4At(0), {1.0f, 1.0f, 1.0f, 1.0f});  // not two-dimensional: untouched
}

}  // namespace gx_test
