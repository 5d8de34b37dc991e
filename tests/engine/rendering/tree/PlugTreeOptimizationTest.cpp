/*
 * Checks what CPlugTree::GenerateOptimizedTree builds from small source trees: which visuals are
 * merged, what keeps nodes apart, and how locations, surfaces, model instances and visual mips
 * carry over. A test builds visuals and shaders, hangs them under a root on the stack, runs
 * Optimize and inspects the returned tree directly or through the totals of Count. Two nodes can
 * only be expected to merge when they are given the same shader pointer, so the tests share one
 * shader unless the mismatch is the point. In these results a single group is the returned node
 * itself, while two groups appear as its children.
 */
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"
#include "engine/rendering/tree/SPlugTreeOptimCriteria.h"
#include "engine/solid/CPlugSolid.h"

#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace plug_tree_optimization_test {

using tree_fixtures::MakeTriangles;
using tree_fixtures::SameBits;
using tree_fixtures::Translation;

// The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The parent
// owns the child, so the returned pointer is only for further setup, such as bounds or visibility,
// while the parent still holds it.
CPlugTree* AddVisualChild(CPlugTree& parent, CPlugVisual* visual, CPlugShader* shader)
{
    auto child = std::make_unique<CPlugTree>();
    child->SetVisual(visual, shader, nullptr, 0);
    CPlugTree* raw = child.get();
    parent.AddOwnedChild(std::move(child));
    return raw;
}

// Starts from an empty pointer that GenerateOptimizedTree fills, so callers check the result for
// null before using it. Leaving out the criteria tests the default limits.
std::unique_ptr<CPlugTree> Optimize(CPlugTree& tree, const SPlugTreeOptimCriteria& criteria = {})
{
    std::unique_ptr<CPlugTree> out;
    tree.GenerateOptimizedTree(out, criteria);
    return out;
}

// Every visual of the result with its vertex and index counts.
struct Totals {
    u32 nodes = 0;
    u32 vertices = 0;
    u32 indices = 0;
};

// Walks the tree with the cursor protocol: GetAllTreeNext returns the tree at the cursor and moves
// the cursor on, leaving InvalidEngineIndex after the last one. Nodes without a visual are passed
// over, so the node total counts geometry carriers and not grouping nodes.
Totals Count(CPlugTree& tree)
{
    Totals totals;
    u32 cursor = tree.GetAllTreeStart();
    while (cursor != InvalidEngineIndex) {
        CPlugTree* node = tree.GetAllTreeNext(cursor);
        if (node != nullptr && node->Visual() != nullptr) {
            ++totals.nodes;
            totals.vertices += node->Visual()->GetTotalVertexCount();
            totals.indices += node->Visual()->GetVertexIndexCount();
        }
    }
    return totals;
}

// Each call makes a new shader object, so two calls give two nodes different shaders even though
// nothing else about them differs.
CMwNodRef<CPlugShader> NewShader()
{
    return CMwNodRef<CPlugShader>(MakeMwNod<CPlugShaderApply>());
}

