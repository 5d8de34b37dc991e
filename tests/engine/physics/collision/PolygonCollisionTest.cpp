/*
 * Pins down the contacts that the sphere and ellipsoid routines report against a flat polygon: on
 * its face, behind it, at its corners and in a moved frame. Each test passes the round shape first
 * and the polygon second, then reads the records in a CollisionList. A hit returns 1 and appends a
 * record after the earlier ones, while a miss returns 0. Tests that reuse one buffer therefore
 * depend on the order of their calls when they index it.
 */
#include "engine/core/math/GmMath.h"
#include "engine/physics/collision/GmCollisionRoutines.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

namespace polygon_collision_test {

using physics_support::CollisionList;
using physics_support::Identity;
using physics_support::Located;
using physics_support::QuarterTurnAboutZ;
using physics_support::Translation;
using physics_test::ExpectSameBits;

// The unit square in the plane y = 0, facing up, its edges' outward
// normals pointing away from it.
GmSurfPolygon Square(bool backSide = false)
{
    // The first two edges run along +z and then +x, and their cross product is (0, 1, 0), the up
    // normal that the tests expect.
    return physics_support::Polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, backSide, 7);
}

TEST(SpherePolygon, FaceContactFromTheFront)
{
    const GmSurfPolygon square = Square();
    const GmSurfSphere sphere = physics_support::Sphere(0.5f, 2);
    const GmIso4 at = Translation(0.5f, 0.3f, 0.25f);
    const GmIso4 polygonAt = Identity();
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Sphere_Polygon(Located(sphere, at), Located(square, polygonAt), buffer), 1);
    const GmCollision& contact = buffer[0];
    physics_test::ExpectNear(contact.impulseNormal, {0.0f, 1.0f, 0.0f}, 0.0f);
    // Written as a subtraction because 0.3f - 0.5f is not the same float as -0.2f, and the
    // tolerance is zero.
    physics_test::ExpectNear(contact.separation, {0.0f, 0.3f - 0.5f, 0.0f}, 0.0f);
    physics_test::ExpectNear(contact.contactPoint, {0.5f, 0.0f, 0.25f}, 0.0f);
    EXPECT_EQ(contact.localMaterialA.Index(), 2);
    EXPECT_EQ(contact.localMaterialB.Index(), 7);

    // Behind a one-sided polygon, or beyond the radius: nothing.
    EXPECT_EQ(GmCollision_Sphere_Polygon(Located(sphere, Translation(0.5f, -0.2f, 0.5f)), Located(square, polygonAt),
                                         buffer),
              0);
    // The height 0.6 exceeds the radius 0.5. Neither miss may add a record, which the count below
    // confirms.
    EXPECT_EQ(GmCollision_Sphere_Polygon(Located(sphere, Translation(0.5f, 0.6f, 0.5f)), Located(square, polygonAt),
                                         buffer),
              0);
    EXPECT_EQ(buffer.GetCurrentCount(), 1u);
}

// Height zero is not rejected as lying behind, even for a one-sided polygon, but it takes the
// normal of the back side. The separation keeps its usual form: (0 - 0.5) times the up normal
// gives -0.5 in y.
TEST(SpherePolygon, ACentreOnThePlaneGetsTheBackSideContact)
{
    const GmSurfPolygon square = Square(false);
    const GmSurfSphere sphere = physics_support::Sphere(0.5f);
    const GmIso4 polygonAt = Identity();
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Sphere_Polygon(Located(sphere, Translation(0.5f, 0.0f, 0.5f)), Located(square, polygonAt),
                                         buffer),
              1);
    physics_test::ExpectNear(buffer[0].impulseNormal, {0.0f, -1.0f, 0.0f}, 0.0f);
    physics_test::ExpectNear(buffer[0].separation, {0.0f, -0.5f, 0.0f}, 0.0f);
}

