/*
 * Tests the queries of a sphere, an ellipsoid and a box against a triangle mesh. Each test places
 * shapes with Located, runs a query that appends to a CollisionList, and checks both the returned
 * value and the contacts. The returned value tells whether anything was hit and is not the number
 * of contacts. Some tests work out the expected contact by hand; others hold one query against
 * another on random placements, with the sphere query as the reference. SSphereMeshCollide is also
 * called directly, to reach the rules for a single vertex.
 */
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/MeshCollisionQueries.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mesh_collision_test {

using physics_support::CollisionList;
using physics_support::Identity;
using physics_support::Located;
using physics_support::Translation;
using physics_test::Bits;
using physics_test::ExpectSameBits;
using physics_test::ExpectSameContact;

// Two triangles over the unit square at y = 0 sharing the diagonal from
// (1, 0, 0) to (0, 0, 1); materials 0 and 1.
GmSurfMesh UnitSquare()
{
    return physics_support::FlatGrid(1, 1, 1.0f, 0.0f, 2);
}

// Wound so that the cross product of the edges from vertex 0, (0, 0, 1) and (1, 0, 0), points to
// +y. The last argument, 6, is the material that the contacts report.
GmSurfMesh OneTriangle()
{
    return physics_support::Mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {physics_support::MeshTriangle(0, 1, 2, 6)});
}

TEST(SphereMesh, FaceContactsOnASharedEdgeComeFromBothTriangles)
{
    const GmSurfMesh mesh = UnitSquare();
    const GmSurfSphere sphere = physics_support::Sphere(0.5f, 9);
    const GmIso4 meshAt = Identity();
    CollisionList buffer;
    // The centre lies right above the diagonal, as 0.5 + 0.5 = 1, so its foot point belongs to
    // both triangles. The query returns 1 although two contacts are written.
    ASSERT_EQ(GmCollision_Sphere_Mesh(Located(sphere, Translation(0.5f, 0.3f, 0.5f)), Located(mesh, meshAt), buffer),
              1);
    ASSERT_EQ(buffer.GetCurrentCount(), 2u);
    for (u32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(buffer[i].sphereMergePrimary);
        physics_test::ExpectNear(buffer[i].impulseNormal, {0.0f, 1.0f, 0.0f}, 0.0f);
        // Centre height less radius: 0.3 - 0.5 = -0.2 along the normal. With a tolerance of zero
        // the result must come out exactly so.
        physics_test::ExpectNear(buffer[i].separation, {0.0f, 0.3f - 0.5f, 0.0f}, 0.0f);
        physics_test::ExpectNear(buffer[i].contactPoint, {0.5f, 0.0f, 0.5f}, 0.0f);
        physics_test::ExpectNear(buffer[i].extraNegated, {0.0f, 1.0f, 0.0f}, 0.0f);
        EXPECT_EQ(buffer[i].localMaterialA.Index(), 9);
    }
    // In octree order, one per triangle.
    EXPECT_NE(buffer[0].localMaterialB.Index(), buffer[1].localMaterialB.Index());
}

TEST(SphereMesh, MeshesHaveNoBackSide)
{
    const GmSurfMesh mesh = OneTriangle();
    const GmSurfSphere sphere = physics_support::Sphere(0.5f);
    const GmIso4 meshAt = Identity();
    CollisionList buffer;
    // On the plane, inside: nothing; below it: nothing.
    EXPECT_EQ(GmCollision_Sphere_Mesh(Located(sphere, Translation(0.3f, 0.0f, 0.3f)), Located(mesh, meshAt), buffer),
              0);
    EXPECT_EQ(GmCollision_Sphere_Mesh(Located(sphere, Translation(0.3f, -0.2f, 0.3f)), Located(mesh, meshAt), buffer),
              0);
    EXPECT_EQ(buffer.GetCurrentCount(), 0u);
}

