/*
 * Checks how static collision shapes are turned into triangle lists. The first tests hand single
 * surfaces to the append function through Of and compare counts and corners with values worked out
 * by hand, bit for bit for boxes and polygons and within a tolerance for curved shapes. The last
 * test builds the list for a collection of placed models, where the order of the models decides
 * which triangles come first.
 */
#include "simulation/runtime/render_scene/StaticCollisionTriangles.h"

#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfPolygon.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include "support/math/GmBits.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace static_collision_triangles_test {

using Triangles = std::vector<ReplayStaticCollisionTriangle>;

// Appends to a fresh list, so index 0 in a test is the surface's own first triangle.
Triangles Of(const GmSurf& surface, const GmIso4& toWorld = physics_support::Identity())
{
    Triangles triangles;
    AppendStaticCollisionTriangles(surface, toWorld, triangles);
    return triangles;
}

TEST(StaticCollisionTriangles, ABoxGivesTwelveTrianglesInItsCornerTable)
{
    const Triangles box = Of(physics_support::Box({}, {1.0f, 1.0f, 1.0f}));
    ASSERT_EQ(box.size(), 12u);
    gm_test::ExpectSameBits(box[0].a, GmVec3{-1, -1, -1});
    gm_test::ExpectSameBits(box[0].b, GmVec3{1, 1, -1});
    gm_test::ExpectSameBits(box[0].c, GmVec3{1, -1, -1});
    // The top face: corners 4, 5, 6.
    gm_test::ExpectSameBits(box[2].a, GmVec3{-1, -1, 1});
    gm_test::ExpectSameBits(box[2].b, GmVec3{1, -1, 1});
    gm_test::ExpectSameBits(box[2].c, GmVec3{1, 1, 1});
    // The last one: corners 1, 6, 5.
    gm_test::ExpectSameBits(box[11].a, GmVec3{1, -1, -1});
    gm_test::ExpectSameBits(box[11].b, GmVec3{1, 1, 1});

    // The half extents reach out from the box centre: 0.5 - 1 + 10 gives x = 9.5, and y and z are
    // -2 and -3.
    const Triangles moved = Of(physics_support::Box({0.5f, 0, 0}, {1, 2, 3}), physics_support::Translation(10, 0, 0));
    gm_test::ExpectSameBits(moved[0].a, GmVec3{9.5f, -2, -3});
}

TEST(StaticCollisionTriangles, SpheresAndEllipsoidsGive168TrianglesOnTheirSurface)
{
    // 168 fits twelve segments around and eight bands: 12 at each pole plus 6 * 24 between them.
    const Triangles sphere = Of(physics_support::Sphere(2.0f));
    ASSERT_EQ(sphere.size(), 168u);
    for (const ReplayStaticCollisionTriangle& t : sphere) {
        for (const GmVec3& p : {t.a, t.b, t.c}) {
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0f, 1.0e-5f);
        }
    }
    // The bottom band's twelve triangles all touch the south pole.
    for (u32 i = 0; i < 12; ++i) {
        EXPECT_NEAR(sphere[i].a.y, -2.0f, 1.0e-6f) << i;
    }
    GmSurfEllipsoid ellipsoid;
    ellipsoid.radii = {1.0f, 3.0f, 0.5f};
    const Triangles stretched = Of(ellipsoid);
    ASSERT_EQ(stretched.size(), 168u);
    // The top band's triangles are (a, c, b): their second corner is the north pole.
    EXPECT_NEAR(stretched.back().b.y, 3.0f, 1.0e-6f);
    // The ring next to the pole lies one band of pi/8 below pi/2, at 3 * pi/8, scaled by the y
    // radius of 3.
    EXPECT_NEAR(stretched.back().c.y, 3.0f * std::sin(3.0f * 3.14159265f / 8.0f), 1.0e-5f);
}

TEST(StaticCollisionTriangles, PolygonsFanFromTheirFirstVertex)
{
    GmSurfPolygon quad(4);
    quad.vertices = {GmVec3{0, 0, 0}, GmVec3{1, 0, 0}, GmVec3{1, 0, 1}, GmVec3{0, 0, 1}};
    // A polygon of n vertices gives n - 2 triangles: the quad gives (0, 1, 2) and (0, 2, 3), and
    // two vertices give none.
    const Triangles fan = Of(quad);
    ASSERT_EQ(fan.size(), 2u);
    gm_test::ExpectSameBits(fan[1].a, GmVec3{0, 0, 0});
    gm_test::ExpectSameBits(fan[1].b, GmVec3{1, 0, 1});
    gm_test::ExpectSameBits(fan[1].c, GmVec3{0, 0, 1});
    EXPECT_EQ(Of(GmSurfPolygon(3)).size(), 1u);
    EXPECT_TRUE(Of(GmSurfPolygon(2)).empty());
}

TEST(StaticCollisionTriangles, TheSceneWalksEveryModelButTheDedicatedCollisions)
{
    const CMwNodRef<CPlugSolid> ground =
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::FlatGrid(2, 1, 1.0f, 0.0f)), nullptr);
    std::vector<std::unique_ptr<CPlugTree>> children;
    children.push_back(physicstest::PlacedCollisionNode(physics_support::Translation(0, 5, 0),
                                                        physicstest::Owned(physics_support::Box({}, {1, 1, 1}))));
    const CMwNodRef<CPlugSolid> tower = physicstest::SolidOwning(
        physicstest::PlacedCollisionNode(physics_support::Translation(0, 1, 0), nullptr, nullptr, std::move(children)));

    StaticSceneModelCollection models;
    ASSERT_TRUE(models.Add(StaticSceneModel(StaticSolidPrototype(ground.Get()), physics_support::Translation(0, 0, 0))));
    ASSERT_TRUE(models.Add(StaticSceneModel(StaticSolidPrototype(tower.Get()), physics_support::Translation(100, 0, 0))));
    // Uses the tower again, so counting it by mistake would show as twelve extra triangles.
    ASSERT_TRUE(models.Add(StaticSceneModel(StaticSolidPrototype(tower.Get()), physics_support::Translation(0, 0, 0),
                                            StaticScenePurpose::DedicatedInitialCollision)));
    // A model without a solid adds nothing and must not make the build fail.
    ASSERT_TRUE(models.Add(StaticSceneModel(StaticSolidPrototype(), physics_support::Identity())));

    // Starts with one stale triangle: the build has to replace the list, or the size below would
    // be 17 instead of 16.
    Triangles triangles{ReplayStaticCollisionTriangle{}};
    ASSERT_TRUE(BuildStaticCollisionTriangles(models, triangles));
    ASSERT_EQ(triangles.size(), 4u + 12u);
    // The box sits under two translated nodes of the second model.
    gm_test::ExpectSameBits(triangles[4].a, GmVec3{99, 5, -1});
}

}  // namespace static_collision_triangles_test