// The same polygon is hit from both sides to show that the contact point is in the polygon's frame
// for a back-side hit and in the world for a front hit. Normal and separation are in world axes in
// both cases.
TEST(SpherePolygon, BackSideContactPointStaysInThePolygonFrame)
{
    const GmSurfPolygon square = Square(true);
    const GmSurfSphere sphere = physics_support::Sphere(0.5f);
    // The quarter turn takes local x to world y and local y to world -x, so the front of the
    // square faces -x and its back faces +x.
    const GmIso4 polygonAt = QuarterTurnAboutZ({10.0f, 0.0f, 0.0f});
    // (0.5, -0.2, 0.5) in the polygon's frame.
    const GmIso4 at = Translation(10.2f, 0.5f, 0.5f);
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Sphere_Polygon(Located(sphere, at), Located(square, polygonAt), buffer), 1);
    physics_test::ExpectNear(buffer[0].impulseNormal, {1.0f, 0.0f, 0.0f}, 0.0f);
    // The height is -0.2, so (-0.2 - 0.5) times the front normal (-1, 0, 0) gives 0.7 along +x.
    // Only the impulse normal is flipped for the back side.
    physics_test::ExpectNear(buffer[0].separation, {0.7f, 0.0f, 0.0f}, 1.0e-6f);
    physics_test::ExpectNear(buffer[0].contactPoint, {0.5f, 0.0f, 0.5f}, 1.0e-6f);

    // From the front the point is carried into the world.
    ASSERT_EQ(GmCollision_Sphere_Polygon(Located(sphere, Translation(9.8f, 0.5f, 0.5f)), Located(square, polygonAt),
                                         buffer),
              1);
    // World x = 9.8 is a local height of +0.2, in front of the plane. This second hit is record 1,
    // because the first one is still in the buffer.
    physics_test::ExpectNear(buffer[1].contactPoint, {10.0f, 0.5f, 0.5f}, 1.0e-6f);
    physics_test::ExpectNear(buffer[1].impulseNormal, {-1.0f, 0.0f, 0.0f}, 0.0f);
}

// The centre projects to (1.1, 1.1) in x and z, past both edges that meet at the corner (1, 1), so
// the nearest point is the vertex itself. It is compared bit for bit, since moving it up by 1
// involves no rounding.
TEST(SpherePolygon, NearACornerTheVertexIsTheContactPoint)
{
    const GmSurfPolygon square = Square();
    const GmIso4 polygonAt = Translation(0.0f, 1.0f, 0.0f);
    const GmIso4 at = Translation(1.1f, 1.1f, 1.1f);
    CollisionList buffer;
    const GmSurfSphere reaching = physics_support::Sphere(0.2f);
    ASSERT_EQ(GmCollision_Sphere_Polygon(Located(reaching, at), Located(square, polygonAt), buffer), 1);
    ExpectSameBits(buffer[0].contactPoint, {1.0f, 1.0f, 1.0f});
    // The polygon normal, not the direction to the corner.
    physics_test::ExpectNear(buffer[0].impulseNormal, {0.0f, 1.0f, 0.0f}, 0.0f);
    EXPECT_LT(buffer[0].separation.y, 0.0f);

    // The corner is sqrt(0.03) = 0.173 away: a radius of 0.17 misses it.
    const GmSurfSphere short_ = physics_support::Sphere(0.17f);
    EXPECT_EQ(GmCollision_Sphere_Polygon(Located(short_, at), Located(square, polygonAt), buffer), 0);
}

// The third argument of Located decides whether the transform is used. If it were read here, the
// square would span x from 100 to 101 and the sphere at 0.5 would miss it.
TEST(SpherePolygon, PolygonsThatAreNotEnabledAlreadySitInTheQueryFrame)
{
    const GmSurfPolygon square = Square();
    const GmSurfSphere sphere = physics_support::Sphere(0.5f);
    // A transform that would move the polygon far away is not read.
    const GmIso4 ignored = Translation(100.0f, 0.0f, 0.0f);
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Sphere_Polygon(Located(sphere, Translation(0.5f, 0.3f, 0.5f)),
                                         Located(square, ignored, false), buffer),
              1);
    physics_test::ExpectNear(buffer[0].contactPoint, {0.5f, 0.0f, 0.5f}, 0.0f);
}