TEST(SphereMesh, EndVertexContactHasANormalOfLengthRootD)
{
    CollisionList buffer;
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    // In order: the output list, the sphere's centre and radius, its material, then the triangle's
    // normal and material. The vertex passed to the calls below is the origin, so g is the centre
    // itself.
    const SSphereMeshCollide test{buffer, {0.25f, 0.0f, 0.0f}, 1.0f, GmLocalMaterialIndex::FromIndex(1), up,
                                  GmLocalMaterialIndex::FromIndex(2)};
    // D = 0.25: E = 0.5, so the normal is g / 0.5.
    ASSERT_EQ(test.EmitEndpointBCollision({0.0f, 0.0f, 0.0f}, 0.0f), 1);
    ExpectSameBits(buffer[0].impulseNormal, {0.5f, 0.0f, 0.0f});
    // The penetration (-0.25, -0, -0) projected on the normal: -0.
    ExpectSameBits(buffer[0].separation, {-0.0f, -0.0f, -0.0f});
    ExpectSameBits(buffer[0].contactPoint, {0.0f, 0.0f, 0.0f});
    ExpectSameBits(buffer[0].extraNegated, up);
    EXPECT_FALSE(buffer[0].sphereMergePrimary);
    EXPECT_EQ(buffer[0].localMaterialB.Index(), 2);

    // r = 0.5 and D = 0.3: refused, the squared radius being below D, though
    // the vertex lies inside the sphere.
    const SSphereMeshCollide small{buffer, {0.3f, 0.0f, 0.0f}, 0.5f, {}, up, {}};
    // The end-vertex rule compares 0.5 * 0.5 = 0.25 with D = 0.3 and refuses, where the
    // start-corner rule below still accepts the same distance.
    EXPECT_EQ(small.EmitEndpointBCollision({0.0f, 0.0f, 0.0f}, 0.0f), 0);
    // The same vertex as a start corner is within reach.
    EXPECT_EQ(small.EmitFeatureCollision({0.0f, 0.0f, 0.0f}, 0.0f, true), 1);
    // Index 1, since the refused call appended nothing. A start corner gives a normal of unit
    // length, unlike the end vertex above.
    physics_test::ExpectNear(buffer[1].impulseNormal, {1.0f, 0.0f, 0.0f}, 1.0e-7f);
    EXPECT_EQ(buffer.GetCurrentCount(), 2u);
}

TEST(SphereMesh, BeyondTheEndOfAnEdgeTheEndVertexAnswers)
{
    const GmSurfMesh mesh = OneTriangle();
    const GmSurfSphere sphere = physics_support::Sphere(0.5f);
    const GmIso4 meshAt = Identity();
    CollisionList buffer;
    // Past the end (1, 0, 0) of the edge from (0, 0, 1), 0.15 from it.
    ASSERT_EQ(GmCollision_Sphere_Mesh(Located(sphere, Translation(1.1f, 0.1f, -0.05f)), Located(mesh, meshAt), buffer),
              1);
    ASSERT_EQ(buffer.GetCurrentCount(), 1u);
    physics_test::ExpectNear(buffer[0].contactPoint, {1.0f, 0.0f, 0.0f}, 0.0f);
    const float d = physics_test::Length({0.1f, 0.1f, -0.05f});
    // The normal is the offset divided by the root of its length, so its own length is that root:
    // sqrt(0.15), about 0.387, and not 1.
    EXPECT_NEAR(physics_test::Length(buffer[0].impulseNormal), std::sqrt(d), 1.0e-6f);
    EXPECT_EQ(buffer[0].localMaterialB.Index(), 6);
}

