/*
 * Pins the exact values that the sphere, ellipsoid and box routines write for pairs of simple
 * solids, including the special answers for coincident centres and overlapping boxes. Each test
 * calls a routine directly, without the dispatcher, and reads the appended records. Hits and
 * misses often share one buffer, so the final counts show that a miss adds nothing. Bitwise checks
 * also fix the sign of zero components, while turned boxes get a tolerance.
 */
#include "engine/physics/collision/GmCollisionRoutines.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

namespace primitive_collision_test {

using physics_support::CollisionList;
using physics_support::Located;
using physics_support::Translation;
using physics_test::ExpectSameBits;

// The centres are 2.5 apart and the radii add up to 3, so the separation is 0.5 along the line
// from A to B. The normal points back from B to A. The contact point lies on A's surface towards
// B: 1 + 1 = 2 in x.
TEST(SphereSphere, ContactAlongTheCentreLine)
{
    const GmSurfSphere a = physics_support::Sphere(1.0f, 3);
    const GmSurfSphere b = physics_support::Sphere(2.0f, 4);
    const GmIso4 atA = Translation(1.0f, 2.0f, 3.0f);
    const GmIso4 atB = Translation(3.5f, 2.0f, 3.0f);
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Sphere_Sphere(Located(a, atA), Located(b, atB), buffer), 1);
    ASSERT_EQ(buffer.GetCurrentCount(), 1u);
    // u * -1 flips the zero components as well.
    ExpectSameBits(buffer[0].impulseNormal, {-1.0f, -0.0f, -0.0f});
    ExpectSameBits(buffer[0].separation, {0.5f, 0.0f, 0.0f});
    ExpectSameBits(buffer[0].contactPoint, {2.0f, 2.0f, 3.0f});
    EXPECT_EQ(buffer[0].localMaterialA.Index(), 3);
    EXPECT_EQ(buffer[0].localMaterialB.Index(), 4);

    // Exactly the sum of the radii apart: no contact.
    const GmIso4 touching = Translation(4.0f, 2.0f, 3.0f);
    // The distance 3 equals the sum 1 + 2, and the test for contact is strict.
    EXPECT_EQ(GmCollision_Sphere_Sphere(Located(a, atA), Located(b, touching), buffer), 0);
    EXPECT_EQ(buffer.GetCurrentCount(), 1u);
}

// Coincident centres give no direction to normalise, so the routine answers with a fixed downward
// normal and uses the common centre as the contact point.
TEST(SphereSphere, CoincidentCentresPushDown)
{
    const GmSurfSphere a = physics_support::Sphere(1.0f);
    const GmSurfSphere b = physics_support::Sphere(2.0f);
    const GmIso4 at = Translation(5.0f, 5.0f, 5.0f);
    CollisionList buffer;
    ASSERT_EQ(GmCollision_Sphere_Sphere(Located(a, at), Located(b, at), buffer), 1);
    ExpectSameBits(buffer[0].impulseNormal, {0.0f, -1.0f, 0.0f});
    // B's radius alone.
    ExpectSameBits(buffer[0].separation, {0.0f, 2.0f, 0.0f});
    ExpectSameBits(buffer[0].contactPoint, {5.0f, 5.0f, 5.0f});

    // Against an ellipsoid the separation is the sum with its largest axis.
    const GmSurfEllipsoid e = physics_support::Ellipsoid({0.5f, 3.0f, 2.0f});
    ASSERT_EQ(GmCollision_Sphere_Ellipsoid(Located(a, at), Located(e, at), buffer), 1);
    // The radius 1 plus the largest half axis 3 makes 4, unlike the sphere pair above, where A's
    // radius is left out. This is record 1 because the buffer is shared.
    ExpectSameBits(buffer[1].separation, {0.0f, 4.0f, 0.0f});
}

TEST(SphereEllipsoid, TheEllipsoidCountsAsItsBoundingSphere)
{
    const GmSurfSphere a = physics_support::Sphere(1.0f);
    const GmSurfEllipsoid e = physics_support::Ellipsoid({0.5f, 3.0f, 0.5f});
    const GmIso4 atA = physics_support::Identity();
    CollisionList buffer;
    // 3.9 apart along x: inside the sum 4 although the x half axis is 0.5.
    ASSERT_EQ(GmCollision_Sphere_Ellipsoid(Located(a, atA), Located(e, Translation(3.9f, 0.0f, 0.0f)), buffer), 1);
    EXPECT_NEAR(buffer[0].separation.x, 0.1f, 1.0e-6f);
    // At exactly 4.0 the distance equals the sum, which counts as no contact, just as for two
    // spheres.
    EXPECT_EQ(GmCollision_Sphere_Ellipsoid(Located(a, atA), Located(e, Translation(4.0f, 0.0f, 0.0f)), buffer), 0);
}

