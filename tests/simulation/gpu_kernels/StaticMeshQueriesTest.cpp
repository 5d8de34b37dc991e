/*
 * Checks the ellipsoid, sphere and box queries on flat static meshes against the engine's
 * collision routines, contact by contact and bit for bit. Each mesh surface of a synthetic map is
 * presented twice, as pointers into the flat scene and as an engine mesh rebuilt from the same
 * triangles and cells. A shared driver scatters poses around each surface and calls the test's
 * lambda, which draws a shape, runs both queries and compares their contacts in order. Tallies
 * gathered on the way show that the poses really touched something. The last test covers a sink
 * that is too small.
 */
#include "simulation/gpu_kernels/StaticMeshQueries.h"

#include "engine/core/math/GmQuat.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/SyntheticCudaScene.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace static_mesh_queries_test {

using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// The synthetic map's road, flattened as the GPU scene holds it.
CudaHostScene SyntheticScene()
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::optional<CudaHostScene> scene =
        gpu_kernels_test::SyntheticCudaScene(*game, {{gametest::StartBlock, {4, 2, 4}},
                                                     {gametest::RoadBlock, {4, 2, 5}},
                                                     {gametest::TurnBlock, {4, 2, 6}},
                                                     {gametest::CheckpointBlock, {5, 2, 6}},
                                                     {gametest::FinishBlock, {6, 2, 6}}});
    EXPECT_TRUE(scene.has_value());
    // EXPECT does not leave the function, so a failed build still needs a value to return. The
    // empty scene has no surfaces, and the minimum counts in the tests then fail as well.
    return scene.value_or(CudaHostScene{});
}

// Returns a view, not a copy: the scene must outlive it and its vectors must not grow. The base
// pointers are moved to the surface's first elements, so indices are local to the surface. With
// firstVertex 100, vertex index 3 reads scene.vertices[103].
FlatStaticMesh FlatMeshOf(const CudaHostScene& scene, const CudaSceneSurface& surface)
{
    return {scene.vertices.data() + surface.firstVertex, scene.triangles.data() + surface.firstTriangle,
            scene.octreeCells.data() + surface.firstOctreeCell, surface.octreeCellCount, surface.localToWorld};
}

// The same mesh as the engine holds it, for the reference query.
GmSurfMesh EngineMeshOf(const CudaHostScene& scene, const CudaSceneSurface& surface)
{
    std::vector<GmVec3> vertices(scene.vertices.begin() + surface.firstVertex,
                                 scene.vertices.begin() + surface.firstVertex + surface.vertexCount);
    std::vector<GmSurfMeshTriangle> triangles;
    for (u32 i = 0; i < surface.triangleCount; ++i) {
        const CudaSceneTriangle& t = scene.triangles[surface.firstTriangle + i];
        // The vertex indices count from the surface's first vertex, so they fit the copied
        // sub-range above without rebasing.
        triangles.push_back({t.normal, t.planeDistance, {t.vertexIndices[0], t.vertexIndices[1], t.vertexIndices[2]},
                             GmLocalMaterialIndex::FromIndex(t.material)});
    }
    std::vector<SMeshOctreeCell> cells;
    for (u32 i = 0; i < surface.octreeCellCount; ++i) {
        const CudaSceneOctreeCell& c = scene.octreeCells[surface.firstOctreeCell + i];
        // Cells keep their order and kind. The two factories take no subtree count, so it is set
        // afterwards; both sides need equal counts to walk the tree alike.
        cells.push_back(c.containsTriangle != 0 ? SMeshOctreeCell::Triangle(c.bounds, c.triangleIndex)
                                                : SMeshOctreeCell::Branch(c.bounds));
        cells.back().SetSubtreeEntryCount(c.subtreeEntryCount);
    }
    GmSurfMesh mesh;
    // Taken now because the vector is moved from in the call below and its size means nothing
    // afterwards.
    const std::size_t cellCount = cells.size();
    // The flat scene's planes and cells as they are: the same walk and the
    // same normals on both sides.
    EXPECT_TRUE(mesh.SetGeometry(std::move(vertices), std::move(triangles), std::move(cells),
                                 GmSurfMesh::PlaneSource::Archived));
    // The engine mesh must keep the cells as given. Contacts are compared in the order they are
    // found, so a rebuilt tree could fail the tests without any contact being wrong.
    EXPECT_EQ(mesh.OctreeCells().size(), cellCount);
    return mesh;
}