TEST(SphereMesh, ContactsUseTheMeshTransformEvenWhenNotEnabled)
{
    const GmSurfMesh mesh = OneTriangle();
    const GmSurfSphere sphere = physics_support::Sphere(0.5f);
    const GmIso4 meshAt = Translation(0.0f, 5.0f, 0.0f);
    CollisionList buffer;
    // Not enabled: the sphere is given in the mesh's frame...
    ASSERT_EQ(GmCollision_Sphere_Mesh(Located(sphere, Translation(0.25f, 0.3f, 0.25f)), Located(mesh, meshAt, false),
                                      buffer),
              1);
    // ... and the contact still leaves through the mesh's transform.
    physics_test::ExpectNear(buffer[0].contactPoint, {0.25f, 5.0f, 0.25f}, 0.0f);
    // Enabled, the same world contact needs the sphere in the world.
    CollisionList enabled;
    ASSERT_EQ(GmCollision_Sphere_Mesh(Located(sphere, Translation(0.25f, 5.3f, 0.25f)), Located(mesh, meshAt),
                                      enabled),
              1);
    // Needs a tolerance, unlike the check above: here the sphere is first taken from the world
    // into the mesh's frame, and 5.3 - 5 is not exactly 0.3 in floats.
    physics_test::ExpectNear(enabled[0].contactPoint, {0.25f, 5.0f, 0.25f}, 1.0e-6f);
}

TEST(SphereMesh, AMeshWithoutCellsGivesNothing)
{
    // Never given any geometry. The shapes below are large and centred on it, so a miss can't be
    // put down to distance.
    const GmSurfMesh empty;
    const GmIso4 at = Identity();
    CollisionList buffer;
    const GmSurfSphere sphere = physics_support::Sphere(10.0f);
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({10.0f, 10.0f, 10.0f});
    const GmSurfBox box = physics_support::Box({}, {10.0f, 10.0f, 10.0f});
    EXPECT_EQ(GmCollision_Sphere_Mesh(Located(sphere, at), Located(empty, at), buffer), 0);
    EXPECT_EQ(GmCollision_Sphere_Mesh_OptimizedCpu(Located(sphere, at), Located(empty, at), buffer), 0);
    EXPECT_EQ(GmCollision_Ellipsoid_Mesh(Located(ellipsoid, at), Located(empty, at), buffer), 0);
    EXPECT_EQ(GmCollision_Box_Mesh(Located(box, at), Located(empty, at), buffer), 0);
    EXPECT_EQ(GmCollision_Mesh_Mesh(Located(empty, at), Located(empty, at), buffer), 0);
    EXPECT_EQ(buffer.GetCurrentCount(), 0u);
}

TEST(SphereMesh, TheOptimizedQueryWritesTheSameBuffer)
{
    const GmSurfMesh mesh = physics_support::RippledGrid(16, 16, 1.0f, 3);
    const GmIso4 meshAt = physics_support::TurnAboutY(0.5f, {-2.0f, 1.0f, 3.0f});
    // A fixed seed makes runs repeat on one standard library. The engine's sequence is set by the
    // standard, but the numbers the distributions draw from it may differ elsewhere, so a failing
    // iteration need not have the same number there.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(-4.0f, 20.0f);
    std::uniform_real_distribution<float> height(0.0f, 2.5f);
    std::uniform_real_distribution<float> radius(0.2f, 1.5f);
    u32 contacts = 0;
    for (int i = 0; i < 500; ++i) {
        const GmSurfSphere sphere = physics_support::Sphere(radius(random));
        // The sphere is turned as well as moved. A turn leaves its shape alone, but it sends a
        // full rotation through the transforms of both queries.
        const GmIso4 at = physics_support::TurnAboutY(across(random), {across(random), height(random), across(random)});
        // With false the same placement is read as lying in the mesh's own frame, so each sphere
        // tests two different spots on the mesh.
        for (bool meshEnabled : {true, false}) {
            CollisionList reference;
            CollisionList optimized;
            const int expected = GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt, meshEnabled),
                                                         reference);
            // The return value and the count are asserted first, so that the loop below never
            // indexes past the end of the shorter list.
            ASSERT_EQ(GmCollision_Sphere_Mesh_OptimizedCpu(Located(sphere, at), Located(mesh, meshAt, meshEnabled),
                                                           optimized),
                      expected);
            ASSERT_EQ(optimized.GetCurrentCount(), reference.GetCurrentCount());
            for (u32 k = 0; k < reference.GetCurrentCount(); ++k) {
                ExpectSameContact(optimized[k], reference[k]);
            }
            contacts += reference.GetCurrentCount();
        }
    }
    // Guards against an empty comparison: if the placements missed the mesh, both lists would be
    // empty and everything above would pass.
    EXPECT_GT(contacts, 200u);
}