TEST(SphereBox, ContactWithTheNearestFaceOnly)
{
    const GmSurfBox box = physics_support::Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 2);
    // A quarter turn maps this cube onto itself apart from rounding, so its faces stay at x = 9
    // and 11 and the contact checks need a small tolerance.
    const GmIso4 boxAt = physics_support::TurnAboutY(1.5707964f, {10.0f, 0.0f, 0.0f});
    const GmSurfSphere small = physics_support::Sphere(0.1f, 1);
    CollisionList buffer;

    // Centre inside: nothing.
    EXPECT_EQ(GmCollision_Sphere_Box(Located(small, Translation(10.2f, 0.3f, 0.0f)), Located(box, boxAt), buffer), 0);
    // 0.05 above the top face.
    ASSERT_EQ(GmCollision_Sphere_Box(Located(small, Translation(10.2f, 1.05f, 0.3f)), Located(box, boxAt), buffer),
              1);
    const GmCollision& contact = buffer[0];
    physics_test::ExpectNear(contact.impulseNormal, {0.0f, 1.0f, 0.0f}, 1.0e-6f);
    physics_test::ExpectNear(contact.contactPoint, {10.2f, 1.0f, 0.3f}, 1.0e-6f);
    // The gap 0.05 minus the radius 0.1 gives -0.05 along the face normal.
    physics_test::ExpectNear(contact.separation, {0.0f, -0.05f, 0.0f}, 1.0e-6f);
    EXPECT_EQ(contact.localMaterialA.Index(), 1);
    EXPECT_EQ(contact.localMaterialB.Index(), 2);
    // Near an edge but farther than the radius from it.
    EXPECT_EQ(GmCollision_Sphere_Box(Located(small, Translation(11.08f, 1.08f, 0.0f)), Located(box, boxAt), buffer),
              0);
    EXPECT_EQ(buffer.GetCurrentCount(), 1u);
}

// The contact carries no geometry of the overlap: the point is A's position, the normal is +x and
// the separation is zero.
TEST(BoxBox, OverlapGivesOneFixedContact)
{
    const GmSurfBox a = physics_support::Box({}, {1.0f, 1.0f, 1.0f}, 5);
    const GmSurfBox b = physics_support::Box({}, {1.0f, 1.0f, 1.0f}, 6);
    const GmIso4 atA = Translation(3.0f, 0.0f, 0.0f);
    CollisionList buffer;
    // The centres are 2 apart, equal to the two half sizes 1 + 1. Boxes that just touch do
    // collide, unlike spheres, and 5.0001 is already too far.
    ASSERT_EQ(GmCollision_Box_Box(Located(a, atA), Located(b, Translation(5.0f, 0.0f, 0.0f)), buffer), 1);
    ExpectSameBits(buffer[0].contactPoint, {3.0f, 0.0f, 0.0f});
    ExpectSameBits(buffer[0].impulseNormal, {1.0f, 0.0f, 0.0f});
    ExpectSameBits(buffer[0].separation, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(buffer[0].localMaterialA.Index(), 5);
    EXPECT_EQ(buffer[0].localMaterialB.Index(), 6);
    EXPECT_EQ(GmCollision_Box_Box(Located(a, atA), Located(b, Translation(5.0001f, 0.0f, 0.0f)), buffer), 0);

    // Turned, the same fixed contact whatever the orientation.
    const GmIso4 turned = physics_support::TurnAboutY(0.7853982f, {5.3f, 0.5f, 0.0f});
    ASSERT_EQ(GmCollision_Box_Box(Located(a, atA), Located(b, turned), buffer), 1);
    ExpectSameBits(buffer[1].contactPoint, {3.0f, 0.0f, 0.0f});
    ExpectSameBits(buffer[1].impulseNormal, {1.0f, 0.0f, 0.0f});
    // The turned box's edge reaches sqrt(2) towards A: 5.3 - 1.414 < 4 < 5.5 - 1.414.
    const GmIso4 farther = physics_support::TurnAboutY(0.7853982f, {5.5f, 0.5f, 0.0f});
    EXPECT_EQ(GmCollision_Box_Box(Located(a, atA), Located(b, farther), buffer), 0);
    EXPECT_EQ(buffer.GetCurrentCount(), 2u);
}

}  // namespace primitive_collision_test
