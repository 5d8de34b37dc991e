/*
 * Checks the small queries that the collision shapes answer about themselves: rolling radius,
 * contact buffer choice, local box, bound radius and polygon normal. Several queries report
 * through an output argument, so the tests fill it beforehand to see whether a shape wrote to it.
 * Where NaN or the sign of zero matters, values are compared as bit patterns.
 */
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfPolygon.h"
#include "engine/physics/surface/GmSurfSphere.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gm_surf_shapes_test {

using physics_test::Bits;
using physics_test::ExpectSameBits;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

GmBoxAligned Box(GmVec3 c, GmVec3 h)
{
    return GmBoxAligned::FromCenterHalfExtents(c, h);
}

// The ellipsoid reports 0.5 for radii 0.3, 0.5 and 0.7, neither its smallest nor its largest. A
// box has no rolling radius, returns 0 and must leave the caller's value alone.
TEST(GmSurfShapes, RollingRadiusAndContactBuffer)
{
    const GmSurfSphere sphere = physics_support::Sphere(0.4f);
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({0.3f, 0.5f, 0.7f});
    const GmSurfBox box = physics_support::Box({}, {1.0f, 1.0f, 1.0f});
    float radius = 9.0f;
    EXPECT_EQ(sphere.GetRollingRadius(radius), 1);
    EXPECT_EQ(radius, 0.4f);
    EXPECT_EQ(ellipsoid.GetRollingRadius(radius), 1);
    EXPECT_EQ(radius, 0.5f);
    // Refilled so that a write by the box could not hide behind the ellipsoid's result.
    radius = 9.0f;
    EXPECT_EQ(box.GetRollingRadius(radius), 0);
    EXPECT_EQ(radius, 9.0f);

    EXPECT_EQ(sphere.UsesSphereContactBuffer(), 1);
    EXPECT_EQ(ellipsoid.UsesSphereContactBuffer(), 1);
    EXPECT_EQ(box.UsesSphereContactBuffer(), 0);
    EXPECT_EQ(GmSurfPolygon(3).UsesSphereContactBuffer(), 0);
    EXPECT_EQ(GmSurfMesh().UsesSphereContactBuffer(), 0);
}

TEST(GmSurfShapes, LocalBoundingBoxes)
{
    GmBoxAligned out;
    physics_support::Sphere(2.0f).GetBoundingBox(out);
    ExpectSameBits(out, Box({}, {2.0f, 2.0f, 2.0f}));
    physics_support::Ellipsoid({1.0f, 2.0f, 3.0f}).GetBoundingBox(out);
    ExpectSameBits(out, Box({}, {1.0f, 2.0f, 3.0f}));
    physics_support::Box({1.0f, 0.0f, -1.0f}, {0.5f, 0.25f, 2.0f}).GetBoundingBox(out);
    ExpectSameBits(out, Box({1.0f, 0.0f, -1.0f}, {0.5f, 0.25f, 2.0f}));

    // A polygon writes nothing.
    const GmBoxAligned before = Box({7.0f, 7.0f, 7.0f}, {kNaN, 1.0f, 1.0f});
    // The NaN extent is a marker no computed box of this triangle would contain, so finding it
    // afterwards shows that nothing was written.
    out = before;
    physics_support::Polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}).GetBoundingBox(out);
    EXPECT_EQ(Bits(out.center.x), Bits(7.0f));
    EXPECT_TRUE(std::isnan(out.halfExtents.x));
}

TEST(GmSurfShapes, EllipsoidBoundRadiusLetsANaNReplaceTheRunningValue)
{
    struct Case {
        GmVec3 radii;
        float expected;
    };
    // The running value stays only if a comparison proves it large enough. A leading NaN fails
    // that test and gives way to 1, while a trailing NaN replaces the 1 before it. Swapping in
    // std::max could reverse both results.
    const Case cases[] = {
        {{1.0f, 3.0f, 2.0f}, 3.0f},
        {{1.0f, 2.0f, 3.0f}, 3.0f},
        {{kNaN, 1.0f, 1.0f}, 1.0f},
        {{1.0f, 1.0f, kNaN}, kNaN},
    };
    for (const Case& c : cases) {
        // Bits are compared because a NaN is never equal to itself.
        EXPECT_EQ(Bits(physics_support::Ellipsoid(c.radii).BoundRadius()), Bits(c.expected))
            << c.radii.x << " " << c.radii.y << " " << c.radii.z;
    }
}

TEST(GmSurfShapes, PolygonNormalFromItsFirstThreeVertices)
{
    // The first edges span the y = 0 plane, and their order makes the normal point up; reversing
    // the vertices would flip it.
    GmSurfPolygon polygon = physics_support::Polygon({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}});
    EXPECT_EQ(polygon.VertexCount(), 4);
    ExpectSameBits(polygon.normal, {0.0f, 1.0f, 0.0f});
    // Collinear first three vertices: the fixed normal.
    polygon.vertices[2] = {0.0f, 0.0f, 5.0f};
    // The normal is stored, so editing a vertex does not refresh it. The points now sit at z 0, 2
    // and 5 on one line and give no direction.
    polygon.ComputeNormalFromVertices();
    ExpectSameBits(polygon.normal, {1.0f, 0.0f, 0.0f});
}

TEST(GmSurfShapes, PolygonHoldsAtMostFourVertices)
{
    EXPECT_EQ(GmSurfPolygon(3).VertexCount(), 3);
    EXPECT_EQ(GmSurfPolygon(4).VertexCount(), 4);
    // A larger request is cut to 4 rather than refused.
    EXPECT_EQ(GmSurfPolygon(200).VertexCount(), 4);
}

}  // namespace gm_surf_shapes_test