TEST(EllipsoidMesh, AUnitEllipsoidMatchesTheUnitSphere)
{
    const GmSurfMesh mesh = physics_support::RippledGrid(8, 8, 1.0f, 9);
    const GmIso4 meshAt = Translation(-1.0f, 0.0f, -1.0f);
    const GmSurfSphere sphere = physics_support::Sphere(1.0f, 2);
    // With half axes of 1, scaling into the ellipsoid's unit space changes no length, so the
    // sphere query can serve as the reference.
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({1.0f, 1.0f, 1.0f}, 2);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> across(0.0f, 6.0f);
    std::uniform_real_distribution<float> height(0.2f, 1.2f);
    u32 contacts = 0;
    for (int i = 0; i < 100; ++i) {
        const GmIso4 at = Translation(across(random), height(random), across(random));
        CollisionList fromSphere;
        CollisionList fromEllipsoid;
        const int expected = GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt), fromSphere);
        ASSERT_EQ(GmCollision_Ellipsoid_Mesh(Located(ellipsoid, at), Located(mesh, meshAt), fromEllipsoid), expected);
        // Contacts are compared index by index below, so both queries must also write them in the
        // same order.
        ASSERT_EQ(fromEllipsoid.GetCurrentCount(), fromSphere.GetCurrentCount());
        // The two work in different frames, so they agree only to rounding,
        // which a short distance to a corner amplifies.
        for (u32 k = 0; k < fromSphere.GetCurrentCount(); ++k) {
            physics_test::ExpectNear(fromEllipsoid[k].contactPoint, fromSphere[k].contactPoint, 1.0e-5f);
            // The ellipsoid's normals are normalised once more, which the
            // longer end-vertex normals of the sphere are not.
            physics_test::ExpectNear(fromEllipsoid[k].impulseNormal, physics_test::Unit(fromSphere[k].impulseNormal),
                                     1.0e-5f);
            physics_test::ExpectNear(fromEllipsoid[k].separation, fromSphere[k].separation, 1.0e-5f);
            // Recomputed from the vertices in unit space, not the stored normal.
            physics_test::ExpectNear(fromEllipsoid[k].extraNegated, fromSphere[k].extraNegated, 1.0e-5f);
            EXPECT_EQ(fromEllipsoid[k].sphereMergePrimary, fromSphere[k].sphereMergePrimary);
        }
        contacts += fromSphere.GetCurrentCount();
    }
    // As in the sphere test, makes sure that the loop compared a fair number of real contacts.
    EXPECT_GT(contacts, 50u);
}

TEST(EllipsoidMesh, ContactsOfALongEllipsoidComeBackToTheWorld)
{
    // One wide floor triangle, its edges far beyond the ellipsoid.
    const GmSurfMesh mesh = physics_support::FlatGrid(1, 1, 20.0f);
    const GmIso4 meshAt = Identity();
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({1.5f, 0.25f, 0.5f});
    CollisionList buffer;
    // Height over the y half axis: 0.3 / 0.25 = 1.2, outside the unit sphere, so nothing. The next
    // call has 0.2 / 0.25 = 0.8, which leaves a unit-space depth of 0.2, and 0.2 * 0.25 = 0.05 in
    // the world.
    EXPECT_EQ(GmCollision_Ellipsoid_Mesh(Located(ellipsoid, Translation(5.0f, 0.3f, 4.0f)), Located(mesh, meshAt),
                                         buffer),
              0);
    ASSERT_EQ(GmCollision_Ellipsoid_Mesh(Located(ellipsoid, Translation(5.0f, 0.2f, 4.0f)), Located(mesh, meshAt),
                                         buffer),
              1);
    ASSERT_EQ(buffer.GetCurrentCount(), 1u);
    const GmCollision& contact = buffer[0];
    physics_test::ExpectNear(contact.contactPoint, {5.0f, 0.0f, 4.0f}, 1.0e-6f);
    physics_test::ExpectNear(contact.impulseNormal, {0.0f, 1.0f, 0.0f}, 1.0e-6f);
    // Unit-space depth 0.2, scaled back by the y half axis.
    physics_test::ExpectNear(contact.separation, {0.0f, -0.05f, 0.0f}, 1.0e-6f);
    // In unit space the floor is still flat: its normal stays up.
    physics_test::ExpectNear(contact.extraNegated, {0.0f, 1.0f, 0.0f}, 1.0e-6f);
    EXPECT_TRUE(contact.sphereMergePrimary);
}

