/*
 * Checks how a visual hands out its vertex data: strided views for reading and writing, the
 * tangent lookup, and the byte size of one vertex. A visual can hold classic arrays of its own and
 * can also carry vertex streams, and the tests pin down which source answers. They fill a visual
 * by hand, ask for a view, and read back through a different path, so a write that landed in a
 * temporary copy would be noticed.
 */
#include "engine/rendering/CPlugVisual3D.h"

#include "VertexStreamFixtures.h"
#include "VisualFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace c_plug_visual_vertex_access_test {

using vertex_stream_fixtures::MakeStream;
using vertex_stream_fixtures::ZeroDecl;
using visual_fixtures::TestVisual3D;
using visual_fixtures::TwoDimensionalSet;


TEST(CPlugVisualVertexAccess, ClassicArraysAreWrittenInPlace)
{
    TestVisual3D visual;
    // The classic array must have its size before the view is taken, since the view's count of 4
    // comes from it.
    visual.positions.assign(4, GmVec3{});
    CStridedArray<GmVec3> positions;
    ASSERT_EQ(visual.GetStridedVertexElem(positions, EPlugVDcl_Position), 1);
    EXPECT_TRUE(positions.IsBound());
    EXPECT_EQ(positions.Count(), 4u);
    EXPECT_TRUE(positions.SetAt(2, GmVec3{1, 2, 3}));
    EXPECT_EQ(visual.Positions()[2].y, 2.0f);

    // Positions are stored as GmVec3, so a GmVec4 view is refused with 0 and the view object stays
    // unbound.
    CStridedArray<GmVec4> wrongKind;
    EXPECT_EQ(visual.GetStridedVertexElem(wrongKind, EPlugVDcl_Position), 0);
    EXPECT_FALSE(wrongKind.IsBound());

    // An empty classic array still counts as found: the call returns 1 and gives a view with no
    // elements and a null data pointer. Callers therefore have to check the count as well as the
    // result.
    CStridedArray<GmVec3> normals;
    ASSERT_EQ(visual.GetStridedVertexElem(normals, EPlugVDcl_Normal), 1);
    EXPECT_EQ(normals.Count(), 0u);
    EXPECT_EQ(normals.Data(), nullptr);

    // Blend weights have no classic array to fall back on, so without a stream the request fails.
    CStridedArray<float> none;
    EXPECT_EQ(visual.GetStridedVertexElem(none, EPlugVDcl_BlendWeight), 0);
}

TEST(CPlugVisualVertexAccess, StreamAttributesWinOverClassicArrays)
{
    TestVisual3D visual;
    visual.colors.assign(2, GmVec4{});
    auto model = MakeStream(2, {ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_ColorD3D, 2)});
    auto stream = MakeMwNod<CPlugVertexStream>();
    // The stream starts out sharing the model's content. Its dirty flag is cleared so that the
    // later check shows that taking a view does not set it.
    stream->SetStreamModel(model.Get());
    stream->SetDirty(0);
    visual.VertexStreamAdd(stream.Get());

    // The classic colours are GmVec4 and would fit this view, but the stream holds Color0 as
    // packed colours. The mismatch gives 0; there is no fallback to the classic array.
    CStridedArray<GmVec4> floats;
    EXPECT_EQ(visual.GetStridedVertexElem(floats, EPlugVDcl_Color0), 0);
    CStridedArray<GxBGRAColor> colors;
    ASSERT_EQ(visual.GetStridedVertexElem(colors, EPlugVDcl_Color0), 1);
    EXPECT_EQ(stream->StreamModel(), nullptr);  // the view is of the stream's own copy
    EXPECT_FALSE(stream->IsDirty());
    EXPECT_TRUE(colors.SetAt(1, GxBGRAColor{0xFF00FF00u}));
    // The write must show up in the stream, while the model keeps its zero, because other users of
    // the model must not see the change.
    VertexAttributeValue value;
    ASSERT_TRUE(stream->AttributeValueAt(EPlugVDcl_Color0, 1, value));
    EXPECT_EQ(std::get<GxBGRAColor>(value).value, 0xFF00FF00u);
    ASSERT_TRUE(model->AttributeValueAt(EPlugVDcl_Color0, 1, value));
    EXPECT_EQ(std::get<GxBGRAColor>(value).value, 0u);

    CStridedArray<unsigned char> bytes;
    // A byte view carries no element type of its own, so the caller names the expected type, and
    // it has to equal the stored one.
    EXPECT_EQ(visual.GetStridedVertexElem(bytes, EPlugVDcl_Color0, EPlugVDclType_Float4), 0);
    ASSERT_EQ(visual.GetStridedVertexElem(bytes, EPlugVDcl_Color0, EPlugVDclType_ColorD3D), 1);
    EXPECT_EQ(bytes.DeclaredType(), EPlugVDclType_ColorD3D);
    EXPECT_EQ(bytes.Count(), 2u);
}

