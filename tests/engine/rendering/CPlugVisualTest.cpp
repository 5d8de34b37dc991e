/*
 * Checks the state a visual reports about itself and how that state follows from its arrays,
 * indices and vertex streams. A visual can hold its vertices in its own arrays or in attached
 * streams, and once streams are attached they decide the vertex count and the declared attributes.
 * The tests therefore set up one form, query it, and often attach a stream to see the answer
 * change. Bounding boxes, index lists, skin data and stream order are covered on the way. The last
 * two tests move the arrays into a stream and check that inconsistent arrays are refused.
 */
#include "engine/rendering/CPlugIndexBuffer.h"
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"

#include "VertexStreamFixtures.h"
#include "VisualFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace c_plug_visual_test {

using vertex_stream_fixtures::Bits;
using vertex_stream_fixtures::MakeStream;
using vertex_stream_fixtures::Vec3Decl;
using vertex_stream_fixtures::ZeroDecl;
using visual_fixtures::TestVisual;
using visual_fixtures::TestVisual3D;
using visual_fixtures::TwoDimensionalSet;

// Walks the declarations in ascending enum order, so expected lists must be written in that order
// and not in the order the attributes were added.
std::vector<EPlugVDcl> Declared(const SPlugVDcls& declarations)
{
    std::vector<EPlugVDcl> result;
    for (u32 i = 0; i < PlugVDclCount; ++i) {
        if (declarations.Requires(static_cast<EPlugVDcl>(i))) {
            result.push_back(static_cast<EPlugVDcl>(i));
        }
    }
    return result;
}


TEST(CPlugVisual, NewVisualState)
{
    const CPlugVisual3D visual;
    EXPECT_EQ(Bits(visual.BoundingBox().center), Bits(GmVec3{0, 0, 0}));
    // Negative half extents mark an empty box, which keeps it distinct from a box around a single
    // point, whose half extents are 0.
    EXPECT_EQ(Bits(visual.BoundingBox().halfExtents), Bits(GmVec3{-1, -1, -1}));
    // This is a flag and not a statement about data: it is on for a new visual that holds no
    // normals.
    EXPECT_TRUE(visual.HasVertexNormal());
    EXPECT_FALSE(visual.HasVertexColor());
    EXPECT_TRUE(visual.IsIndexationStatic());
    EXPECT_FALSE(visual.IsGeometryStatic());
    EXPECT_TRUE(visual.IsFeatureDirty());
    EXPECT_TRUE(visual.IsVisualDirty());
    EXPECT_EQ(visual.GetTotalVertexCount(), 0u);
    EXPECT_EQ(visual.IsValidForRender(), 0);
    // An empty index buffer is reported for a type that uses indices and has none. A visual
    // without indexation answers false, although it has no indices either.
    EXPECT_FALSE(visual.HasEmptyIndexBuffer());
    EXPECT_TRUE(CPlugVisualIndexedTriangles().HasEmptyIndexBuffer());
    // Creating a node takes no reference; the count rises only when a handle or another node holds
    // it.
    CPlugIndexBuffer buffer;
    EXPECT_EQ(buffer.RefCount(), 0u);
}

// The setters take ints and treat non-zero as on. The value 2 is the telling one, since keeping
// only the lowest bit would read it as off.
TEST(CPlugVisual, FlagSetters)
{
    CPlugVisual visual;
    visual.EnableVertexNormal(1);
    EXPECT_TRUE(visual.HasVertexNormal());
    visual.EnableVertexColor(5);
    EXPECT_TRUE(visual.HasVertexColor());
    visual.SetGeometryStatic(1);
    visual.SetOptimizeInVision(2);
    visual.SetIndexationStatic(0);
    EXPECT_TRUE(visual.IsGeometryStatic());
    EXPECT_TRUE(visual.IsOptimizedInVision());
    EXPECT_FALSE(visual.IsIndexationStatic());
}

