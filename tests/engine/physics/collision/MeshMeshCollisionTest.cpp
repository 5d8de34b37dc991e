/*
 * Tests the query between two meshes, which returns 1 and appends a single contact as soon as one
 * pair of triangles touches, and returns 0 otherwise. The cases go from plain crossing through the
 * touching limits, coplanar, nested and resting on a vertex, to an octree of extreme depth. Most
 * tests reuse one list over several calls, so the final count also shows that misses appended
 * nothing.
 */
#include "engine/physics/collision/GmCollisionRoutines.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace mesh_mesh_collision_test {

using physics_support::CollisionList;
using physics_support::Identity;
using physics_support::Located;
using physics_support::QuarterTurnAboutZ;
using physics_support::MeshTriangle;
using physics_support::Translation;
using physics_test::ExpectSameBits;

TEST(MeshMesh, CrossingMeshesReportOneContact)
{
    const GmSurfMesh a = physics_support::FlatGrid(4, 4, 0.25f, 0.0f, 2);
    const GmSurfMesh b = physics_support::FlatGrid(4, 4, 0.25f, 0.0f, 3);
    const GmIso4 atA = Translation(10.0f, 0.0f, 0.0f);
    // B stands upright through A, in the plane x = 10.3.
    const GmIso4 atB = QuarterTurnAboutZ({10.3f, -0.5f, 0.0f});
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Mesh_Mesh(Located(a, atA), Located(b, atB), buffer), 1);
    ASSERT_EQ(buffer.GetCurrentCount(), 1u);
    const GmCollision& contact = buffer[0];
    // B's up normal, turned with B.
    physics_test::ExpectNear(contact.impulseNormal, {-1.0f, 0.0f, 0.0f}, 1.0e-6f);
    ExpectSameBits(contact.separation, {0.0f, 0.0f, 0.0f});
    // The first vertex of one of A's triangles, in the world.
    bool isFirstVertex = false;
    for (u32 t = 0; t < a.TriangleCount(); ++t) {
        const GmVec3& v = a.Vertex(a.Triangle(t).vertexIndex[0]);
        // Exact comparison works here: the grid's coordinates are multiples of 0.25, and adding 10
        // to them loses no bits.
        if (v.x + 10.0f == contact.contactPoint.x && v.y == contact.contactPoint.y && v.z == contact.contactPoint.z) {
            isFirstVertex = true;
        }
    }
    EXPECT_TRUE(isFirstVertex);
    // Which triangles meet first is left open, so the materials are only held to the number each
    // grid was built with.
    EXPECT_LT(contact.localMaterialA.Index(), 2);
    EXPECT_LT(contact.localMaterialB.Index(), 3);

    // Moved clear of A: nothing.
    const GmIso4 clear = QuarterTurnAboutZ({11.3f, -0.5f, 0.0f});
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(a, atA), Located(b, clear), buffer), 0);
    // Lifted so that B's lowest edge touches A's plane at a vertex row.
    const GmIso4 resting = QuarterTurnAboutZ({10.25f, 0.0f, 0.0f});
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(a, atA), Located(b, resting), buffer), 1);
    EXPECT_EQ(buffer.GetCurrentCount(), 2u);
}

TEST(MeshMesh, CoplanarTrianglesTouchingAtAVertexOrNested)
{
    const GmIso4 at = Identity();
    const GmSurfMesh a = physics_support::Mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {MeshTriangle(0, 1, 2)});
    const GmSurfMesh corner = physics_support::Mesh({{1, 0, 0}, {2, 0, 0}, {1, 0, -1}}, {MeshTriangle(0, 1, 2)});
    // Lies strictly within a, so no edges cross and only a containment check can find it. Both
    // argument orders are tried, as either mesh may be the inner one.
    const GmSurfMesh inside =
        physics_support::Mesh({{0.1f, 0, 0.1f}, {0.1f, 0, 0.3f}, {0.3f, 0, 0.1f}}, {MeshTriangle(0, 1, 2)});
    const GmSurfMesh apart = physics_support::Mesh({{3, 0, 3}, {3, 0, 4}, {4, 0, 3}}, {MeshTriangle(0, 1, 2)});
    CollisionList buffer;
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(a, at), Located(corner, at), buffer), 1);
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(a, at), Located(inside, at), buffer), 1);
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(inside, at), Located(a, at), buffer), 1);
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(a, at), Located(apart, at), buffer), 0);
    EXPECT_EQ(buffer.GetCurrentCount(), 3u);
}