// Gives an arbitrary rotation and a position in the box around `around`, widened by reach on each
// side. With centre 10, half extent 4 and reach 1, a coordinate falls between 5 and 15.
GmIso4 RandomPose(std::mt19937& random, const GmBoxAligned& around, float reach)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Braced initializers are evaluated left to right, so the draws reach the components in a
    // fixed order; function arguments would not promise that.
    GmQuat q{unit(random), unit(random), unit(random), unit(random)};
    q.Normalize();
    GmIso4 pose;
    pose.rotation.Set(q);
    pose.translation = {around.center.x + unit(random) * (around.halfExtents.x + reach),
                        around.center.y + unit(random) * (around.halfExtents.y + reach),
                        around.center.z + unit(random) * (around.halfExtents.z + reach)};
    return pose;
}

// Totals over a whole test. Two empty contact lists also compare equal, so the tests check these
// at the end. featureContacts counts the contacts whose sphereMergePrimary is false.
struct Tally {
    u32 meshes = 0;
    u32 contacts = 0;
    u32 featureContacts = 0;
};

// Compares without sorting, so the kernel must report contacts in the engine's order as well as
// with the same values. A failed ASSERT leaves only this function; the driver looks for the
// failure after each pose.
void ExpectSameContacts(const std::vector<MeshContact>& storage, const MeshContactSink& sink,
                        const physics_support::CollisionList& expected, Tally& tally)
{
    // Overflow and count come first: a truncated list is not worth comparing, and equal counts
    // keep the loop inside both lists.
    ASSERT_FALSE(sink.overflow);
    ASSERT_EQ(sink.count, expected.GetCurrentCount());
    for (u32 c = 0; c < sink.count; ++c) {
        const MeshContact& actual = storage[c];
        const GmCollision& reference = expected[c];
        ASSERT_TRUE(SameBits(actual.separation, reference.separation)) << c;
        ASSERT_TRUE(SameBits(actual.impulseNormal, reference.impulseNormal)) << c;
        ASSERT_TRUE(SameBits(actual.contactPoint, reference.contactPoint)) << c;
        ASSERT_TRUE(SameBits(actual.extraNegated, reference.extraNegated)) << c;
        ASSERT_EQ(actual.localMaterialA, reference.localMaterialA.Index());
        ASSERT_EQ(actual.localMaterialB, reference.localMaterialB.Index());
        ASSERT_EQ(actual.sphereMergePrimary, reference.sphereMergePrimary);
        tally.featureContacts += actual.sphereMergePrimary ? 0u : 1u;
    }
    tally.contacts += sink.count;
}

// Poses scattered around every mesh surface of the map; `run` queries one.
template <typename Run>
Tally OverEveryMeshOfTheSyntheticMap(Run run)
{
    // Must stay alive for the whole loop, since each flat mesh only points into it.
    const CudaHostScene scene = SyntheticScene();
    std::mt19937 random(59);
    Tally tally;
    for (const CudaSceneSurface& surface : scene.surfaces) {
        if (surface.type != static_cast<u32>(GmSurf::EGmSurfType::Mesh) || surface.triangleCount == 0) {
            continue;
        }
        // Counts before the trace is written, so the surface number in a failure message starts at
        // 1 and leaves out the skipped surfaces. It is not an index into scene.surfaces.
        ++tally.meshes;
        const FlatStaticMesh flat = FlatMeshOf(scene, surface);
        // Built once per surface and used for all 400 poses; it is declared before the located
        // surface made from it, and so outlives it.
        const GmSurfMesh engineMesh = EngineMeshOf(scene, surface);
        const LocatedGmSurf located = physics_support::Located(engineMesh, surface.localToWorld);
        for (int i = 0; i < 400; ++i) {
            SCOPED_TRACE(testing::Message() << "surface " << tally.meshes << " pose " << i);
            run(random, surface, flat, located, tally);
            // An ASSERT inside the lambda returns from the lambda alone. Without this check the
            // loop would go on and bury the first mismatch under later ones.
            if (testing::Test::HasFatalFailure()) {
                return tally;
            }
        }
    }
    return tally;
}