TEST(CPlugVisual, BoundingBoxFromPositions)
{
    TestVisual3D visual;
    visual.positions = {GmVec3{1, 5, -2}, GmVec3{-3, 2, 4}};
    visual.ComputeBoundingBox(0, nullptr);
    // Centre and half extents come from the per-axis bounds: x runs from -3 to 1, giving centre -1
    // and half 2; y from 2 to 5 gives 3.5 and 1.5; z from -2 to 4 gives 1 and 3.
    EXPECT_EQ(Bits(visual.BoundingBox().center), Bits(GmVec3{-1, 3.5f, 1}));
    EXPECT_EQ(Bits(visual.BoundingBox().halfExtents), Bits(GmVec3{2, 1.5f, 3}));

    // A NaN never replaces a bound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    visual.positions = {GmVec3{1, 1, 1}, GmVec3{nan, 3, 3}};
    visual.ComputeBoundingBox(0, nullptr);
    // Only the NaN axis is skipped, not the whole vertex: x stays at 1, while y and z run from 1
    // to 3 and are centred at 2.
    EXPECT_EQ(Bits(visual.BoundingBox().center), Bits(GmVec3{1, 2, 2}));

    // With no positions left the box must return to the empty marker instead of keeping its last
    // bounds.
    visual.positions.clear();
    visual.ComputeBoundingBox(0, nullptr);
    EXPECT_EQ(Bits(visual.BoundingBox().halfExtents), Bits(GmVec3{-1, -1, -1}));
}

// The vertex count comes from the positions, and a shorter array fills only the vertices it
// reaches. One normal for three positions leaves the other two at zero. The three request flags
// make no difference to this result.
TEST(CPlugVisual, ClassicCanonicalVerticesUseWhatTheArraysReach)
{
    TestVisual3D visual;
    visual.positions = {GmVec3{1, 0, 0}, GmVec3{2, 0, 0}, GmVec3{3, 0, 0}};
    visual.normals = {GmVec3{0, 1, 0}};
    for (const int want : {0, 1}) {
        const std::vector<GxVertex> vertices = visual.CanonicalVertices(want, want, want);
        ASSERT_EQ(vertices.size(), 3u);
        EXPECT_EQ(Bits(vertices[0].normal), Bits(GmVec3{0, 1, 0}));
        EXPECT_EQ(Bits(vertices[1].normal), Bits(GmVec3{}));
        EXPECT_EQ(Bits(vertices[2].normal), Bits(GmVec3{}));
        EXPECT_EQ(vertices[0].color, (std::array<float, 4>{}));
    }
    const CFastBuffer<GxVertex>* all = visual.GetVertexsAll(1, 1, 1);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Size(), 3u);
    // A plain CPlugVisual with no streams has no source of vertices and returns null, not an empty
    // buffer, so callers need a null check.
    EXPECT_EQ(CPlugVisual().GetVertexsAll(1, 1, 1), nullptr);
}

TEST(CPlugVisual, StreamsDecideTheVertexCount)
{
    TestVisual3D visual;
    visual.positions = {GmVec3{1, 0, 0}};
    auto stream = MakeStream(3, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 3)});
    visual.VertexStreamAdd(stream.Get());
    // The visual has one position of its own, yet the stream's 3 is the answer: the two sources
    // are not added together.
    EXPECT_EQ(visual.GetTotalVertexCount(), 3u);
    EXPECT_EQ(visual.IsValidForRender(), 1);

    // The first stream with a vertex count but no canonical vertices is passed over.
    CPlugVisual plain;
    // This stream has two vertices but only packed colours, so no canonical vertices can be built
    // from it, and the result comes from the four positions in the next stream.
    auto packed = MakeStream(2, {ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_ColorD3D, 2)});
    auto positions = MakeStream(4, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 4)});
    plain.VertexStreamAdd(packed.Get());
    plain.VertexStreamAdd(positions.Get());
    EXPECT_EQ(plain.CanonicalVertices(1, 1, 1).size(), 4u);
    EXPECT_EQ(plain.IsValidForRender(), 1);
    // The buffer must already have room for every vertex, since the call receives a pointer and no
    // size.
    std::vector<GxVertex> out(4);
    plain.GetTotalVertexs(out.data());
    // A null destination must be accepted without a write.
    plain.GetTotalVertexs(nullptr);
    EXPECT_NE(plain.GetVertexsAll(1, 0, 0), nullptr);

    // An empty stream ahead of them answers with its empty list.
    CPlugVisual emptyFirst;
    auto empty = MakeStream(0, {});
    emptyFirst.VertexStreamAdd(empty.Get());
    emptyFirst.VertexStreamAdd(positions.Get());
    // The search stops at the empty stream, so the count is 0 although the second stream has four
    // vertices. Stream order therefore matters to callers.
    EXPECT_EQ(emptyFirst.GetTotalVertexCount(), 0u);
}