TEST(MeshMesh, AVertexOnThePlaneIsReportedWhenItLiesInTheTriangle)
{
    const GmIso4 at = Identity();
    const GmSurfMesh floor = physics_support::Mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {MeshTriangle(0, 1, 2)});
    // Stands on the point (x, 0, 0.2) with its other two vertices at y = 1, so it meets the
    // floor's plane at that vertex alone. At x = 0.2 the point is inside the floor triangle, at
    // 1.5 outside.
    const auto standing = [](float x) {
        return physics_support::Mesh({{x, 0, 0.2f}, {x, 1, 0.2f}, {x + 0.2f, 1, 0.3f}}, {MeshTriangle(0, 1, 2)});
    };
    CollisionList buffer;
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(floor, at), Located(standing(0.2f), at), buffer), 1);
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(floor, at), Located(standing(1.5f), at), buffer), 0);
}

// A stored octree as deep as the mesh is long, which the archive check
// accepts: the paired walk must not recurse through it.
TEST(MeshMesh, ADeepStoredOctreeIsWalkedWithoutRecursion)
{
    const u32 n = 200000;
    const GmBoxAligned all = GmBoxAligned::FromCenterHalfExtents({}, {2.0f, 2.0f, 2.0f});
    std::vector<GmSurfMeshTriangle> triangles(n, MeshTriangle(0, 1, 2));
    std::vector<SMeshOctreeCell> cells;
    // Each branch holds one triangle and the next branch, and its count includes itself. With n =
    // 3 the branches sit at 0, 2 and 4 with counts 6, 4 and 2, so the depth grows by one per
    // triangle.
    for (u32 k = 0; k < n; ++k) {
        cells.push_back(SMeshOctreeCell::Branch(all));
        cells.back().SetSubtreeEntryCount(2 * (n - k));
        cells.push_back(SMeshOctreeCell::Triangle(all, k));
    }
    GmSurfMesh deep;
    ASSERT_TRUE(deep.SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, std::move(triangles), std::move(cells),
                                 GmSurfMesh::PlaneSource::Archived));
    // Shows that the mesh kept the stored cells; a tree built afresh could be shallow and would
    // leave the test without its point.
    ASSERT_EQ(deep.OctreeCellCount(), 2 * n);

    // Lies within the box shared by all the cells but above the triangles at y = 0, so no box test
    // cuts the walk short and a miss has to go the full depth. Both orders are run to put the deep
    // tree on either side.
    const GmSurfMesh above = physics_support::Mesh({{1.5f, 1, 1.5f}, {1.8f, 1, 1.5f}, {1.5f, 1, 1.8f}},
                                                   {MeshTriangle(0, 1, 2)});
    const GmIso4 at = Identity();
    CollisionList buffer;
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(deep, at), Located(above, at), buffer), 0);
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(above, at), Located(deep, at), buffer), 0);
    // Passes through y = 0 inside the triangle that all n entries repeat, yet only one contact may
    // come out.
    const GmSurfMesh crossing = physics_support::Mesh({{0.2f, -1, 0.2f}, {0.2f, 1, 0.2f}, {0.4f, 1, 0.3f}},
                                                      {MeshTriangle(0, 1, 2)});
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(deep, at), Located(crossing, at), buffer), 1);
    EXPECT_EQ(buffer.GetCurrentCount(), 1u);
}

}  // namespace mesh_mesh_collision_test
