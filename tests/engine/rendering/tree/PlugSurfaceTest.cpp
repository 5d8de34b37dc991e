/*
 * Tests the chain from a triangle mesh through a geometry node to a surface with material slots.
 * The mesh checks its indices when geometry is set and yields normals and a box, the node takes
 * over the mesh and gives bounds for it, and the surface exposes the node's geometry.
 */
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/rendering/material/CPlugMaterial.h"

#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PlugTreeSurface, MeshRefusesBadIndicesAndKeepsGeometry)
{
    GmSurfMesh mesh;
    GmSurfMeshTriangle triangle;
    triangle.vertexIndex = {0, 1, 2};
    ASSERT_TRUE(mesh.SetGeometry({{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}, {triangle}));
    GmSurfMeshTriangle bad;
    bad.vertexIndex = {0, 1, 3};
    // Index 3 is out of range for three vertices. A refusal must leave the mesh untouched, so the
    // old vertex (2, 0, 0) is still there.
    EXPECT_FALSE(mesh.SetGeometry({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {bad}));
    EXPECT_EQ(mesh.VertexCount(), 3u);
    EXPECT_TRUE(tree_fixtures::SameBits(mesh.Vertex(1), {2.0f, 0.0f, 0.0f}));
    // Counter-clockwise seen from below: the normal points down.
    EXPECT_TRUE(tree_fixtures::SameBits(mesh.Triangle(0).normal, {0.0f, -1.0f, 0.0f}));

    GmBoxAligned box;
    mesh.GetBoundingBox(box);
    // x and z run from 0 to 2 and y stays 0. A flat mesh thus has a zero extent, not an invalid
    // box.
    EXPECT_TRUE(tree_fixtures::SameBits(box.center, {1.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(tree_fixtures::SameBits(box.halfExtents, {1.0f, 0.0f, 1.0f}));
    GmSurfMesh empty;
    // The box still holds the earlier result, so an empty mesh has to overwrite it with an invalid
    // one.
    empty.GetBoundingBox(box);
    EXPECT_EQ(box.IsValidForPlugTreeRefresh(), 0);
}

TEST(PlugTreeSurface, GeometryNodeBoundsAndMaterialSlots)
{
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    EXPECT_EQ(geometry->Bounds().IsValidForPlugTreeRefresh(), 0);
    auto mesh = std::make_unique<GmSurfMesh>();
    GmSurfMeshTriangle triangle;
    triangle.vertexIndex = {0, 1, 2};
    mesh->SetGeometry({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {triangle});
    geometry->SetGmSurf(std::move(mesh));
    geometry->TransformByNOMat(tree_fixtures::Translation(10.0f, 0.0f, 0.0f));
    // x ran from 0 to 1 and moved by 10, so the centre is 10.5.
    EXPECT_TRUE(tree_fixtures::SameBits(geometry->Bounds().center, {10.5f, 0.5f, 0.0f}));

    CPlugSurface surface;
    surface.SetGeometry(geometry.Get());
    EXPECT_EQ(surface.Geometry(), geometry->Surface());
    ASSERT_EQ(surface.SetMaterialCount(2), 1);
    CMwNodRef<CPlugMaterial> material = MakeMwNod<CPlugMaterial>();
    // Two slots mean indices 0 and 1, so index 2 is refused. A slot that was not filled reads as
    // null.
    EXPECT_EQ(surface.SetMaterialAt(2, material.Get()), 0);
    EXPECT_EQ(surface.SetMaterialAt(1, material.Get()), 1);
    EXPECT_EQ(surface.MaterialAt(0), nullptr);
    EXPECT_EQ(surface.MaterialAt(1), material.Get());
}