TEST(CPlugVisual, IndexedVisualNeedsIndices)
{
    CPlugVisualIndexedTriangles visual;
    visual.SetOwnedVertices({visual_fixtures::Vertex(GmVec3{1, 2, 3})});
    // Vertices alone are not enough for an indexed type; it becomes renderable only once indices
    // are set too.
    EXPECT_EQ(visual.IsValidForRender(), 0);
    visual.SetOwnedGeometry({visual_fixtures::Vertex(GmVec3{1, 2, 3})}, {0, 0, 0});
    EXPECT_EQ(visual.IsValidForRender(), 1);
    EXPECT_FALSE(visual.HasEmptyIndexBuffer());
    u32 count = 0;
    const u16* indices = nullptr;
    visual.GetVertexIndexation(count, indices);
    EXPECT_EQ(count, 3u);
    EXPECT_NE(indices, nullptr);
    EXPECT_EQ(visual.GetVertexIndexCount(), 3u);
    const u16* triangles = nullptr;
    EXPECT_EQ(visual.GetTriangleIndexsCount(&triangles), 3u);
    // For a triangle list both queries return the same pointer, so the triangle indices are the
    // visual's own list and not a converted copy.
    EXPECT_EQ(triangles, indices);
    // Filled with 9 beforehand so that the zeros expected afterwards can only have been written by
    // the call.
    std::vector<u16> copy(3, 9);
    visual.GetTriangleIndexs(copy.data());
    EXPECT_EQ(copy, (std::vector<u16>{0, 0, 0}));

    const u16 list[] = {0, 1};
    visual.SetVerticesAndIndices(0, nullptr, 2, list);
    EXPECT_EQ(visual.GetVertexIndexCount(), 2u);
    // The count decides, not the pointer: a valid list with count 0 clears the indices, and the
    // indexation query then hands back null.
    visual.SetVerticesAndIndices(0, nullptr, 0, list);
    EXPECT_EQ(visual.GetVertexIndexCount(), 0u);
    visual.GetVertexIndexation(count, indices);
    EXPECT_EQ(indices, nullptr);

    visual.SetOwnedGeometry({visual_fixtures::Vertex(GmVec3{1, 2, 3})}, {0});
    visual.ResetToEmptyVisual(0);
    EXPECT_TRUE(visual.Positions().empty());
    EXPECT_TRUE(visual.Indices().empty());
}

// Bit 3 of the count is discarded: 9 is binary 1001 and reads back as 1, and 8 is 1000 and reads
// back as 0. The skin data follows the reduced count, so asking for 8 releases it. With count 1
// the data object exists, but its weight pointer is still null because no bytes were stored.
TEST(CPlugVisual, SkinIndexCountKeepsTheLowBits)
{
    CPlugVisual visual;
    visual.SetSkinIndexCount(9);
    EXPECT_EQ(visual.SkinIndexCount(), 1u);
    EXPECT_NE(visual.SkinData(), nullptr);
    EXPECT_EQ(visual.GetSkinIndexWeights(), nullptr);
    visual.SetSkinIndexCount(8);
    EXPECT_EQ(visual.SkinIndexCount(), 0u);
    EXPECT_EQ(visual.SkinData(), nullptr);
    EXPECT_EQ(visual.GetSkinIndexWeights(), nullptr);
}

