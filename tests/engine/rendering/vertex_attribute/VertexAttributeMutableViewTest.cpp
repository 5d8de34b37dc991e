/*
 * Checks a typed view over vertex records that the caller owns, and the byte-array wrapper built
 * on top of it. The view pairs a declared type with a record pointer and a count; reads and writes
 * go through a variant and return false instead of throwing.
 */
#include "engine/rendering/vertex_attribute/CStridedArrayBytes.h"
#include "engine/rendering/vertex_attribute/VertexAttributeMutableView.h"

#include <gtest/gtest.h>

#include <array>

TEST(VertexAttributeMutableView, DefaultViewRefusesEveryAccess)
{
    const VertexAttributeMutableView view;
    EXPECT_FALSE(view.IsBound());
    EXPECT_EQ(view.Type(), EPlugVDclType_Unused);
    EXPECT_EQ(view.Count(), 0u);
    // The 7 is a marker: a refused read must leave the output as it was.
    VertexAttributeValue out = 7.0f;
    EXPECT_FALSE(view.GetAt(0, out));
    EXPECT_FALSE(view.SetAt(0, 1.0f));
    EXPECT_EQ(std::get<float>(out), 7.0f);
}

TEST(VertexAttributeMutableView, ReadsAndWritesOnlyItsRecordKind)
{
    std::array<VertexShort2, 2> records{};
    const VertexAttributeMutableView view(EPlugVDclType_Short2, records.data(), 2);
    // Short2N has the same two-short shape as Short2, yet it is refused because the kind of record
    // decides, not the layout.
    EXPECT_FALSE(view.SetAt(0, VertexShort2N{{1, 2}}));
    EXPECT_TRUE(view.SetAt(1, VertexShort2{{-3, 4}}));
    EXPECT_EQ(records[1].value[0], -3);
    // Index 2 equals the count, so it is the first one out of range.
    EXPECT_FALSE(view.SetAt(2, VertexShort2{{1, 1}}));

    VertexAttributeValue out;
    ASSERT_TRUE(view.GetAt(1, out));
    EXPECT_EQ(std::get<VertexShort2>(out).value[1], 4);
    EXPECT_FALSE(view.GetAt(2, out));

    // A null pointer with a count is bound but gives nothing.
    const VertexAttributeMutableView nullView(EPlugVDclType_Float1, static_cast<float*>(nullptr), 3);
    EXPECT_TRUE(nullView.IsBound());
    EXPECT_FALSE(nullView.GetAt(0, out));
    EXPECT_FALSE(nullView.SetAt(0, 1.0f));
}

TEST(VertexAttributeMutableView, KeepsADeclaredTypeThatDoesNotNameTheRecord)
{
    std::array<float, 1> records{};
    // The declared type says four floats but the records are single floats. Type() reports the
    // declaration, while access follows the pointer's record kind, so a float write succeeds.
    const VertexAttributeMutableView view(EPlugVDclType_Float4, records.data(), 1);
    EXPECT_EQ(view.Type(), EPlugVDclType_Float4);
    EXPECT_TRUE(view.SetAt(0, 2.5f));
    EXPECT_EQ(records[0], 2.5f);
}

TEST(CStridedArrayBytes, WrapsAView)
{
    CStridedArray<unsigned char> unbound;
    EXPECT_FALSE(unbound.IsBound());
    VertexAttributeValue out;
    EXPECT_FALSE(unbound.GetAt(0, out));

    std::array<GxBGRAColor, 2> colors{};
    const CStridedArray<unsigned char> bytes(VertexAttributeMutableView(EPlugVDclType_ColorD3D, colors.data(), 2));
    EXPECT_TRUE(bytes.IsBound());
    EXPECT_EQ(bytes.DeclaredType(), EPlugVDclType_ColorD3D);
    EXPECT_EQ(bytes.Count(), 2u);
    EXPECT_TRUE(bytes.SetAt(1, GxBGRAColor{0x11223344u}));
    EXPECT_EQ(colors[1].value, 0x11223344u);
    // The wrapper keeps the view's kind check: a float does not fit colour records.
    EXPECT_FALSE(bytes.SetAt(0, 1.0f));
}