// A unit ellipsoid is a sphere, so the sphere routine serves as the reference. The small tolerance
// leaves room for the two routines to round differently.
TEST(EllipsoidPolygon, AUnitEllipsoidMatchesTheUnitSphere)
{
    const GmSurfPolygon square = physics_support::Polygon({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, true, 4);
    const GmSurfSphere sphere = physics_support::Sphere(1.0f, 3);
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({1.0f, 1.0f, 1.0f}, 3);
    const GmIso4 polygonAt = Identity();
    // In order: over the face, past a corner (about 0.47 away), past an edge (about 0.58 away) and
    // behind the polygon, which is two-sided for that last case. All lie within the radius 1, so
    // there are contacts to compare.
    const GmVec3 centres[] = {{0.2f, 0.4f, -0.3f}, {1.3f, 0.2f, 1.3f}, {1.5f, 0.3f, 0.0f}, {0.1f, -0.5f, 0.2f}};
    for (const GmVec3& centre : centres) {
        SCOPED_TRACE(centre.x);
        const GmIso4 at = Translation(centre.x, centre.y, centre.z);
        CollisionList fromSphere;
        CollisionList fromEllipsoid;
        const int sphereResult = GmCollision_Sphere_Polygon(Located(sphere, at), Located(square, polygonAt), fromSphere);
        ASSERT_EQ(GmCollision_Ellipsoid_Polygon(Located(ellipsoid, at), Located(square, polygonAt), fromEllipsoid),
                  sphereResult);
        ASSERT_EQ(fromEllipsoid.GetCurrentCount(), fromSphere.GetCurrentCount());
        for (u32 i = 0; i < fromSphere.GetCurrentCount(); ++i) {
            physics_test::ExpectNear(fromEllipsoid[i].contactPoint, fromSphere[i].contactPoint, 1.0e-6f);
            physics_test::ExpectNear(fromEllipsoid[i].impulseNormal, fromSphere[i].impulseNormal, 1.0e-6f);
            physics_test::ExpectNear(fromEllipsoid[i].separation, fromSphere[i].separation, 1.0e-6f);
            EXPECT_EQ(fromEllipsoid[i].localMaterialA.Index(), 3);
            EXPECT_EQ(fromEllipsoid[i].localMaterialB.Index(), 4);
        }
    }
}

// Each half axis counts here, unlike in the sphere-ellipsoid routine, which uses the largest one
// alone. With a y half axis of 0.2, a centre at 0.3 leaves a gap of 0.1 although the x and z half
// axes are 2. At 0.15 the lowest point is at -0.05, which is the expected separation.
TEST(EllipsoidPolygon, AFlatEllipsoidReachesOnlyAlongItsLongAxis)
{
    const GmSurfPolygon square = physics_support::Polygon({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
    const GmSurfEllipsoid flat = physics_support::Ellipsoid({2.0f, 0.2f, 2.0f});
    const GmIso4 polygonAt = Identity();
    CollisionList buffer;
    EXPECT_EQ(GmCollision_Ellipsoid_Polygon(Located(flat, Translation(0.0f, 0.3f, 0.0f)), Located(square, polygonAt),
                                            buffer),
              0);
    ASSERT_EQ(GmCollision_Ellipsoid_Polygon(Located(flat, Translation(0.0f, 0.15f, 0.0f)),
                                            Located(square, polygonAt), buffer),
              1);
    physics_test::ExpectNear(buffer[0].impulseNormal, {0.0f, 1.0f, 0.0f}, 1.0e-6f);
    physics_test::ExpectNear(buffer[0].separation, {0.0f, -0.05f, 0.0f}, 1.0e-6f);
    physics_test::ExpectNear(buffer[0].contactPoint, {0.0f, 0.0f, 0.0f}, 1.0e-6f);
}

}  // namespace polygon_collision_test
