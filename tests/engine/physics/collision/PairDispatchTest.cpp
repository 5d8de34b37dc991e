/*
 * Checks that GmSurf::ComputeCollision picks the right routine for each ordered pair of shape
 * kinds and reports the contact as seen from the first shape. The scene supplies touching shapes,
 * a hand-written table names the expected routine, and the main test runs dispatcher and routine
 * on the same two located shapes and compares their contacts. Where the table marks a pair as
 * reversed, the direct call swaps its arguments and each contact is negated before comparison. The
 * remaining tests cover one asymmetric reversed pair, null shapes and the reversal step itself.
 */
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/GmSurfPairTable.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace pair_dispatch_test {

using physics_support::CollisionList;
using physics_support::Located;
using physics_test::ExpectSameContact;

using Kind = GmSurf::EGmSurfType;

// One shape of each kind, all placed so that every pair of them touches.
struct Scene {
    // The last argument of each fixture is its material index, 1 to 5. They all differ, so a
    // contact with its sides swapped shows up in the material checks.
    GmSurfSphere sphere = physics_support::Sphere(1.0f, 1);
    GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({1.0f, 1.0f, 1.0f}, 2);
    GmSurfPolygon polygon = physics_support::Polygon({{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}}, true, 3);
    GmSurfBox box = physics_support::Box({}, {1.0f, 0.2f, 1.0f}, 4);
    GmSurfMesh mesh = physics_support::FlatGrid(4, 4, 1.0f, 0.0f, 5);
    // At height 0.5 the unit sphere reaches down to -0.5, below the polygon and mesh at 0 and the
    // box top at 0.2. The centre must also stay above 0.2, because the sphere-box routine reports
    // nothing for a centre inside the box.
    GmIso4 raised = physics_support::Translation(0.0f, 0.5f, 0.0f);
    GmIso4 origin = physics_support::Identity();
    GmIso4 meshAt = physics_support::Translation(-2.0f, 0.0f, -2.0f);

    // The returned value holds pointers to a shape and a transform, so the scene has to outlive
    // it. Mesh takes the default branch, which gives every path a return value.
    LocatedGmSurf Of(Kind kind) const
    {
        switch (kind) {
        case Kind::Sphere:
            return Located(sphere, raised);
        case Kind::Ellipsoid:
            return Located(ellipsoid, raised);
        case Kind::Polygon:
            return Located(polygon, origin);
        case Kind::Box:
            return Located(box, origin);
        default:
            return Located(mesh, meshAt);
        }
    }
};

// A null routine means the pair has no contact at all. When reversed is set, the routine takes the
// second shape first, so its contacts need negating to fit the caller's order.
struct Expected {
    GmCollisionRoutine routine;
    bool reversed;
};

// Of the 25 ordered pairs, 17 have a routine and 7 of those run reversed. The other 8 fall through
// to null, for example ellipsoid against ellipsoid or polygon against mesh. A new routine needs
// its entries here for both orders of the pair.
Expected Routine(Kind self, Kind other)
{
    const auto is = [&](Kind a, Kind b) { return self == a && other == b; };
    if (is(Kind::Sphere, Kind::Sphere)) return {GmCollision_Sphere_Sphere, false};
    if (is(Kind::Sphere, Kind::Ellipsoid)) return {GmCollision_Sphere_Ellipsoid, false};
    if (is(Kind::Sphere, Kind::Polygon)) return {GmCollision_Sphere_Polygon, false};
    if (is(Kind::Sphere, Kind::Box)) return {GmCollision_Sphere_Box, false};
    if (is(Kind::Sphere, Kind::Mesh)) return {GmCollision_Sphere_Mesh, false};
    if (is(Kind::Ellipsoid, Kind::Sphere)) return {GmCollision_Sphere_Ellipsoid, true};
    if (is(Kind::Ellipsoid, Kind::Polygon)) return {GmCollision_Ellipsoid_Polygon, false};
    if (is(Kind::Ellipsoid, Kind::Mesh)) return {GmCollision_Ellipsoid_Mesh, false};
    if (is(Kind::Polygon, Kind::Sphere)) return {GmCollision_Sphere_Polygon, true};
    if (is(Kind::Polygon, Kind::Ellipsoid)) return {GmCollision_Ellipsoid_Polygon, true};
    if (is(Kind::Box, Kind::Sphere)) return {GmCollision_Sphere_Box, true};
    if (is(Kind::Box, Kind::Box)) return {GmCollision_Box_Box, false};
    if (is(Kind::Box, Kind::Mesh)) return {GmCollision_Box_Mesh, false};
    if (is(Kind::Mesh, Kind::Sphere)) return {GmCollision_Sphere_Mesh, true};
    if (is(Kind::Mesh, Kind::Ellipsoid)) return {GmCollision_Ellipsoid_Mesh, true};
    if (is(Kind::Mesh, Kind::Box)) return {GmCollision_Box_Mesh, true};
    if (is(Kind::Mesh, Kind::Mesh)) return {GmCollision_Mesh_Mesh, false};
    return {nullptr, false};
}

TEST(PairDispatch, EveryPairOfKindsGoesToItsRoutine)
{
    const Kind kinds[] = {Kind::Sphere, Kind::Ellipsoid, Kind::Polygon, Kind::Box, Kind::Mesh};
    const Scene scene;
    for (Kind self : kinds) {
        for (Kind other : kinds) {
            SCOPED_TRACE(std::to_string(static_cast<u32>(self)) + " against " + std::to_string(static_cast<u32>(other)));
            const LocatedGmSurf a = scene.Of(self);
            const LocatedGmSurf b = scene.Of(other);
            CollisionList dispatched;
            const int result = GmSurf::ComputeCollision(a, b, dispatched);
            const Expected expected = Routine(self, other);
            if (expected.routine == nullptr) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(dispatched.GetCurrentCount(), 0u);
                continue;
            }
            CollisionList direct;
            const int directResult = expected.reversed ? expected.routine(b, a, direct) : expected.routine(a, b, direct);
            // Without a real touch both sides would return 0 with empty lists, and the comparison
            // would pass without testing anything.
            ASSERT_EQ(directResult, 1) << "the scene must make this pair touch";
            EXPECT_EQ(result, 1);
            // Stops the test on a mismatch, since the loop below indexes both lists with one
            // counter.
            ASSERT_EQ(dispatched.GetCurrentCount(), direct.GetCurrentCount());
            for (u32 i = 0; i < direct.GetCurrentCount(); ++i) {
                GmCollision turned = direct[i];
                if (expected.reversed) {
                    turned.Neg();
                }
                ExpectSameContact(dispatched[i], turned);
            }
            // Side A is the first shape, whichever way the routine ran (a
            // mesh side carries its triangle's material instead).
            if (self != Kind::Mesh) {
                EXPECT_EQ(dispatched[0].localMaterialA.Index(), a.surf->material.Index());
            } else if (other != Kind::Mesh) {
                // With a mesh as side A, the check moves to side B. Mesh against mesh checks
                // neither side.
                EXPECT_EQ(dispatched[0].localMaterialB.Index(), b.surf->material.Index());
            }
        }
    }
}

