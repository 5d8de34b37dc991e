/*
 * Checks the lookup functions that describe vertex declarations and their storage types. Two
 * compile-time asserts cover validity. The tests then walk literal tables, one keyed by
 * declaration and one by numeric type value, and compare each query with its row, so a change to
 * an enum's numbering or a lookup table shows up as a failing row.
 */
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"

#include <gtest/gtest.h>

static_assert(PlugVDclIsValid(EPlugVDcl_TangentV1) && !PlugVDclIsValid(static_cast<EPlugVDcl>(22)));
static_assert(PlugVDclTypeIsMaterialized(EPlugVDclType_Half4) && !PlugVDclTypeIsMaterialized(EPlugVDclType_Unused));

TEST(PlugVDclQueries, DeclarationTable)
{
    struct Row {
        EPlugVDcl declaration;
        EPlugVDclType type;
        EPlugVDclSpace space;
    };
    // The last row uses 22, which is not a valid declaration: the queries must still answer, with
    // Unused and Invariant.
    const Row rows[] = {
        {EPlugVDcl_Position, EPlugVDclType_Float3, EPlugVDclSpace::Point},
        {EPlugVDcl_Position1, EPlugVDclType_Float3, EPlugVDclSpace::Point},
        {EPlugVDcl_PositionT, EPlugVDclType_Float4, EPlugVDclSpace::Invariant},
        {EPlugVDcl_BlendWeight, EPlugVDclType_Float1, EPlugVDclSpace::Invariant},
        {EPlugVDcl_BlendIndices, EPlugVDclType_UByte4, EPlugVDclSpace::Invariant},
        {EPlugVDcl_Normal, EPlugVDclType_Float3, EPlugVDclSpace::Direction},
        {EPlugVDcl_Normal1, EPlugVDclType_Float3, EPlugVDclSpace::Direction},
        {EPlugVDcl_PointSize, EPlugVDclType_Float1, EPlugVDclSpace::Invariant},
        {EPlugVDcl_Color0, EPlugVDclType_ColorD3D, EPlugVDclSpace::Invariant},
        {EPlugVDcl_Color1, EPlugVDclType_ColorD3D, EPlugVDclSpace::Invariant},
        {EPlugVDcl_TexCoord0, EPlugVDclType_Float2, EPlugVDclSpace::Invariant},
        {EPlugVDcl_TexCoord7, EPlugVDclType_Float2, EPlugVDclSpace::Invariant},
        {EPlugVDcl_TangentU, EPlugVDclType_Float3, EPlugVDclSpace::Direction},
        {EPlugVDcl_TangentU1, EPlugVDclType_Float3, EPlugVDclSpace::Direction},
        {EPlugVDcl_TangentV, EPlugVDclType_Float3, EPlugVDclSpace::Direction},
        {EPlugVDcl_TangentV1, EPlugVDclType_Float3, EPlugVDclSpace::Direction},
        {static_cast<EPlugVDcl>(22), EPlugVDclType_Unused, EPlugVDclSpace::Invariant},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PlugVDclDefaultType(row.declaration), row.type) << row.declaration;
        EXPECT_EQ(PlugVDclSpace(row.declaration), row.space) << row.declaration;
    }
    // One declaration from inside the texture coordinate range and one outside it.
    EXPECT_TRUE(PlugVDclIsTexCoord(EPlugVDcl_TexCoord3));
    EXPECT_FALSE(PlugVDclIsTexCoord(EPlugVDcl_TangentU));
}

TEST(PlugVDclQueries, TypeTable)
{
    // Both arrays are indexed by the numeric type value, so their order must follow the enum. Size
    // can't be derived from the component count: entry 2 has 3 components in 12 bytes, while entry
    // 13 packs 3 into 4. The last two entries have no storage and expect 0.
    const u32 bytes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 0, 0};
    const u32 components[] = {1, 2, 3, 4, 4, 4, 2, 4, 4, 2, 4, 2, 4, 3, 3, 2, 4, 0, 0};
    for (u32 t = 0; t < 19; ++t) {
        EXPECT_EQ(PlugVDclTypeByteCount(static_cast<EPlugVDclType>(t)), bytes[t]) << t;
        EXPECT_EQ(PlugVDclTypeComponentCount(static_cast<EPlugVDclType>(t)), components[t]) << t;
    }
}
