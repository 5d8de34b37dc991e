/*
 * Checks how a tree node works out its bounds and transform, and how its flags, visual, shader and
 * material affect one another. Boxes are a centre plus half extents, and a negative x half extent
 * marks a box as invalid. UpdateBoundingBox gathers the boxes of visuals and children, and takes a
 * node's box through that node's own location before the parent merges it. Results are mostly
 * compared bit by bit, so the tests also pin down the order of the arithmetic.
 */
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/tree/CPlugTree.h"

#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace plug_tree_bounds_test {

using tree_fixtures::Box;
using tree_fixtures::MakeTriangles;
using tree_fixtures::SameBits;
using tree_fixtures::Translation;

// Mult works in place, so the point is taken by value and the caller's copy stays as it was.
GmVec3 Transformed(const GmIso4& iso, GmVec3 p)
{
    p.Mult(iso);
    return p;
}


TEST(CPlugTree, NewTreeState)
{
    CPlugTree tree;
    const CPlugTree::SFlags& flags = tree.State();
    EXPECT_TRUE(flags.visible);
    EXPECT_TRUE(flags.pickableVisual);
    EXPECT_TRUE(flags.castsShadows);
    EXPECT_TRUE(flags.rooted);
    EXPECT_TRUE(flags.locationDirty);
    EXPECT_FALSE(flags.groupingBoundary || flags.requiresMatchingShaderState || flags.requiresMatchingMaterialState ||
                 flags.modelInstance || flags.collisionEnabled || flags.groupingMarker ||
                 flags.renderBeforeFidParametrization || flags.usesLocation);
    EXPECT_TRUE(SameBits(tree.Box().center, {0.0f, 0.0f, 0.0f}));
    // Half extents of -1 are the invalid box: a new node has no bounds until something gives it
    // some.
    EXPECT_TRUE(SameBits(tree.Box().halfExtents, {-1.0f, -1.0f, -1.0f}));

    tree.SetLocation(Translation(1, 2, 3));
    GmIso4 out;
    tree.GetThisToRootTransfo(out, 1, nullptr);
    EXPECT_TRUE(SameBits(out.translation, {0.0f, 0.0f, 0.0f})) << "a location applies only once it is used";
    tree.SetUseLocation(1);
    tree.GetThisToRootTransfo(out, 1, nullptr);
    EXPECT_TRUE(SameBits(out.translation, {1.0f, 2.0f, 3.0f}));
}

TEST(CPlugTree, OptimizationPropertiesMapToFlags)
{
    CPlugTree tree;
    SPlugTreeOptimProperties properties;
    // The four values differ from the defaults of a new node, so the flags checked below must have
    // been changed by the call. optimizationBoundary ends up in groupingBoundary and
    // visualInheritance in groupingMarker, and the last check reads the same set back.
    properties.optimizationBoundary = true;
    properties.visualInheritance = true;
    properties.rooted = false;
    properties.visible = false;
    tree.ApplyOptimizationProperties(properties);
    EXPECT_TRUE(tree.State().groupingBoundary);
    EXPECT_TRUE(tree.State().groupingMarker);
    EXPECT_FALSE(tree.State().rooted);
    EXPECT_FALSE(tree.State().visible);
    EXPECT_EQ(tree.OptimizationProperties(), properties);
}

TEST(CPlugTree, CollisionEnablesAncestorsOnly)
{
    CPlugTree root;
    CPlugTree* child = tree_fixtures::AddNamedChild(root, "child");
    CPlugTree* grandchild = tree_fixtures::AddNamedChild(*child, "grandchild");
    CPlugTree* sibling = tree_fixtures::AddNamedChild(root, "sibling");
    grandchild->SetCollisionEnabled(true);
    EXPECT_TRUE(root.State().collisionEnabled);
    EXPECT_TRUE(child->State().collisionEnabled);
    EXPECT_FALSE(sibling->State().collisionEnabled);
    // Enabling climbs to the root, but disabling stays on the node it is called on. A cleared root
    // can therefore still have enabled nodes below it.
    root.SetCollisionEnabled(false);
    EXPECT_FALSE(root.State().collisionEnabled);
    EXPECT_TRUE(child->State().collisionEnabled);
}