TEST(CPlugVisual, StreamsWithoutDirtyVisionStayAhead)
{
    auto a = MakeStream(0, {});
    auto b = MakeStream(0, {});
    auto c = MakeStream(0, {});
    // Marked so that it has to sit behind the others. Added in the order a, b, c, the streams end
    // up as a, c, b: c is placed ahead of b, and unmarked streams keep their relative order.
    b->SetDirtyVision(1);
    CPlugVisual visual;
    visual.VertexStreamAdd(a.Get());
    visual.VertexStreamAdd(b.Get());
    visual.VertexStreamAdd(c.Get());
    // A null stream is ignored and leaves the count at 3.
    visual.VertexStreamAdd(nullptr);
    ASSERT_EQ(visual.VertexStreamCount(), 3u);
    EXPECT_EQ(visual.VertexStreamAt(0), a.Get());
    EXPECT_EQ(visual.VertexStreamAt(1), c.Get());
    EXPECT_EQ(visual.VertexStreamAt(2), b.Get());
    EXPECT_THROW(visual.VertexStreamAt(3), std::out_of_range);
    EXPECT_EQ(a->RefCount(), 2u);

    // The first removal returns 1 and drops the visual's reference, leaving the local handle as
    // the only one. A repeated removal finds nothing and returns 0.
    EXPECT_EQ(visual.VertexStreamSub(c.Get()), 1);
    EXPECT_EQ(visual.VertexStreamSub(c.Get()), 0);
    EXPECT_EQ(c->RefCount(), 1u);
    EXPECT_EQ(visual.VertexStreamCount(), 2u);
}

TEST(CPlugVisual, DeclarationsOfClassicAndStreamVisuals)
{
    TestVisual3D visual;
    visual.texCoordSets = {TwoDimensionalSet({{}}), TwoDimensionalSet({{}})};
    // The qualified call gets the base class's own answer, built from the flags and the coordinate
    // sets. Normal appears although there is no normal array, because its flag is on by default.
    EXPECT_EQ(Declared(visual.CPlugVisual::VStreamOrClassic_GetPlugVDcls()),
              (std::vector<EPlugVDcl>{EPlugVDcl_Normal, EPlugVDcl_TexCoord0, EPlugVDcl_TexCoord1}));
    visual.positions = {GmVec3{}};
    visual.tangents = {GmVec3{}};
    // The 3D version adds what its own arrays hold, here positions and tangents.
    EXPECT_EQ(Declared(visual.VStreamOrClassic_GetPlugVDcls()),
              (std::vector<EPlugVDcl>{EPlugVDcl_Position, EPlugVDcl_Normal, EPlugVDcl_TexCoord0, EPlugVDcl_TexCoord1,
                                      EPlugVDcl_TangentU}));

    // With streams only the streams' declarations count.
    auto stream = MakeStream(1, {ZeroDecl(EPlugVDcl_Color1, EPlugVDclType_ColorD3D, 1)});
    visual.VertexStreamAdd(stream.Get());
    EXPECT_EQ(Declared(visual.VStreamOrClassic_GetPlugVDcls()), std::vector<EPlugVDcl>{EPlugVDcl_Color1});
    EXPECT_EQ(visual.VertexStreamGetByDecl(EPlugVDcl_Color1), stream.Get());
    EXPECT_EQ(visual.VertexStreamGetByDecl(EPlugVDcl_Color0), nullptr);

    SPlugVDcls set;
    EXPECT_TRUE(set.Empty());
    // A value outside the declared range is ignored when required and answered with false when
    // queried, so it can't show up as some other attribute.
    set.Require(static_cast<EPlugVDcl>(40));
    EXPECT_TRUE(set.Empty());
    EXPECT_FALSE(set.Requires(static_cast<EPlugVDcl>(40)));
}

// Only TexCoord0 to TexCoord7 exist. Numbering a ninth set as TexCoord0 + 8 would run past them
// into the next declaration, so that set must be left out. The sets themselves have indices 0 to
// 8, which makes 9 the first index to throw.
TEST(CPlugVisual, NinthTexCoordSetIsNotDeclaredAsATangent)
{
    TestVisual visual;
    visual.texCoordSets.assign(9, TwoDimensionalSet({{}}));
    EXPECT_FALSE(visual.VStreamOrClassic_GetPlugVDcls().Requires(EPlugVDcl_TangentU));
    EXPECT_TRUE(visual.VStreamOrClassic_GetPlugVDcls().Requires(EPlugVDcl_TexCoord7));
    EXPECT_THROW(visual.TexCoordSetAt(9), std::out_of_range);
}