TEST(StaticMeshQueries, EllipsoidContactsEqualTheReferenceOnTheSyntheticMapBitForBit)
{
    // One buffer serves all poses. Each pose makes a new sink over it, and only the first
    // sink.count entries are read.
    std::vector<MeshContact> storage(512);
    const Tally tally = OverEveryMeshOfTheSyntheticMap([&](std::mt19937& random, const CudaSceneSurface& surface,
                                                           const FlatStaticMesh& flat, const LocatedGmSurf& mesh,
                                                           Tally& t) {
        std::uniform_real_distribution<float> radius(0.15f, 1.2f);
        const GmVec3 radii{radius(random), radius(random), radius(random)};
        // Varies the material without using a random draw: after 7 contacts the index is 7 % 3 =
        // 1. It changes only when contacts have been added.
        const u16 material = static_cast<u16>(t.contacts % 3);
        const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid(radii, material);
        // The centre can lie up to 1 outside the surface's bounds while radii reach 1.2, so the
        // poses include near misses and grazing touches as well as deep overlaps.
        const GmIso4 pose = RandomPose(random, surface.worldBounds, 1.0f);
        physics_support::CollisionList expected;
        const int expectedHit = GmCollision_Ellipsoid_Mesh(physics_support::Located(ellipsoid, pose), mesh, expected);
        MeshContactSink sink{storage.data(), static_cast<u32>(storage.size())};
        ASSERT_EQ(CollideEllipsoidWithStaticMesh(pose, radii, material, flat, sink), expectedHit);
        ExpectSameContacts(storage, sink, expected, t);
    });
    EXPECT_GT(tally.meshes, 0u);
    // Face, edge and vertex contacts were all met.
    EXPECT_GT(tally.contacts, 200u);
    EXPECT_GT(tally.featureContacts, 20u);
}

TEST(StaticMeshQueries, SphereContactsEqualTheReferenceOnTheSyntheticMapBitForBit)
{
    std::vector<MeshContact> storage(512);
    const Tally tally = OverEveryMeshOfTheSyntheticMap([&](std::mt19937& random, const CudaSceneSurface& surface,
                                                           const FlatStaticMesh& flat, const LocatedGmSurf& mesh,
                                                           Tally& t) {
        const float r = std::uniform_real_distribution<float>(0.15f, 1.2f)(random);
        const u16 material = static_cast<u16>(t.contacts % 3);
        const GmSurfSphere sphere = physics_support::Sphere(r, material);
        const GmIso4 pose = RandomPose(random, surface.worldBounds, 1.0f);
        physics_support::CollisionList expected;
        const int expectedHit = GmCollision_Sphere_Mesh(physics_support::Located(sphere, pose), mesh, expected);
        MeshContactSink sink{storage.data(), static_cast<u32>(storage.size())};
        ASSERT_EQ(CollideSphereWithStaticMesh(pose, r, material, flat, sink), expectedHit);
        ExpectSameContacts(storage, sink, expected, t);
    });
    // More than 200 contacts cannot arise without a visited mesh, so the mesh count needs no check
    // of its own here.
    EXPECT_GT(tally.contacts, 200u);
    EXPECT_GT(tally.featureContacts, 20u);
}