TEST(BoxMesh, TheFirstOverlappingTriangleAnswersAlone)
{
    const GmSurfMesh mesh = physics_support::FlatGrid(4, 4, 1.0f, 0.0f, 3);
    const GmIso4 meshAt = Translation(0.0f, 2.0f, 0.0f);
    const GmSurfBox box = physics_support::Box({0.5f, 0.0f, 0.0f}, {1.0f, 0.2f, 1.0f}, 4);
    CollisionList buffer;
    // The box reaches 0.2 below its centre: from 2.3 down to 2.1, clear of the mesh at y = 2. From
    // 2.1 it reaches 1.9 and overlaps.
    EXPECT_EQ(GmCollision_Box_Mesh(Located(box, Translation(1.5f, 2.3f, 1.5f)), Located(mesh, meshAt), buffer), 0);
    ASSERT_EQ(GmCollision_Box_Mesh(Located(box, Translation(1.5f, 2.1f, 1.5f)), Located(mesh, meshAt), buffer), 1);
    // The box covers x from 1 to 3 and z from 0.5 to 2.5, thus several triangles, but the query
    // stops at the first.
    ASSERT_EQ(buffer.GetCurrentCount(), 1u);
    const GmCollision& contact = buffer[0];
    // A box contact carries no depth: the separation is zero although the box is 0.1 into the
    // floor.
    ExpectSameBits(contact.separation, {0.0f, 0.0f, 0.0f});
    physics_test::ExpectNear(contact.impulseNormal, {0.0f, 1.0f, 0.0f}, 0.0f);
    EXPECT_EQ(contact.localMaterialA.Index(), 4);
    // The first vertex of a triangle under the box, in the world.
    EXPECT_EQ(contact.contactPoint.y, 2.0f);
    // Only the extent of the grid is checked, because which triangle comes first depends on the
    // order of the octree.
    EXPECT_GE(contact.contactPoint.x, 0.0f);
    EXPECT_LE(contact.contactPoint.x, 4.0f);
}

TEST(BoxMesh, OneTriangleGivesItsFirstVertexAndStoredNormal)
{
    GmSurfMeshTriangle tilted = physics_support::MeshTriangle(0, 1, 2, 5);
    tilted.normal = {0.0f, 0.0f, 1.0f};
    GmSurfMesh mesh;
    ASSERT_TRUE(mesh.SetGeometry({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {tilted}, {}, GmSurfMesh::PlaneSource::Archived));
    // A quarter turn about y takes +z to +x and -x to +z. So the normal (0, 0, 1) becomes (1, 0,
    // 0), and the first vertex (-1, -1, 0) lands on (3, -1, 1) after the shift.
    const GmIso4 meshAt = physics_support::TurnAboutY(1.5707964f, {3.0f, 0.0f, 0.0f});
    const GmSurfBox box = physics_support::Box({}, {0.1f, 0.1f, 0.1f});
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Box_Mesh(Located(box, Translation(3.0f, 0.0f, 0.0f)), Located(mesh, meshAt), buffer), 1);
    // The contact point is the triangle's corner and not where the shapes meet: it lies about 1.41
    // from the centre of a box only 0.1 in half size.
    physics_test::ExpectNear(buffer[0].contactPoint, {3.0f, -1.0f, 1.0f}, 1.0e-6f);
    physics_test::ExpectNear(buffer[0].impulseNormal, {1.0f, 0.0f, 0.0f}, 1.0e-6f);
    EXPECT_EQ(buffer[0].localMaterialB.Index(), 5);
}

}  // namespace mesh_collision_test
