/*
 * Checks how visuals copy, duplicate and edit their vertex data. A small fixture gives three
 * vertices values that identify them, so a reordering can be read back from the x coordinates. The
 * copy tests pass a table that maps each source vertex to its new slot and then compare positions,
 * directions, texture coordinates and skin bytes, which must move together. The duplication tests
 * look at what is shared, what is copied and what is reset, using reference counts as evidence.
 * The remaining tests edit a visual in place by resizing, transforming, negating normals or
 * rebuilding tangents.
 */
#include "engine/core/math/GmIso4.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"

#include "VertexStreamFixtures.h"
#include "VisualFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace c_plug_visual_copies_test {

using vertex_stream_fixtures::Bits;
using vertex_stream_fixtures::MakeStream;
using vertex_stream_fixtures::ZeroDecl;
using visual_fixtures::TestTrianglesVisual;
using visual_fixtures::TestVisual3D;
using visual_fixtures::TwoDimensionalSet;
using visual_fixtures::Vertex;

// Three vertices A, B, C with one coordinate set and two skin bytes each.
void FillThreeVertices(TestVisual3D& visual)
{
    visual.positions = {GmVec3{1, 0, 0}, GmVec3{2, 0, 0}, GmVec3{3, 0, 0}};
    visual.normals = {GmVec3{0, 1, 0}, GmVec3{0, 2, 0}, GmVec3{0, 3, 0}};
    visual.tangents = {GmVec3{0, 0, 1}, GmVec3{0, 0, 2}, GmVec3{0, 0, 3}};
    visual.binormals = {GmVec3{1, 1, 1}};  // too short: not copied
    visual.texCoordSets = {TwoDimensionalSet({{0.1f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.3f, 0, 0, 0}})};
    // This has to come before the weights are assigned, because a non-zero count is what makes
    // skinData exist. Two bytes per vertex give the six bytes stored below.
    visual.SetSkinIndexCount(2);
    visual.skinData->skinIndexWeights = {1, 1, 2, 2, 3, 3};
    visual.SetBoundingMinMax(GmVec3{1, 0, 0}, GmVec3{3, 3, 3});
}

// In the three-vertex fixture x is 1, 2 or 3 for A, B or C, so this list shows which vertex ended
// up in which slot, and 0 marks a slot nobody filled.
std::vector<float> PositionXs(const CPlugVisual3D& visual)
{
    std::vector<float> xs;
    for (const GmVec3& p : visual.Positions()) {
        xs.push_back(p.x);
    }
    return xs;
}


TEST(CPlugVisualCopies, CopyGeometryRemapsVerticesSetsAndSkin)
{
    TestVisual3D source;
    FillThreeVertices(source);
    // The table is indexed by source vertex and holds the destination slot: A goes to slot 2, B is
    // dropped by 0xFFFF, C goes to slot 0. Slot 1 receives nothing and stays zero, which gives {3,
    // 0, 1}.
    const u16 remap[] = {2, 0xFFFF, 0};
    TestVisual3D copy;
    // The destination starts with a binormal of its own, so the emptiness check below shows that
    // the copy clears an array it does not fill.
    copy.binormals = {GmVec3{}};
    copy.CopyGeometry(&source, remap);

    EXPECT_EQ(PositionXs(copy), (std::vector<float>{3, 0, 1}));
    EXPECT_EQ(copy.Normals()[2].y, 1.0f);
    EXPECT_EQ(copy.Tangents().size(), 3u);
    EXPECT_EQ(copy.Tangents()[0].z, 3.0f);
    EXPECT_TRUE(copy.Binormals().empty());
    ASSERT_EQ(copy.TexCoordSetCount(), 1u);
    // C had u = 0.3 and now sits in slot 0. Comparing encodings demands the exact float, with no
    // arithmetic applied on the way.
    EXPECT_EQ(std::bit_cast<u32>(copy.TexCoordSetAt(0).Coordinate4At(0).u), std::bit_cast<u32>(0.3f));
    EXPECT_EQ(copy.TexCoordSetAt(0).Coordinate4At(1).u, 0.0f);
    ASSERT_NE(copy.SkinData(), nullptr);
    // Skin bytes move in groups of two per vertex: C's 3, 3 come first, the unfilled slot gets 0,
    // 0, and A's 1, 1 come last.
    EXPECT_EQ(copy.SkinData()->skinIndexWeights, (std::vector<u8>{3, 3, 0, 0, 1, 1}));
    EXPECT_EQ(copy.SkinIndexCount(), 2u);
    // The box is carried over, not recomputed. The source centre is (2, 1.5, 1.5), while a box
    // around the remapped positions would be centred at (1.5, 0, 0).
    EXPECT_EQ(Bits(copy.BoundingBox().center), Bits(source.BoundingBox().center));
}