TEST(StaticMeshQueries, BoxContactsEqualTheReferenceOnTheSyntheticMapBitForBit)
{
    std::vector<MeshContact> storage(512);
    // Sums the engine's hit results over the poses, apart from the number of contacts each pose
    // yields.
    u32 hits = 0;
    const Tally tally = OverEveryMeshOfTheSyntheticMap([&](std::mt19937& random, const CudaSceneSurface& surface,
                                                           const FlatStaticMesh& flat, const LocatedGmSurf& mesh,
                                                           Tally& t) {
        std::uniform_real_distribution<float> extent(0.1f, 1.5f);
        std::uniform_real_distribution<float> offset(-0.5f, 0.5f);
        // Shifts the box by up to 0.5 per axis from the pose's origin, so a query that dropped the
        // centre, or added it without rotating it, would disagree with the engine.
        const GmVec3 center{offset(random), offset(random), offset(random)};
        const GmVec3 half{extent(random), extent(random), extent(random)};
        const u16 material = static_cast<u16>(t.contacts % 3);
        const GmSurfBox box = physics_support::Box(center, half, material);
        const GmIso4 pose = RandomPose(random, surface.worldBounds, 1.0f);
        physics_support::CollisionList expected;
        const int expectedHit = GmCollision_Box_Mesh(physics_support::Located(box, pose), mesh, expected);
        // Stale contents of the sink's slots must not leak into a contact.
        std::fill(storage.begin(), storage.end(), MeshContact{{1.0f, 2.0f, 3.0f}, {}, {}, 7, 7, true, {4.0f, 5.0f, 6.0f}});
        MeshContactSink sink{storage.data(), static_cast<u32>(storage.size())};
        ASSERT_EQ(CollideBoxWithStaticMesh(pose, center, half, material, flat, sink), expectedHit);
        ExpectSameContacts(storage, sink, expected, t);
        hits += static_cast<u32>(expectedHit);
    });
    EXPECT_GT(tally.meshes, 0u);
    EXPECT_GT(hits, 100u);
}

TEST(StaticMeshQueries, AFullSinkRefusesFurtherContactsAndSaysSo)
{
    const GmSurfMesh grid = physics_support::FlatGrid(4, 4, 1.0f);
    CudaHostScene scene;
    scene.vertices.assign(grid.Vertices().begin(), grid.Vertices().end());
    // The reverse of EngineMeshOf: here the engine mesh comes first and is flattened. It is the
    // only surface in the scene, so its arrays start at 0 and no offsets are needed.
    for (const GmSurfMeshTriangle& t : grid.Triangles()) {
        scene.triangles.push_back({t.normal, t.planeDistance, {t.vertexIndex[0], t.vertexIndex[1], t.vertexIndex[2]},
                                   t.material.Index()});
    }
    for (const SMeshOctreeCell& c : grid.OctreeCells()) {
        // The triangle index is asked only of cells that contain a triangle; branches get 0.
        scene.octreeCells.push_back({c.Bounds(), c.SubtreeEntryCount(), c.ContainsTriangle() ? 1u : 0u,
                                     c.ContainsTriangle() ? c.TriangleIndex() : 0u});
    }
    GmIso4 identity;
    identity.SetIdentity();
    const FlatStaticMesh flat{scene.vertices.data(), scene.triangles.data(), scene.octreeCells.data(),
                              static_cast<u32>(scene.octreeCells.size()), identity};
    GmIso4 pose = identity;
    // With a vertical radius of 0.8 at height 0.5 the ellipsoid reaches down to -0.3, and its
    // horizontal radii span 0.5 to 3.5 in x and z, enough to meet several triangles.
    pose.translation = {2.0f, 0.5f, 2.0f};
    std::vector<MeshContact> storage(64);
    // This run shows that the pose yields more than two contacts, which is what makes the sink of
    // two below certain to overflow.
    MeshContactSink roomy{storage.data(), 64};
    ASSERT_EQ(CollideEllipsoidWithStaticMesh(pose, {1.5f, 0.8f, 1.5f}, 0, flat, roomy), 1);
    ASSERT_GT(roomy.count, 2u);

    MeshContactSink tight{storage.data(), 2};
    CollideEllipsoidWithStaticMesh(pose, {1.5f, 0.8f, 1.5f}, 0, flat, tight);
    // The count stays at the capacity and does not go on counting refused contacts, so the
    // overflow flag is the only sign that some were lost.
    EXPECT_EQ(tight.count, 2u);
    EXPECT_TRUE(tight.overflow);
}

}  // namespace static_mesh_queries_test
