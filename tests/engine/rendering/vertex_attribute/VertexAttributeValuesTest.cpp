/*
 * Checks the owning container for one vertex attribute: a declared type plus an array of the
 * matching record kind, held in a variant. The tests build arrays from a type and count, from a
 * vector or from a texture coordinate set, then edit them and compare the whole content. Range
 * edits that do not fit are expected to do nothing, and a mutable view taken from the container
 * writes into the same records.
 */
#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/rendering/vertex_attribute/VertexAttributeValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace vertex_attribute_values_test {

// The result of Values is dereferenced unchecked, so this helper may only be given arrays that
// hold floats.
std::vector<float> Floats(const VertexAttributeValues& values)
{
    return *values.Values<float>();
}

VertexAttributeValues FiveFloats()
{
    // a b c d e
    return VertexAttributeValues(std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
}


TEST(VertexAttributeValues, UnmaterializedTypesBecomeFloat1Zeros)
{
    // Neither Unused nor the unknown value 200 has a record kind. The container falls back to
    // Float1 but keeps the requested count, filled with zeros.
    for (const auto& [type, count] : {std::pair{EPlugVDclType_Unused, 5u}, std::pair{static_cast<EPlugVDclType>(200), 3u}}) {
        const VertexAttributeValues values(type, count);
        EXPECT_EQ(values.Type(), EPlugVDclType_Float1);
        ASSERT_NE(values.Values<float>(), nullptr);
        EXPECT_EQ(Floats(values), std::vector<float>(count, 0.0f));
    }
}

TEST(VertexAttributeValues, EveryMaterializedTypeHoldsItsOwnRecordKind)
{
    // The variant index must equal the numeric type value, both for the whole array and for a
    // single value. Reordering the enum or either variant breaks this.
    for (u32 t = 0; t < PlugVDclMaterializedTypeCount; ++t) {
        const VertexAttributeValues values(static_cast<EPlugVDclType>(t), 2);
        EXPECT_EQ(values.Type(), static_cast<EPlugVDclType>(t));
        EXPECT_EQ(values.StorageValues().index(), t);
        EXPECT_EQ(values.Count(), 2u);
        EXPECT_EQ(values.ValueAt(1).index(), t);
    }
}

TEST(VertexAttributeValues, SetValueAtRefusesOtherKindsAndBadIndices)
{
    VertexAttributeValues values(EPlugVDclType_Float3, 2);
    EXPECT_FALSE(values.SetValueAt(0, GmVec2{1.0f, 2.0f}));
    EXPECT_FALSE(values.SetValueAt(2, GmVec3{1.0f, 2.0f, 3.0f}));
    // The two refused writes must not have touched the first record.
    EXPECT_EQ((*values.Values<GmVec3>())[0].x, 0.0f);

    EXPECT_TRUE(values.SetValueAt(1, GmVec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(std::get<GmVec3>(values.ValueAt(1)).z, 3.0f);
    // Reading past the end throws, unlike SetValueAt, which returns false for the same index.
    EXPECT_THROW(values.ValueAt(2), std::out_of_range);

    // Same layout, other kind.
    VertexAttributeValues shorts(EPlugVDclType_Short2, 1);
    EXPECT_FALSE(shorts.SetValueAt(0, VertexShort2N{{1, 2}}));
}

TEST(VertexAttributeValues, MoveRangeCopiesAsThroughATemporary)
{
    struct Case {
        u32 destination, source, count;
        std::vector<float> expected;
    };
    // Overlapping ranges must behave as if the source were copied out first. For {1, 0, 3} a plain
    // forward copy would spread the first value and give 1 1 1 1 5 instead of 1 1 2 3 5; for {0,
    // 1, 3} a backward copy would give 4 4 4 4 5. In {2, 0, 4} the destination would end at 6 of
    // 5, so nothing is moved, not even the part that fits.
    const Case cases[] = {
        {1, 0, 3, {1, 1, 2, 3, 5}},  // a a b c e
        {0, 1, 3, {2, 3, 4, 4, 5}},  // b c d d e
        {2, 0, 4, {1, 2, 3, 4, 5}},  // too long for the destination
        {0, 6, 0, {1, 2, 3, 4, 5}},  // index beyond the count
        {3, 3, 2, {1, 2, 3, 4, 5}},  // same place
        {0, 3, 0, {1, 2, 3, 4, 5}},
        {3, 0, 2, {1, 2, 3, 1, 2}},
        {0, 5, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        VertexAttributeValues values = FiveFloats();
        values.MoveRange(c.destination, c.source, c.count);
        EXPECT_EQ(Floats(values), c.expected) << c.destination << ' ' << c.source << ' ' << c.count;
    }
}

TEST(VertexAttributeValues, InsertAndEraseRanges)
{
    struct Case {
        bool insert;
        u32 index, count;
        std::vector<float> expected;
    };
    // Inserting at 5, the count, appends zeros, but 6 is past the end and is ignored. Erasing 3
    // from index 3 would end at 6, so the call is dropped rather than shortened to the two values
    // that exist.
    const Case cases[] = {
        {false, 2, 0, {1, 2, 3, 4, 5}},
        {true, 2, 0, {1, 2, 3, 4, 5}},
        {true, 5, 2, {1, 2, 3, 4, 5, 0, 0}},
        {true, 6, 1, {1, 2, 3, 4, 5}},
        {true, 1, 1, {1, 0, 2, 3, 4, 5}},
        {false, 5, 0, {1, 2, 3, 4, 5}},
        {false, 3, 3, {1, 2, 3, 4, 5}},
        {false, 3, 2, {1, 2, 3}},
        {false, 0, 5, {}},
    };
    for (const Case& c : cases) {
        VertexAttributeValues values = FiveFloats();
        if (c.insert) {
            values.InsertDefault(c.index, c.count);
        } else {
            values.Erase(c.index, c.count);
        }
        EXPECT_EQ(Floats(values), c.expected) << c.insert << ' ' << c.index << ' ' << c.count;
    }
    VertexAttributeValues values = FiveFloats();
    values.Resize(2);
    EXPECT_EQ(Floats(values), (std::vector<float>{1, 2}));
    values.Clear();
    EXPECT_EQ(values.Count(), 0u);
}

TEST(VertexAttributeValues, TexCoordSetConversions)
{
    GxTexCoordSet set;
    EXPECT_FALSE(VertexAttributeValues(EPlugVDclType_ColorD3D, 1).ToTexCoordSet(set));

    // The set starts with another dimension and three coordinates, so the conversion has to
    // replace both, even when the source is empty.
    set.Create(GxTexCoordDimension::Four, 3);
    EXPECT_TRUE(VertexAttributeValues(EPlugVDclType_Float2, 0).ToTexCoordSet(set));
    EXPECT_EQ(set.Dimension(), GxTexCoordDimension::Two);
    EXPECT_EQ(set.Count(), 0u);

    EXPECT_TRUE(VertexAttributeValues(std::vector<GmVec2>{{0.25f, 0.5f}}).ToTexCoordSet(set));
    const GxTexCoord4 c = set.Coordinate4At(0);
    EXPECT_EQ(c.u, 0.25f);
    EXPECT_EQ(c.v, 0.5f);
    // Components the source lacks read back as 1, not 0.
    EXPECT_EQ(c.w, 1.0f);
    EXPECT_EQ(c.q, 1.0f);

    GxTexCoordSet three;
    three.Create(GxTexCoordDimension::Three, 1);
    // The 0 given for q has no place in a three-component set; after the round trip q reads as 1.
    three.SetCoordinate(0, GxTexCoord4{0.1f, 0.2f, 0.3f, 0.0f});
    const VertexAttributeValues values(three);
    ASSERT_EQ(values.Type(), EPlugVDclType_Float3);
    const GmVec3 v = (*values.Values<GmVec3>())[0];
    // Comparing bits demands an exact copy, with no rounding on the way.
    EXPECT_EQ(std::bit_cast<u32>(v.x), std::bit_cast<u32>(0.1f));
    EXPECT_EQ(std::bit_cast<u32>(v.z), std::bit_cast<u32>(0.3f));
    GxTexCoordSet back;
    ASSERT_TRUE(values.ToTexCoordSet(back));
    EXPECT_EQ(back.Dimension(), GxTexCoordDimension::Three);
    EXPECT_EQ(back.Coordinate4At(0).w, 0.3f);
    EXPECT_EQ(back.Coordinate4At(0).q, 1.0f);

    GxTexCoordSet four;
    four.Create(GxTexCoordDimension::Four, 1);
    four.SetCoordinate(0, GxTexCoord4{1, 2, 3, 4});
    EXPECT_EQ(VertexAttributeValues(four).Type(), EPlugVDclType_Float4);
    // An empty default set still needs a type, and it maps to Float2.
    EXPECT_EQ(VertexAttributeValues(GxTexCoordSet{}).Type(), EPlugVDclType_Float2);
}

TEST(VertexAttributeValues, MutableViewWritesIntoTheArray)
{
    VertexAttributeValues values(EPlugVDclType_Float4, 2);
    const VertexAttributeMutableView view = values.MutableView();
    EXPECT_TRUE(view.IsBound());
    EXPECT_EQ(view.Type(), EPlugVDclType_Float4);
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_TRUE(view.SetAt(1, GmVec4{1, 2, 3, 4}));
    EXPECT_EQ((*values.Values<GmVec4>())[1].w, 4.0f);

    VertexAttributeValues empty(EPlugVDclType_Float2, 0);
    const VertexAttributeMutableView emptyView = empty.MutableView();
    EXPECT_TRUE(emptyView.IsBound());
    EXPECT_EQ(emptyView.Count(), 0u);
    // With no records the view still holds the GmVec2 pointer alternative, only with a null value.
    // That is why it counts as bound while each access is refused.
    ASSERT_NE(std::get_if<GmVec2*>(&emptyView.StorageValues()), nullptr);
    EXPECT_EQ(std::get<GmVec2*>(emptyView.StorageValues()), nullptr);
    VertexAttributeValue out;
    EXPECT_FALSE(emptyView.GetAt(0, out));
}

}  // namespace vertex_attribute_values_test