TEST(CPlugTree, TransformToRootComposesAncestors)
{
    CPlugTree root;
    CPlugTree* child = tree_fixtures::AddNamedChild(root, "child");
    CPlugTree* grandchild = tree_fixtures::AddNamedChild(*child, "grandchild");
    // A rotation makes the order of composition visible.
    GmIso4 l0;
    // The rotation is a quarter turn about z with entries 0, 1 and -1. Together with the simple
    // fractions in p this leaves nothing to round, so the two ways of computing the point can be
    // compared by bits.
    l0.SetIdentity();
    l0.rotation.basisX = {0.0f, 1.0f, 0.0f};
    l0.rotation.basisY = {-1.0f, 0.0f, 0.0f};
    l0.translation = {10.0f, 0.0f, 0.0f};
    const GmIso4 l1 = Translation(0, 5, 0);
    const GmIso4 l2 = Translation(1, 0, 0);
    for (auto [node, iso] : {std::pair{&root, l0}, std::pair{child, l1}, std::pair{grandchild, l2}}) {
        node->SetLocation(iso);
        node->SetUseLocation(1);
    }
    const GmVec3 p{0.5f, 0.25f, 2.0f};

    GmIso4 out;
    grandchild->GetThisToRootTransfo(out, 1, nullptr);
    // The innermost location comes first: p goes to (1.5, 0.25, 2) under l2, then to (1.5, 5.25,
    // 2) under l1, and l0 is applied last.
    EXPECT_TRUE(SameBits(Transformed(out, p), Transformed(l0, Transformed(l1, Transformed(l2, p)))));
    // Naming an ancestor stops the climb before that ancestor's own location, so l0 is left out.
    grandchild->GetThisToRootTransfo(out, 1, &root);
    EXPECT_TRUE(SameBits(Transformed(out, p), Transformed(l1, Transformed(l2, p))));
    // A 0 as second argument leaves out the node's own location. l2 is missing, and the result
    // takes points from the parent's space to the root.
    grandchild->GetThisToRootTransfo(out, 0, nullptr);
    EXPECT_TRUE(SameBits(Transformed(out, p), Transformed(l0, Transformed(l1, p))));
}