// The copy keeps the source's vertex count whatever the table says. In the first case A and B both
// aim at slot 1 and B, handled later, stays there; in the second, A is sent to slot 3 of 3 and is
// lost.
TEST(CPlugVisualCopies, CopyGeometryRemapRules)
{
    TestVisual3D source;
    FillThreeVertices(source);
    struct Case {
        std::vector<u16> remap;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {{1, 1, 0}, {3, 2, 0}},   // the higher source index wins
        {{3, 0, 1}, {2, 3, 0}},   // an entry equal to the count drops the vertex
        {{0, 1, 2}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TestVisual3D copy;
        copy.CopyGeometry(&source, c.remap.data());
        EXPECT_EQ(PositionXs(copy), c.xs);
    }
    // A null table means identity, for the skin bytes as well as the positions.
    TestVisual3D unmapped;
    unmapped.CopyGeometry(&source, nullptr);
    EXPECT_EQ(PositionXs(unmapped), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(unmapped.SkinData()->skinIndexWeights, source.skinData->skinIndexWeights);
}

// With 0x10001 vertices, index 0xFFFF is a real vertex, and the last index does not fit in a u16
// at all. A null table therefore can't be treated as a generated identity table, since vertex
// 0xFFFF would then be read as dropped.
TEST(CPlugVisualCopies, CopyGeometryWithoutTableKeepsVerticesPastTheSentinel)
{
    TestVisual3D source;
    source.positions.assign(0x10001, GmVec3{});
    source.positions[0xFFFF] = GmVec3{5, 5, 5};
    TestVisual3D copy;
    copy.CopyGeometry(&source, nullptr);
    ASSERT_EQ(copy.Positions().size(), 0x10001u);
    EXPECT_EQ(copy.Positions()[0xFFFF].x, 5.0f);
}

// Ten weight bytes do not divide evenly among four vertices, so there is no whole group to move
// per vertex. The bytes are then copied in their old order even though the table reverses the
// vertices.
TEST(CPlugVisualCopies, UnevenSkinWeightsAreCopiedUnchanged)
{
    TestVisual3D source;
    source.positions.assign(4, GmVec3{});
    source.SetSkinIndexCount(1);
    source.skinData->skinIndexWeights = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const u16 remap[] = {3, 2, 1, 0};
    TestVisual3D copy;
    copy.CopyGeometry(&source, remap);
    EXPECT_EQ(copy.SkinData()->skinIndexWeights, source.skinData->skinIndexWeights);
}

// Source and destination are the same object, so the old values must survive until all of them are
// read. Writing straight into the array would put A in slot 2 first and then copy that A back to
// slot 0, giving {1, 2, 1} instead of {3, 2, 1}.
TEST(CPlugVisualCopies, CopyGeometryOntoItself)
{
    TestVisual3D visual;
    FillThreeVertices(visual);
    const u16 reverse[] = {2, 1, 0};
    visual.CopyGeometry(&visual, reverse);
    EXPECT_EQ(PositionXs(visual), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(visual.Tangents()[0].z, 3.0f);
    EXPECT_EQ(visual.SkinData()->skinIndexWeights, (std::vector<u8>{3, 3, 2, 2, 1, 1}));
}

// The raise is the first argument times the second: 5 + 2 * 8 = 21, and a first argument of 0
// changes nothing. Vertices at y = 4 and y = 3 stay put, so the cut-off lies at or above 4 and
// below 5.
TEST(CPlugVisualCopies, TranslatePylonGeometryRaisesHighPositions)
{
    TestVisual3D visual;
    visual.positions = {GmVec3{0, 5, 0}, GmVec3{0, 4, 0}, GmVec3{0, 3, 0}};
    visual.TranslatePylonGeometry(0, 8.0f);
    EXPECT_EQ(visual.Positions()[0].y, 5.0f);
    visual.TranslatePylonGeometry(2, 8.0f);
    EXPECT_EQ(visual.Positions()[0].y, 21.0f);
    EXPECT_EQ(visual.Positions()[1].y, 4.0f);
    EXPECT_EQ(visual.Positions()[2].y, 3.0f);
}

TEST(CPlugVisualCopies, DuplicateSharesTheFirstStreamsAndResetsState)
{
    TestVisual3D visual;
    FillThreeVertices(visual);
    visual.SetOptimizeInVision(1);
    visual.SetId(CMwId::CreateFromLocalName("Mesh"));
    auto a = MakeStream(0, {});
    auto b = MakeStream(0, {});
    auto c = MakeStream(0, {});
    visual.VertexStreamAdd(a.Get());
    visual.VertexStreamAdd(b.Get());
    visual.VertexStreamAdd(c.Get());

    // The argument is the number of leading streams to share, so only the first of the three is
    // attached to the duplicate.
    const CMwNodRef<CPlugVisual> one = visual.Duplicate_ShareGeometryAndIndexation(1);
    ASSERT_EQ(one->VertexStreamCount(), 1u);
    EXPECT_EQ(one->VertexStreamAt(0), a.Get());
    // The three references are the local handle, the source visual and the duplicate, which proves
    // the stream is shared and not cloned.
    EXPECT_EQ(a->RefCount(), 3u);
    ASSERT_NE(one->SkinData(), nullptr);
    EXPECT_EQ(one->SkinData()->skinIndexWeights, visual.skinData->skinIndexWeights);
    // The weight bytes are copied but the per-vertex count is reset to 0, so code using the
    // duplicate can't derive the count from the presence of skin data.
    EXPECT_EQ(one->SkinIndexCount(), 0u);
    EXPECT_FALSE(one->IsOptimizedInVision());
    EXPECT_TRUE(one->IsVisualDirty());
    EXPECT_TRUE(one->IsFeatureDirty());
    EXPECT_EQ(one->Id(), visual.Id());
    EXPECT_EQ(one->TexCoordSetCount(), 1u);
    EXPECT_EQ(Bits(one->BoundingBox().halfExtents), Bits(visual.BoundingBox().halfExtents));
    const auto* one3D = dynamic_cast<const CPlugVisual3D*>(one.Get());
    ASSERT_NE(one3D, nullptr);
    EXPECT_EQ(PositionXs(*one3D), (std::vector<float>{1, 2, 3}));

    // CloneVisual takes no limit and keeps all three streams.
    const CMwNodRef<CPlugVisual> clone = visual.CloneVisual();
    EXPECT_EQ(clone->VertexStreamCount(), 3u);
}

// Cloning does not reproduce a test-only subclass. The result is a CPlugVisualIndexedTriangles,
// and it must still carry the indices, positions, coordinate sets, id and box.
TEST(CPlugVisualCopies, CloneOfADerivedVisualIsItsNearestFamilyClass)
{
    auto visual = MakeMwNod<TestTrianglesVisual>();
    visual->positions = {GmVec3{1, 2, 3}};
    visual->indices = {0, 0, 0};
    visual->texCoordSets = {TwoDimensionalSet({{0.5f, 0.5f, 0, 0}})};
    visual->SetBoundingMinMax(GmVec3{1, 2, 3}, GmVec3{1, 2, 3});
    visual->SetId(CMwId::CreateFromLocalName("Solid"));
    const CMwNodRef<CPlugVisual> clone = visual->CloneVisual();
    const auto* triangles = dynamic_cast<const CPlugVisualIndexedTriangles*>(clone.Get());
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(dynamic_cast<const TestTrianglesVisual*>(clone.Get()), nullptr);
    EXPECT_EQ(triangles->Indices(), (std::vector<u16>{0, 0, 0}));
    EXPECT_EQ(triangles->Positions().size(), 1u);
    EXPECT_EQ(triangles->TexCoordSetCount(), 1u);
    EXPECT_EQ(triangles->Id(), visual->Id());
    EXPECT_EQ(Bits(triangles->BoundingBox().center), Bits(GmVec3{1, 2, 3}));

    // Wrapping the returned object gives a count of exactly 1, so the caller's handle is its only
    // owner and releases it.
    const CMwNodRef<CPlugVisual> owned(visual->Duplicate());
    EXPECT_EQ(owned->RefCount(), 1u);
}

TEST(CPlugVisualCopies, CopyConstructionCopiesShadersByReference)
{
    TestVisual3D visual;
    auto shader = MakeMwNod<CPlug>();
    visual.shaders.push_back(CMwNodRef<CMwNod>(shader.Get()));
    {
        const CPlugVisual3D copy(visual);
        EXPECT_EQ(copy.ShaderCount(), 1u);
        // One reference each for the local handle, the visual and the copy. When the copy leaves
        // its scope the count falls back to 2, so it gives up its own reference only.
        EXPECT_EQ(shader->RefCount(), 3u);
    }
    EXPECT_EQ(shader->RefCount(), 2u);
}

TEST(CPlugVisualCopies, SetVerticesAndVertexCount)
{
    TestVisual3D visual;
    visual.SetOwnedVertices({Vertex(GmVec3{1, 2, 3}, GmVec3{0, 1, 0}, {1, 0.5f, 0.25f, 0})});
    visual.tangents = {GmVec3{}};
    EXPECT_EQ(visual.Colors()[0].y, 0.5f);
    // Setting zero vertices empties the arrays that a vertex feeds, here positions, normals and
    // colours. Tangents are not part of that input and keep their single entry.
    visual.SetVertices(0, nullptr);
    EXPECT_TRUE(visual.Positions().empty());
    EXPECT_TRUE(visual.Normals().empty());
    EXPECT_TRUE(visual.Colors().empty());
    EXPECT_EQ(visual.Tangents().size(), 1u);

    TestVisual3D grow;
    grow.positions.assign(3, GmVec3{1, 1, 1});
    grow.texCoordSets = {TwoDimensionalSet({{}, {}, {}})};
    auto stream = MakeStream(3, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 3)});
    grow.VertexStreamAdd(stream.Get());
    // Growing from 3 to 5 extends the positions, the coordinate set and the attached stream
    // together, so their counts stay equal. New entries are zero, and the normals, empty before,
    // stay empty.
    grow.SetVertexCount(5);
    EXPECT_EQ(grow.Positions().size(), 5u);
    EXPECT_EQ(grow.Positions()[4].x, 0.0f);
    EXPECT_TRUE(grow.Normals().empty());
    EXPECT_EQ(grow.TexCoordSetAt(0).Count(), 5u);
    EXPECT_EQ(stream->VertexCount(), 5u);
}

TEST(CPlugVisualCopies, TransformAndNormalEdits)
{
    TestVisual3D visual;
    visual.positions = {GmVec3{1, 0, 0}, GmVec3{0, 2, 0}};
    visual.normals = {GmVec3{1, 0, 0}, GmVec3{0, 0, 0}};
    visual.tangents = {GmVec3{0, 1, 0}, GmVec3{0, 1, 0}};
    GmIso4 iso;
    iso.SetIdentity();
    // A quarter turn about z: x becomes y, and y becomes -x. The translation of 4 along z applies
    // to positions, while the normal comes out as exactly (0, 1, 0).
    iso.rotation.basisX = GmVec3{0, 1, 0};
    iso.rotation.basisY = GmVec3{-1, 0, 0};
    iso.translation = GmVec3{0, 0, 4};
    visual.TransformByGmIso4(iso);
    GmVec3 expected;
    expected.SetMult(GmVec3{1, 0, 0}, iso);
    EXPECT_EQ(Bits(visual.Positions()[0]), Bits(expected));
    EXPECT_EQ(Bits(visual.Normals()[0]), Bits(GmVec3{0, 1, 0}));
    EXPECT_EQ(visual.Tangents()[0].x, -1.0f);
    // A new visual's box has half extents of -1, so a non-negative value shows that the transform
    // also recomputed the box.
    EXPECT_GE(visual.BoundingBox().halfExtents.x, 0.0f);
    EXPECT_EQ(visual.BoundingBox().center.z, 4.0f);

    visual.NegNormals();
    // The second normal is zero, and negating it must flip the sign bit to give -0. Computing 0 -
    // x instead would give +0, and an ordinary float comparison would not notice.
    EXPECT_EQ(std::bit_cast<u32>(visual.Normals()[1].x), 0x80000000u);
    EXPECT_EQ(visual.Normals()[0].y, -1.0f);

    EXPECT_EQ(visual.ComputeTangents(0, 0, 1, 0), 1);
    EXPECT_EQ(visual.Tangents().size(), 2u);
    // The transform had left -1 here, so 0 shows that the tangents were rebuilt. Only tangents
    // were requested, hence the empty binormals.
    EXPECT_EQ(visual.Tangents()[0].x, 0.0f);
    EXPECT_TRUE(visual.Binormals().empty());
    // Asking for neither array returns 0, and so does a plain CPlugVisual even when both are asked
    // for.
    EXPECT_EQ(visual.ComputeTangents(0, 0, 0, 0), 0);
    CPlugVisual plain;
    EXPECT_EQ(plain.ComputeTangents(0, 0, 1, 1), 0);
}

}  // namespace c_plug_visual_copies_test