TEST(CPlugVisualVertexAccess, ByteViewsOverClassicArrays)
{
    TestVisual3D visual;
    visual.colors.assign(3, GmVec4{});
    CStridedArray<unsigned char> bytes;
    EXPECT_EQ(visual.GetStridedVertexElem(bytes, EPlugVDcl_Color0, EPlugVDclType_ColorD3D), 0);
    ASSERT_EQ(visual.GetStridedVertexElem(bytes, EPlugVDcl_Color0, EPlugVDclType_Float4), 1);
    // The count is in elements, not bytes: three colours give 3, although they take 48 bytes.
    EXPECT_EQ(bytes.Count(), 3u);
    EXPECT_TRUE(bytes.SetAt(0, GmVec4{1, 2, 3, 4}));
    EXPECT_EQ(visual.Colors()[0].w, 4.0f);
    // A byte view still checks the type of the value written, so a GmVec3 cannot partly overwrite
    // a GmVec4.
    EXPECT_FALSE(bytes.SetAt(0, GmVec3{}));

    CPlugVisual plain;
    CStridedArray<GmVec3> typed;
    EXPECT_EQ(plain.GetStridedVertexElem(typed, EPlugVDcl_Position), 0);
    EXPECT_EQ(plain.GetStridedVertexElem(bytes, EPlugVDcl_Position, EPlugVDclType_Float3), 0);
}

TEST(CPlugVisualVertexAccess, BytePerVertex)
{
    TestVisual3D visual;
    visual.positions.assign(2, GmVec3{});
    visual.normals.assign(2, GmVec3{});
    visual.colors.assign(1, GmVec4{});
    visual.texCoordSets = {TwoDimensionalSet({{}})};
    // Sums the element sizes of the filled arrays, whatever their lengths: 12 for positions, 12
    // for normals, 16 for colours and 8 for one two-dimensional texture set make 48. Binormals
    // then add 12.
    EXPECT_EQ(visual.GetBytePerVertex(), 48u);
    visual.binormals.assign(1, GmVec3{});
    EXPECT_EQ(visual.GetBytePerVertex(), 60u);

    auto stream = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1),
                                 ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_ColorD3D, 1)});
    visual.VertexStreamAdd(stream.Get());
    // The stream supplies 12 + 4 = 16 bytes and replaces the classic arrays in the sum; the
    // visual's own texture set still adds its 8.
    EXPECT_EQ(visual.GetBytePerVertex(), 16u + 8u);
}

TEST(CPlugVisualVertexAccess, TangentsFromStreamsOrClassicArrays)
{
    TestVisual3D visual;
    // Starts as a non-null dummy that is never dereferenced here, so the check below proves that
    // the lookup resets it to null.
    CPlugVertexStream* found = reinterpret_cast<CPlugVertexStream*>(&visual);
    EXPECT_EQ(visual.VStreamOrClassic_GetTangents(EPlugVertexTangent_U, &found), nullptr);
    EXPECT_EQ(found, nullptr);
    visual.binormals.assign(1, GmVec3{0, 0, 7});
    ASSERT_NE(visual.VStreamOrClassic_GetTangents(EPlugVertexTangent_V, nullptr), nullptr);
    EXPECT_EQ(visual.VStreamOrClassic_GetTangents(EPlugVertexTangent_V, nullptr)->z, 7.0f);
    EXPECT_EQ(visual.BinormalData(), visual.Binormals().data());
    EXPECT_EQ(visual.TangentData(), nullptr);
    EXPECT_EQ(CPlugVisual().TangentData(), nullptr);

    auto stream = MakeStream(1, {ZeroDecl(EPlugVDcl_TangentU, EPlugVDclType_Float3, 1)});
    visual.VertexStreamAdd(stream.Get());
    EXPECT_NE(visual.VStreamOrClassic_GetTangents(EPlugVertexTangent_U, &found), nullptr);
    EXPECT_EQ(found, stream.Get());
    // Binormals are still filled, yet the V request finds nothing: with a stream present, a
    // missing attribute is not looked up in the classic arrays.
    EXPECT_EQ(visual.VStreamOrClassic_GetTangents(EPlugVertexTangent_V, &found), nullptr);
    EXPECT_EQ(found, nullptr);
}

}  // namespace c_plug_visual_vertex_access_test