// Builds a collision surface from a single triangle. Vertex 0 lies at the origin, so after a pure
// translation its position equals the translation itself, which makes a moved copy easy to tell
// from the source.
CMwNodRef<CPlugSurface> MeshSurface()
{
    auto mesh = std::make_unique<GmSurfMesh>();
    GmSurfMeshTriangle triangle;
    triangle.vertexIndex = {0, 1, 2};
    mesh->SetGeometry({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {triangle});
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    // The geometry takes over the mesh here, so the local mesh pointer must not be used after this
    // line.
    geometry->SetGmSurf(std::move(mesh));
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    surface->SetGeometry(geometry.Get());
    return surface;
}


TEST(CPlugTreeOptimization, MergesSiblingsAndKeepsEveryTriangle)
{
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> first = MakeTriangles(3, {0.0f, 0.0f, 0.0f});
    // The x positions run from 0 to 2 in the first visual and from 10 to 15 in the second, so a
    // merged vertex shows which source it came from.
    CMwNodRef<CPlugVisualIndexedTriangles> second = MakeTriangles(6, {10.0f, 0.0f, 0.0f});
    CPlugTree root;
    AddVisualChild(root, first.Get(), shader.Get());
    AddVisualChild(root, second.Get(), shader.Get());

    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetChildCount(), 0u) << "a single group is the result itself";
    auto* merged = dynamic_cast<CPlugVisualIndexedTriangles*>(result->Visual());
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(result->Shader(), shader.Get());
    ASSERT_EQ(merged->GetTotalVertexCount(), 9u);
    // The second visual's own indices 0 to 5 must be raised by the 3 vertices in front of them,
    // giving 3 to 8. Without that shift its triangles would point into the first visual's
    // vertices.
    EXPECT_EQ(merged->Indices(), (std::vector<u16>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::vector<GxVertex> vertices = merged->CanonicalVertices(1, 1, 0);
    EXPECT_TRUE(SameBits(vertices[3].position, {10.0f, 0.0f, 0.0f}));
    // Merged vertex 8 is vertex 5 of the second visual, at x = 10 + 5 = 15.
    EXPECT_TRUE(SameBits(vertices[8].position, {15.0f, 0.0f, 0.0f}));
    // The sources are untouched.
    EXPECT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(first->GetTotalVertexCount(), 3u);
}

TEST(CPlugTreeOptimization, ParentLocationMovesVertices)
{
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(3, {1.0f, 2.0f, 3.0f});
    CPlugTree root;
    auto parent = std::make_unique<CPlugTree>();
    // Rotation of a quarter turn about z, then a translation.
    GmIso4 iso = Translation(100.0f, 0.0f, 0.0f);
    // The x axis now maps to +y and the y axis to -x, while z keeps its identity basis. The point
    // (1, 2, 3) turns into (-2, 1, 3) and the translation takes it to (98, 1, 3).
    iso.rotation.basisX = {0.0f, 1.0f, 0.0f};
    iso.rotation.basisY = {-1.0f, 0.0f, 0.0f};
    parent->SetLocation(iso);
    // The location is set and switched on separately; the flag is what UsesLocation reports.
    parent->SetUseLocation(1);
    AddVisualChild(*parent, visual.Get(), shader.Get());
    root.AddOwnedChild(std::move(parent));

    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->Visual(), nullptr);
    const std::vector<GxVertex> vertices = result->Visual()->CanonicalVertices(1, 1, 0);
    ASSERT_EQ(vertices.size(), 3u);
    GmVec3 expected{1.0f, 2.0f, 3.0f};
    // The expected point goes through the engine's own transform, so the bitwise comparison below
    // is not upset by rounding from a different formula.
    expected.Mult(iso);
    EXPECT_TRUE(SameBits(vertices[0].position, expected));
    EXPECT_TRUE(SameBits(vertices[0].normal, {-1.0f, 0.0f, 0.0f})) << "normals turn with the rotation";
    // The location is already in the vertices, so a result that still used one would move them a
    // second time.
    EXPECT_FALSE(result->UsesLocation());
}

TEST(CPlugTreeOptimization, MergedVertexLimit)
{
    struct Case {
        u32 secondVertices;
        u32 expectedNodes;
    };
    // With a limit of 100, 50 + 60 = 110 vertices must stay in two nodes, while 50 + 40 = 90 fit
    // into one.
    for (const Case& c : {Case{60, 2}, Case{40, 1}}) {
        CMwNodRef<CPlugShader> shader = NewShader();
        CMwNodRef<CPlugVisualIndexedTriangles> a = MakeTriangles(50);
        CMwNodRef<CPlugVisualIndexedTriangles> b = MakeTriangles(c.secondVertices);
        CPlugTree root;
        AddVisualChild(root, a.Get(), shader.Get());
        AddVisualChild(root, b.Get(), shader.Get());
        SPlugTreeOptimCriteria criteria;
        criteria.mergedVertexLimit = 100;
        std::unique_ptr<CPlugTree> result = Optimize(root, criteria);
        ASSERT_NE(result, nullptr);
        const Totals totals = Count(*result);
        EXPECT_EQ(totals.nodes, c.expectedNodes) << c.secondVertices;
        // The vertex total is the same whether or not the nodes merge, so a group that drops or
        // repeats geometry fails here.
        EXPECT_EQ(totals.vertices, 50 + c.secondVertices);
    }
}

TEST(CPlugTreeOptimization, BoxExtentLimit)
{
    struct Case {
        float limit;
        u32 expectedNodes;
    };
    // Boxes [0,1] and [3,4] on x: the union's longest side is 4.
    for (const Case& c : {Case{4.0f, 1}, Case{3.9f, 2}}) {
        CMwNodRef<CPlugShader> shader = NewShader();
        CMwNodRef<CPlugVisualIndexedTriangles> a = MakeTriangles(3);
        CMwNodRef<CPlugVisualIndexedTriangles> b = MakeTriangles(3);
        CPlugTree root;
        // Both visuals sit at the origin, so their own extents would not separate them. The bounds
        // set on the tree nodes supply the distance that this test needs.
        AddVisualChild(root, a.Get(), shader.Get())
            ->SetTreeBounds(GmBoxAligned::FromCenterHalfExtents({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}));
        AddVisualChild(root, b.Get(), shader.Get())
            ->SetTreeBounds(GmBoxAligned::FromCenterHalfExtents({3.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}));
        SPlugTreeOptimCriteria criteria;
        criteria.boxExtentLimit = c.limit;
        std::unique_ptr<CPlugTree> result = Optimize(root, criteria);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Count(*result).nodes, c.expectedNodes) << c.limit;
    }
}