TEST(CPlugVisual, CopyAndClearVisualMovesClassicArraysIntoAStream)
{
    TestVisual3D visual;
    visual.positions = {GmVec3{1, 2, 3}, GmVec3{4, 5, 6}};
    visual.normals = {GmVec3{0, 1, 0}, GmVec3{0, 0, 1}};
    visual.binormals = {GmVec3{1, 0, 0}, GmVec3{1, 0, 0}};
    GxTexCoordSet three;
    three.Create(GxTexCoordDimension::Three, 2);
    visual.texCoordSets = {TwoDimensionalSet({{0.5f, 0.25f, 0, 0}, {1, 1, 0, 0}}), three};

    CPlugVertexStream stream;
    // Cleared first, so that the dirty flag seen afterwards must come from the call.
    stream.SetDirty(0);
    ASSERT_TRUE(stream.CopyAndClearVisual(&visual));
    EXPECT_TRUE(stream.IsDirty());
    EXPECT_EQ(stream.VertexCount(), 2u);
    std::vector<EPlugVDcl> declarations;
    for (const auto& record : stream.DataDeclarations()) {
        declarations.push_back(record.Declaration());
    }
    // Binormals are stored as TangentV. TangentU is absent because the visual has no tangents: an
    // empty array yields no declaration.
    EXPECT_EQ(declarations, (std::vector<EPlugVDcl>{EPlugVDcl_Position, EPlugVDcl_Normal, EPlugVDcl_TexCoord0,
                                                    EPlugVDcl_TexCoord1, EPlugVDcl_TangentV}));
    // The element type follows the set's dimension: three gives Float3, while the two-dimensional
    // set is read back as GmVec2.
    EXPECT_EQ(stream.DataFindByDecl(EPlugVDcl_TexCoord1)->Type(), EPlugVDclType_Float3);
    EXPECT_EQ((*stream.AttributeValues(EPlugVDcl_TexCoord0)->Values<GmVec2>())[0].y, 0.25f);
    EXPECT_TRUE(visual.positions.empty());
    EXPECT_TRUE(visual.normals.empty());
    EXPECT_TRUE(visual.binormals.empty());
    EXPECT_TRUE(visual.texCoordSets.empty());
}

// Each visual breaks one rule: more than eight sets, 3 normals for 4 positions, 1 coordinate for 2
// positions, and a type without 3D arrays. All checks must pass before anything moves, because a
// refusal has to leave both sides as they were.
TEST(CPlugVisual, CopyAndClearVisualRefusesInconsistentArrays)
{
    TestVisual3D nineSets;
    nineSets.positions = {GmVec3{}};
    nineSets.texCoordSets.assign(9, TwoDimensionalSet({{}}));
    TestVisual3D shortNormals;
    shortNormals.positions.assign(4, GmVec3{});
    shortNormals.normals.assign(3, GmVec3{});
    TestVisual3D shortSet;
    shortSet.positions.assign(2, GmVec3{});
    shortSet.texCoordSets = {TwoDimensionalSet({{}})};
    CPlugVisual notThreeD;

    for (CPlugVisual* visual : std::initializer_list<CPlugVisual*>{&nineSets, &shortNormals, &shortSet, &notThreeD}) {
        // The stream starts with one vertex, so an unchanged count shows that the refused call did
        // not clear it.
        auto stream = MakeStream(1, {ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_Float4, 1)});
        EXPECT_FALSE(stream->CopyAndClearVisual(visual));
        EXPECT_EQ(stream->VertexCount(), 1u);
    }
    EXPECT_EQ(nineSets.texCoordSets.size(), 9u);
    EXPECT_EQ(shortNormals.positions.size(), 4u);
    EXPECT_EQ(shortNormals.normals.size(), 3u);
}

}  // namespace c_plug_visual_test