// Uses centres that lie apart on no common axis, whereas the scene puts sphere and ellipsoid at
// the same point. They are about 1.76 apart, within the sum 1 + 2 of the radius and the largest
// half axis.
TEST(PairDispatch, SphereAgainstEllipsoidIsEllipsoidAgainstSphereTurnedAround)
{
    const GmSurfSphere sphere = physics_support::Sphere(1.0f, 1);
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({0.5f, 1.0f, 2.0f}, 2);
    const GmIso4 atSphere = physics_support::Translation(0.3f, 0.1f, 0.2f);
    const GmIso4 atEllipsoid = physics_support::Translation(2.0f, 0.5f, 0.0f);
    CollisionList forward;
    CollisionList backward;
    ASSERT_EQ(GmSurf::ComputeCollision(Located(sphere, atSphere), Located(ellipsoid, atEllipsoid), forward), 1);
    ASSERT_EQ(GmSurf::ComputeCollision(Located(ellipsoid, atEllipsoid), Located(sphere, atSphere), backward), 1);
    GmCollision turned = forward[0];
    turned.Neg();
    ExpectSameContact(backward[0], turned);
    EXPECT_EQ(backward[0].localMaterialA.Index(), 2);
    EXPECT_EQ(backward[0].localMaterialB.Index(), 1);
}

// A null shape on either side gives 0. The reversal step passes its first argument back as the
// result and turns the record only when that argument is 1.
TEST(PairDispatch, AbsentShapesAndFailedReversalsTouchNothing)
{
    const GmSurfSphere sphere = physics_support::Sphere(1.0f);
    const GmIso4 at = physics_support::Identity();
    CollisionList buffer;
    EXPECT_EQ(GmSurf::ComputeCollision(Located(sphere, at), LocatedGmSurf{nullptr, &at, true}, buffer), 0);
    EXPECT_EQ(GmSurf::ComputeCollision(LocatedGmSurf{nullptr, &at, true}, Located(sphere, at), buffer), 0);

    // A routine that reported nothing leaves earlier records as they were.
    GmCollision& earlier = buffer.AddCollision();
    earlier.impulseNormal = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(FinishReversedCollision(0, 0, buffer), 0);
    physics_test::ExpectSameBits(buffer[0].impulseNormal, {0.0f, 1.0f, 0.0f});
    // Negating a zero component sets its sign bit, so the bitwise comparison expects -0.0f in x
    // and z.
    EXPECT_EQ(FinishReversedCollision(1, 0, buffer), 1);
    physics_test::ExpectSameBits(buffer[0].impulseNormal, {-0.0f, -1.0f, -0.0f});
}

}  // namespace pair_dispatch_test