TEST(CPlugTreeOptimization, HiddenNodeStaysApartWithProperties)
{
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> a = MakeTriangles(3);
    CMwNodRef<CPlugVisualIndexedTriangles> b = MakeTriangles(3);
    CPlugTree root;
    AddVisualChild(root, a.Get(), shader.Get());
    // Visual size and shader match the first child, which leaves visibility as the only difference
    // that can keep the two apart.
    AddVisualChild(root, b.Get(), shader.Get())->SetIsVisible(0);
    SPlugTreeOptimCriteria criteria;
    criteria.copyGroupProperties = true;
    std::unique_ptr<CPlugTree> result = Optimize(root, criteria);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetChildCount(), 2u);
    // Only the difference is checked, so the test does not depend on the order in which the two
    // groups come out.
    EXPECT_NE(result->GetChild(0)->IsVisible(), result->GetChild(1)->IsVisible());
}

TEST(CPlugTreeOptimization, SurfacesNeverShareAGroup)
{
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(3);
    CMwNodRef<CPlugSurface> first = MeshSurface();
    CMwNodRef<CPlugSurface> second = MeshSurface();
    CPlugTree root;
    AddVisualChild(root, visual.Get(), shader.Get());
    auto withSurface = std::make_unique<CPlugTree>();
    withSurface->SetSurface(first.Get());
    // The first surface sits under a location and the second does not. This covers both outcomes:
    // a moved copy of the mesh and direct sharing of the surface object.
    withSurface->SetLocation(Translation(0.0f, 5.0f, 0.0f));
    withSurface->SetUseLocation(1);
    root.AddOwnedChild(std::move(withSurface));
    auto other = std::make_unique<CPlugTree>();
    other->SetSurface(second.Get());
    root.AddOwnedChild(std::move(other));

    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    // Three source nodes give two groups: the visual joins the first surface, and the second
    // surface needs a group of its own.
    ASSERT_EQ(result->GetChildCount(), 2u);
    CPlugTree* lent = result->GetChild(0);
    ASSERT_NE(lent->Surface(), nullptr) << "the visual's group borrows the first surface";
    EXPECT_NE(lent->Visual(), nullptr);
    EXPECT_TRUE(lent->State().collisionEnabled);
    // The borrowed mesh is moved by its node's location; the source is not.
    const auto* moved = dynamic_cast<const GmSurfMesh*>(CPlugSurface::Of(lent->Surface())->Geometry());
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(SameBits(moved->Vertex(0), {0.0f, 5.0f, 0.0f}));
    // The source mesh must keep its vertex at the origin, which shows that the move was made on a
    // separate mesh. Changing it in place would alter collision for other users of the surface.
    EXPECT_TRUE(SameBits(dynamic_cast<const GmSurfMesh*>(first->Geometry())->Vertex(0), {0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(result->GetChild(1)->Surface(), second.Get()) << "without a location the surface is shared";
}

TEST(CPlugTreeOptimization, ForcedSingleNodeIsNotAlsoMerged)
{
    CMwNodRef<CPlugSolid> model = MakeMwNod<CPlugSolid>();
    auto modelRoot = std::make_unique<CPlugTree>();
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(9);
    modelRoot->SetVisual(visual.Get(), shader.Get(), nullptr, 0);
    CPlugTree* modelRaw = modelRoot.get();
    // The tree is handed to the solid before the instance is made, because the instance is
    // expected to refer back to that solid. The raw pointer saved above stays usable since the
    // solid now owns the tree.
    model->SetOwnedTree(std::move(modelRoot), 0);

    CPlugTree root;
    std::unique_ptr<CPlugTree> instance = modelRaw->CreateModelInstance();
    ASSERT_EQ(instance->ModelSolidReference(), model.Get());
    root.AddOwnedChild(std::move(instance));
    CMwNodRef<CPlugVisualIndexedTriangles> plain = MakeTriangles(3);
    AddVisualChild(root, plain.Get(), shader.Get());

    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    const Totals totals = Count(*result);
    // The instance brings 9 vertices and the plain child 3, so the total is 12. If the instance
    // were kept as its own node and also merged, its 9 vertices would count twice and give 21.
    EXPECT_EQ(totals.vertices, 12u) << "the model-linked geometry appears once";
    EXPECT_EQ(totals.nodes, 2u);
}

TEST(CPlugTreeOptimization, VisualMipChildIsSplitNearAndFar)
{
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> v0 = MakeTriangles(3);
    CMwNodRef<CPlugVisualIndexedTriangles> v1 = MakeTriangles(6);
    CMwNodRef<CPlugVisualIndexedTriangles> v2 = MakeTriangles(9);
    CPlugTree root;
    auto mip = std::make_unique<CPlugTreeVisualMip>();
    // The three levels have 3, 6 and 9 vertices, so a vertex count alone tells which of them
    // reached a generated level.
    for (auto [visual, farZ] : {std::pair{v0.Get(), 20.0f}, std::pair{v1.Get(), 50.0f}, std::pair{v2.Get(), 90.0f}}) {
        auto level = std::make_unique<CPlugTree>();
        level->SetVisual(visual, shader.Get(), nullptr, 0);
        mip->AddOwnedLevel(std::move(level), farZ);
    }
    root.AddOwnedChild(std::move(mip));

    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    auto* split = dynamic_cast<CPlugTreeVisualMip*>(result.get());
    ASSERT_NE(split, nullptr) << "the only group is the generated mip";
    ASSERT_EQ(split->LevelCount(), 2u);
    // The switch distance is the far Z of the second-to-last source level, 50. The last source
    // level then covers everything beyond it, so its own 90 is replaced by the largest float.
    EXPECT_EQ(split->LevelFarZ(0), 50.0f);
    EXPECT_EQ(split->LevelFarZ(1), std::numeric_limits<float>::max());
    ASSERT_NE(split->LevelTree(1), nullptr);
    EXPECT_FALSE(split->LevelTree(1)->State().collisionEnabled);
    ASSERT_NE(split->LevelTree(1)->Visual(), nullptr);
    EXPECT_EQ(split->LevelTree(1)->Visual()->GetTotalVertexCount(), 9u);
    // The near level holds everything under the mip, its last level included.
    EXPECT_EQ(split->LevelTree(0)->GetRecursiveVertexCount(0, 0), 18u);
}

TEST(CPlugTreeOptimization, SplitWithoutFarGroupKeepsNearGeometry)
{
    CMwNodRef<CPlugShader> shader = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> nearVisual = MakeTriangles(6);
    CPlugTree root;
    auto mip = std::make_unique<CPlugTreeVisualMip>();
    auto nearLevel = std::make_unique<CPlugTree>();
    nearLevel->SetVisual(nearVisual.Get(), shader.Get(), nullptr, 0);
    mip->AddOwnedLevel(std::move(nearLevel), 30.0f);
    // The last level has no visual, so there is nothing to build a far group from. The 6 vertices
    // of the near level must still come through.
    mip->AddOwnedLevel(std::make_unique<CPlugTree>(), 60.0f);
    root.AddOwnedChild(std::move(mip));

    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Count(*result).vertices, 6u);
}

TEST(CPlugTreeOptimization, MaterialAndShaderMismatchKeepNodesApart)
{
    CMwNodRef<CPlugShader> shaderA = NewShader();
    CMwNodRef<CPlugShader> shaderB = NewShader();
    CMwNodRef<CPlugVisualIndexedTriangles> a = MakeTriangles(3);
    CMwNodRef<CPlugVisualIndexedTriangles> b = MakeTriangles(3);
    CPlugTree root;
    AddVisualChild(root, a.Get(), shaderA.Get());
    AddVisualChild(root, b.Get(), shaderB.Get());
    std::unique_ptr<CPlugTree> result = Optimize(root);
    ASSERT_NE(result, nullptr);
    // Equal geometry is not enough to merge: the two shader objects differ, so each node keeps its
    // own group, in source order.
    ASSERT_EQ(result->GetChildCount(), 2u);
    EXPECT_TRUE(result->GetIsRooted());
    EXPECT_EQ(result->GetChild(0)->Shader(), shaderA.Get());
    EXPECT_EQ(result->GetChild(1)->Shader(), shaderB.Get());
}

}  // namespace plug_tree_optimization_test