TEST(GmBoxAlignedPlugTree, ValidityAndAddRules)
{
    // The x half extent alone decides. With x at -1 the box is invalid although y and z are 5;
    // with x at 0 it is valid although y and z are -1. NaN passes as valid, since it is not below
    // 0.
    EXPECT_EQ(Box({}, {-1.0f, 5.0f, 5.0f}).IsValidForPlugTreeRefresh(), 0);
    EXPECT_EQ(Box({}, {0.0f, -1.0f, -1.0f}).IsValidForPlugTreeRefresh(), 1);
    EXPECT_EQ(Box({}, {std::nanf(""), 1.0f, 1.0f}).IsValidForPlugTreeRefresh(), 1);

    GmBoxAligned target;
    target.SetInvalidForPlugTree();
    const GmBoxAligned invalid = Box({7.0f, 8.0f, 9.0f}, {-2.0f, 1.0f, 1.0f});
    target.AddValidPlugTreeBox(invalid);
    EXPECT_TRUE(SameBits(target.center, invalid.center)) << "an invalid box is replaced even by an invalid one";
    EXPECT_TRUE(SameBits(target.halfExtents, invalid.halfExtents));

    GmBoxAligned valid = Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    // An invalid box added to a valid one is ignored, so the -2 does not reach the result.
    valid.AddValidPlugTreeBox(invalid);
    EXPECT_TRUE(SameBits(valid.halfExtents, {1.0f, 1.0f, 1.0f}));

    // Unlike Union, a NaN x half extent is a box to add.
    GmBoxAligned nanBox = Box({0.0f, 0.0f, 0.0f}, {std::nanf(""), 1.0f, 1.0f});
    nanBox.AddValidPlugTreeBox(Box({5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    // The exact outcome is left open, as it depends on how NaN falls through the comparisons. x
    // may stay NaN or become a number, but it must not end up negative, which would make the box
    // invalid.
    EXPECT_TRUE(std::isnan(nanBox.halfExtents.x) || nanBox.halfExtents.x >= 0.0f);
    GmBoxAligned nanUnion = Box({0.0f, 0.0f, 0.0f}, {std::nanf(""), 1.0f, 1.0f});
    // Union treats the NaN box as empty and takes the other one as it is, hence the centre at 5.
    nanUnion.Union(Box({5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(SameBits(nanUnion.center, {5.0f, 0.0f, 0.0f}));
}

TEST(GmBoxAlignedPlugTree, AddIsBitExactMinMaxRoundTrip)
{
    // Values such as 0.1 and 3.3 have no exact float form, so another order of operations could
    // change the last bits. Near 1e7 neighbouring floats are 1 apart, which makes the z axis round
    // at nearly every step.
    GmBoxAligned box = Box({0.1f, -3.3f, 1e7f}, {0.7f, 0.2f, 1.5f});
    const GmBoxAligned other = Box({0.35f, -3.0f, 1e7f + 1.0f}, {0.3f, 0.9f, 0.25f});
    // min = c - h and max = c + h per axis, strictly beyond replaces, then back.
    const float minX = std::min(0.1f - 0.7f, 0.35f - 0.3f);
    const float maxX = std::max(0.1f + 0.7f, 0.35f + 0.3f);
    const float minY = std::min(-3.3f - 0.2f, -3.0f - 0.9f);
    const float maxY = std::max(-3.3f + 0.2f, -3.0f + 0.9f);
    const float minZ = std::min(1e7f - 1.5f, (1e7f + 1.0f) - 0.25f);
    const float maxZ = std::max(1e7f + 1.5f, (1e7f + 1.0f) + 0.25f);
    box.AddValidPlugTreeBox(other);
    // Centre and half extents both come from the same rounded min and max, not straight from the
    // input boxes.
    EXPECT_TRUE(SameBits(box.center, {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f}));
    EXPECT_TRUE(SameBits(box.halfExtents, {(maxX - minX) * 0.5f, (maxY - minY) * 0.5f, (maxZ - minZ) * 0.5f}));
}

TEST(CPlugTree, UpdateBoundingBoxOfEmptyLeaf)
{
    CPlugTree visible;
    EXPECT_EQ(visible.UpdateBoundingBox(0), 0);
    CPlugTree hidden;
    hidden.SetIsVisible(0);
    // The return value does not say whether the box is valid: a hidden leaf gives 1 while its box
    // is still the invalid one.
    EXPECT_EQ(hidden.UpdateBoundingBox(0), 1);
    EXPECT_TRUE(SameBits(hidden.Box().halfExtents, {-1.0f, -1.0f, -1.0f}));
}

TEST(CPlugTree, UpdateBoundingBoxSwapsAxesThroughLocation)
{
    CPlugTree parent;
    CPlugTree* child = tree_fixtures::AddNamedChild(parent, "child");
    child->SetTreeBounds(Box({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}));
    // The child refresh would reset its box: give it a visual box instead.
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(3);
    visual->SetBoundingBox(Box({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}));
    child->SetVisual(visual.Get(), nullptr, nullptr, 0);

    GmIso4 swap;
    // Exchanges x and z and keeps y, so half extents (1, 2, 3) become (3, 2, 1).
    swap.SetIdentity();
    swap.rotation.basisX = {0.0f, 0.0f, 1.0f};
    swap.rotation.basisZ = {1.0f, 0.0f, 0.0f};
    parent.SetLocation(swap);
    parent.SetUseLocation(1);
    EXPECT_EQ(parent.UpdateBoundingBox(0), 1);
    // The location sits on the parent itself, so a node's stored box already includes its own
    // location.
    EXPECT_TRUE(SameBits(parent.Box().halfExtents, {3.0f, 2.0f, 1.0f}));
}

TEST(CPlugTree, UpdateBoundingBoxSkipsChildrenWithoutBoxes)
{
    CPlugTree root;
    tree_fixtures::AddNamedChild(root, "empty");  // refreshes to the invalid box
    CPlugTree* a = tree_fixtures::AddNamedChild(root, "a");
    CPlugTree* b = tree_fixtures::AddNamedChild(root, "b");
    CMwNodRef<CPlugVisualIndexedTriangles> va = MakeTriangles(3);
    va->SetBoundingBox(Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    CMwNodRef<CPlugVisualIndexedTriangles> vb = MakeTriangles(3);
    vb->SetBoundingBox(Box({4.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    a->SetVisual(va.Get(), nullptr, nullptr, 0);
    b->SetVisual(vb.Get(), nullptr, nullptr, 0);
    b->SetLocation(Translation(0, 10, 0));
    b->SetUseLocation(1);

    EXPECT_EQ(root.UpdateBoundingBox(0), 1);
    // a spans -1 to 1 on each axis; b, moved up by 10, spans 3 to 5 in x and 9 to 11 in y.
    // Together x runs from -1 to 5 and y from -1 to 11, which gives centre (2, 5, 0) and half
    // extents (3, 6, 1).
    EXPECT_TRUE(SameBits(root.Box().center, {2.0f, 5.0f, 0.0f}));
    EXPECT_TRUE(SameBits(root.Box().halfExtents, {3.0f, 6.0f, 1.0f}));
}

TEST(CPlugTree, DecorationBoxAddsSurfaceBounds)
{
    CPlugTree tree;
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(3);
    visual->SetBoundingBox(Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    tree.SetVisual(visual.Get(), nullptr, nullptr, 0);

    auto mesh = std::make_unique<GmSurfMesh>();
    GmSurfMeshTriangle triangle;
    triangle.vertexIndex = {0, 1, 2};
    ASSERT_TRUE(mesh->SetGeometry({{2.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 0.0f}}, {triangle}));
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    geometry->SetGmSurf(std::move(mesh));
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    surface->SetGeometry(geometry.Get());
    tree.SetSurface(surface.Get());

    GmBoxAligned out;
    ASSERT_EQ(tree.GetDecorationBoundingBox(0, out), 1);
    // The visual spans -1 to 1 and the mesh 2 to 4 in x, 0 to 2 in y and 0 in z. Merged, x runs
    // from -1 to 4 and y from -1 to 2, while the visual alone sets the z extent of 1.
    EXPECT_TRUE(SameBits(out.center, {1.5f, 0.5f, 0.0f}));
    EXPECT_TRUE(SameBits(out.halfExtents, {2.5f, 1.5f, 1.0f}));

    // Without a visual the surface's bounds are the whole result, so the centre is the middle of
    // the mesh, (3, 1, 0).
    CPlugTree surfaceOnly;
    surfaceOnly.SetSurface(surface.Get());
    ASSERT_EQ(surfaceOnly.GetDecorationBoundingBox(0, out), 1);
    EXPECT_TRUE(SameBits(out.center, {3.0f, 1.0f, 0.0f}));

    // A geometry node without a mesh has invalid bounds, so a surface alone is not enough: there
    // is no box to report and the call returns 0.
    CMwNodRef<CPlugSurface> bare = MakeMwNod<CPlugSurface>();
    bare->SetGeometry(MakeMwNod<CPlugSurfaceGeom>().Get());
    CPlugTree invalidSurface;
    invalidSurface.SetSurface(bare.Get());
    EXPECT_EQ(invalidSurface.GetDecorationBoundingBox(1, out), 0);
}

TEST(CPlugTree, ShaderAndMaterialRules)
{
    CPlugTree tree;
    CMwNodRef<CPlugShader> shaderA(static_cast<CPlugShader*>(static_cast<CPlugShaderApply*>(
        CPlugShaderApply::MwNewCPlugShaderApply())));
    tree.SetShader(shaderA.Get());
    EXPECT_EQ(tree.Shader(), nullptr) << "a first shader only comes with a visual";

    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(3);
    tree.SetVisual(visual.Get(), nullptr, nullptr, 0);
    ASSERT_NE(tree.Shader(), nullptr);
    EXPECT_NE(dynamic_cast<CPlugShaderApply*>(tree.Shader()), nullptr) << "a default apply shader is created";

    // The call that was ignored above now works, because the node has a visual and a shader to
    // replace.
    tree.SetShader(shaderA.Get());
    EXPECT_EQ(tree.Shader(), shaderA.Get());

    CMwNodRef<CPlugShader> shaderB = MakeMwNod<CPlugShaderApply>();
    CMwNodRef<CPlugMaterial> material = MakeMwNod<CPlugMaterial>(shaderB.Get());
    tree.SetMaterial(material.Get());
    EXPECT_EQ(tree.Material(), material.Get());
    // The material decides the shader from here on: the default or earlier shader gives way to the
    // one the material supports.
    EXPECT_EQ(tree.Shader(), material->GetSupportedShader());

    // A shader the material does not hold drops the material.
    tree.SetShader(shaderA.Get());
    EXPECT_EQ(tree.Material(), nullptr);

    CMwNodRef<CPlugMaterial> empty = MakeMwNod<CPlugMaterial>();
    tree.SetMaterial(empty.Get());
    EXPECT_EQ(tree.Shader(), nullptr) << "the material's supported shader replaces the node's, even null";

    // Taking the visual away clears shader and material too. The shaderA passed along is not kept,
    // in line with the rule that a shader needs a visual.
    tree.SetVisual(nullptr, shaderA.Get(), nullptr, 0);
    EXPECT_EQ(tree.Visual(), nullptr);
    EXPECT_EQ(tree.Shader(), nullptr);
    EXPECT_EQ(tree.Material(), nullptr);
}

TEST(CPlugTree, SetVisualKeepsAndStripsShader)
{
    CPlugTree tree;
    CMwNodRef<CPlugVisualIndexedTriangles> first = MakeTriangles(3);
    CMwNodRef<CPlugVisualIndexedTriangles> second = MakeTriangles(6);
    CMwNodRef<CPlugShader> shader = MakeMwNod<CPlugShaderApply>();
    tree.SetVisual(first.Get(), shader.Get(), nullptr, 0);
    ASSERT_EQ(tree.Shader(), shader.Get());
    // A null shader argument means keep the present one, not clear it. A default is made when the
    // node has none, as in the test above.
    tree.SetVisual(second.Get(), nullptr, nullptr, 0);
    EXPECT_EQ(tree.Visual(), second.Get());
    EXPECT_EQ(tree.Shader(), shader.Get()) << "the shader stays, emptied";
}

TEST(CPlugTree, HideInvalidTrees)
{
    CPlugTree root;
    CPlugTree* child = tree_fixtures::AddNamedChild(root, "child");
    CMwNodRef<CPlugVisualIndexedTriangles> empty = MakeTriangles(0);
    child->SetVisual(empty.Get(), nullptr, nullptr, 0);
    // The child's visual holds no triangles and the root has no visual, so there is nothing to
    // draw. Both get hidden and the call returns 0.
    EXPECT_EQ(root.HideInvalidTrees(), 0);
    EXPECT_FALSE(root.IsVisible());
    EXPECT_FALSE(child->IsVisible());

    CPlugTree renderable;
    CMwNodRef<CPlugVisualIndexedTriangles> full = MakeTriangles(3);
    renderable.SetVisual(full.Get(), nullptr, nullptr, 0);
    // This leaf is given no visual, so it is hidden by itself, while the node above it has one and
    // makes the call return 1.
    CPlugTree* surfaceLeaf = tree_fixtures::AddNamedChild(renderable, "surface-only");
    EXPECT_EQ(renderable.HideInvalidTrees(), 1);
    EXPECT_FALSE(surfaceLeaf->IsVisible());
}

}  // namespace plug_tree_bounds_test
