/*
 * Checks a query that tests up to eight ellipsoids against one static mesh in a single call,
 * holding its hit mask and per-lane contacts against one-ellipsoid queries or hand-worked values.
 * The tests share one path: a mesh is built and placed, a sidecar is built from that same mesh,
 * the lanes are filled, and the packet call appends contacts to the buffer each lane names. The
 * inverse handed over must belong to the placement the mesh was located with. Where a test writes
 * shapes or placements itself, it calls Bind before any query runs. The scalar side writes to its
 * own lists, so the two results never mix.
 */
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacketRun.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "simulation/optimized_cpu/EllipsoidPacketFixtures.h"
#include "simulation/optimized_cpu/MeshQueryHarness.h"
#include "simulation/optimized_cpu/StaticMeshFixtures.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace optimized_cpu_ellipsoid_mesh_packet_test {

using optimized_cpu_test::ExpectSameContacts;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kCleanMxcsr;
using optimized_cpu_test::kInexactMxcsr;
using optimized_cpu_test::kPresetMxcsrs;
using physics_support::CollisionList;
using physics_support::Located;

using optimized_cpu_test::EllipsoidMeshPacket;
using optimized_cpu_test::kWidth;
using optimized_cpu_test::LaneSet;
using optimized_cpu_test::RandomLanes;

// The corners low and high are in the mesh's own coordinates and reach a little past its surface,
// so that random ellipsoids fall both on and beside it. A user must carry them through the mesh's
// placement before putting lanes there.
struct MeshCase {
    std::string name;
    GmSurfMesh mesh;
    GmVec3 low;
    GmVec3 high;
};

// Nested and loose cell boxes, degenerate triangles, and a grid large
// enough to carry packet groups.
std::vector<MeshCase> PacketMeshes()
{
    std::vector<MeshCase> meshes;
    // With 6 cells of 0.5 the grid spans 3.0, and the box adds 0.5 on either side in x and z,
    // which gives -0.5 to 3.5. The larger grid follows the same rule: 24 * 0.5 = 12, so 12.5.
    meshes.push_back({"rippled grid", physics_support::RippledGrid(6, 6, 0.5f, 11), {-0.5f, -0.6f, -0.5f},
                      {3.5f, 0.9f, 3.5f}});
    meshes.push_back({"large rippled grid", physics_support::RippledGrid(24, 24, 0.5f, 5), {-0.5f, -0.6f, -0.5f},
                      {12.5f, 0.9f, 12.5f}});
    meshes.push_back({"loose root", optimized_cpu_test::LooseRootMesh(), {-0.5f, -0.8f, -0.5f}, {4.5f, 0.8f, 1.5f}});
    // Vertices 0, 1 and 2 lie on one line, so the first triangle has no area, and the third names
    // vertex 1 twice. The other two are proper triangles, so the mesh can still give ordinary
    // contacts next to the degenerate ones. The fourth argument of the last one is its material
    // index.
    meshes.push_back({"degenerate triangles",
                      physics_support::Mesh({{0.0f, 0.0f, 0.0f},
                                             {1.0f, 0.0f, 0.0f},
                                             {2.0f, 0.0f, 0.0f},
                                             {0.0f, 0.0f, 1.0f},
                                             {1.0f, 0.0f, 1.0f}},
                                            {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(0, 3, 1),
                                             physics_support::MeshTriangle(1, 1, 4),
                                             physics_support::MeshTriangle(1, 3, 4, 2)}),
                      {-0.5f, -0.8f, -0.5f},
                      {2.5f, 0.8f, 1.5f}});
    return meshes;
}

// What the one-ellipsoid inline query with the same inverse and sidecar
// gives for every lane, and the flags the eight queries leave in a row.
struct ScalarAnswers {
    // Indexed by lane. A lane outside the active mask is never queried, so its list stays empty.
    std::array<CollisionList, kWidth> contacts;
    u32 hitMask = 0;
    unsigned flags = 0;
};

// Runs the scalar queries in lane order inside one flag scope, so the flags returned are the union
// over the active lanes and not those of a single query. The mask passed in must already be cut
// down to the lane count, because this loop walks the full width.
ScalarAnswers InlineAnswers(const LaneSet& set, u32 activeMask, const LocatedGmSurf& mesh, const GmIso4& inverse,
                            const OptimizedCpuStaticMeshTriangleSidecar& sidecar, unsigned mxcsr)
{
    ScalarAnswers answers;
    answers.flags = FlagsLeftBy(mxcsr, [&] {
        for (u32 lane = 0; lane < kWidth; ++lane) {
            // The shift binds tighter than the and, so this picks out bit number lane: a mask of
            // 0x20 lets through lane 5 alone. The query comes second in the condition, so an
            // inactive lane does no arithmetic and adds nothing to the flags.
            if ((activeMask >> lane & 1u) != 0
                && RunInlineEllipsoidMeshQuery(set.located[lane], mesh, &inverse, &sidecar, answers.contacts[lane])
                    != 0) {
                answers.hitMask |= 1u << lane;
            }
        }
    });
    return answers;
}

// Compares active lanes record by record and requires the buffers of inactive lanes to be empty.
// That second half catches a packet that computes a masked lane and writes its contacts anyway; it
// relies on the set having been built afresh for the call.
void ExpectLanesMatch(const LaneSet& set, const std::array<CollisionList, kWidth>& expected, u32 activeMask)
{
    for (u32 lane = 0; lane < kWidth; ++lane) {
        SCOPED_TRACE(testing::Message() << "lane " << lane);
        if ((activeMask >> lane & 1u) != 0) {
            ExpectSameContacts(set.buffers[lane], expected[lane]);
        } else {
            EXPECT_EQ(set.buffers[lane].GetCurrentCount(), 0u);
        }
    }
}

TEST_F(EllipsoidMeshPacket, EveryLaneGivesTheOneEllipsoidQueriesContactsBitForBit)
{
    // Feeds the activity masks only. Placements come from a generator of their own, so changing
    // how masks are drawn does not move the ellipsoids.
    std::mt19937 random(101);
    int hitLanes = 0;
    int groupMeshes = 0;
    for (const MeshCase& meshCase : PacketMeshes()) {
        SCOPED_TRACE(meshCase.name);
        const GmIso4 meshAt = optimized_cpu_test::MeshLocation(0.6f, {0.3f, -0.2f, 0.4f});
        const LocatedGmSurf mesh = Located(meshCase.mesh, meshAt);
        const GmIso4 inverse = optimized_cpu_test::InverseOf(meshAt);
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        ASSERT_TRUE(sidecar.TryBuild(meshCase.mesh));
        OptimizedCpuStaticMeshTriangleHierarchyView view;
        ASSERT_TRUE(sidecar.TriangleHierarchyView(&view));
        // Counts the meshes whose hierarchy carries packet groups. The check at the end of the
        // test needs at least one, otherwise the path through groups would go unexercised while
        // the comparisons still passed.
        groupMeshes += view.packetGroupCount != 0 ? 1 : 0;
        // Turns the two corners into centre and half extents: for the small grid x runs from -0.5
        // to 3.5, giving centre 1.5 and half extent 2.0.
        GmBoxAligned near = GmBoxAligned::FromCenterHalfExtents(
            {(meshCase.low.x + meshCase.high.x) * 0.5f, (meshCase.low.y + meshCase.high.y) * 0.5f,
             (meshCase.low.z + meshCase.high.z) * 0.5f},
            {(meshCase.high.x - meshCase.low.x) * 0.5f, (meshCase.high.y - meshCase.low.y) * 0.5f,
             (meshCase.high.z - meshCase.low.z) * 0.5f});
        // Moves the box from mesh to world coordinates, since the lanes are placed in the world.
        // Without this step the ellipsoids would be scattered around the unplaced mesh.
        near.Mult(meshAt);
        const GmVec3 low{near.center.x - near.halfExtents.x, near.center.y - near.halfExtents.y,
                         near.center.z - near.halfExtents.z};
        const GmVec3 high{near.center.x + near.halfExtents.x, near.center.y + near.halfExtents.y,
                          near.center.z + near.halfExtents.z};
        for (int round = 0; round < 120; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            // Cycles through lane counts 2 to 8, so partly filled packets are covered as well as
            // full ones.
            const std::size_t laneCount = 2 + static_cast<std::size_t>(round % 7);
            // Every third round has all lanes active; the others draw a random mask. Setting bit 0
            // keeps at least one lane active whatever is drawn, and the draw may also set bits far
            // above the eighth lane.
            const u32 activeMask = round % 3 == 0 ? 0xffu : static_cast<u32>(random()) | 1u;
            // Drops the bits at and above laneCount: with 3 lanes, 0xff & 0x07 leaves 0x07. The
            // packet is given the uncut mask, so the test also demands that it ignores those
            // surplus bits itself.
            const u32 reduced = activeMask & ((1u << laneCount) - 1u);
            for (const unsigned mxcsr : kPresetMxcsrs) {
                SCOPED_TRACE(testing::Message() << "at " << std::hex << mxcsr);
                // Seeded from the round alone and rebuilt for each control setting, so the same
                // ellipsoids are tried under every preset, each time with a new set of buffers.
                std::mt19937 placement(static_cast<std::uint32_t>(round * 7 + 3));
                LaneSet set = RandomLanes(placement, low, high);
                const ScalarAnswers expected = InlineAnswers(set, reduced, mesh, inverse, sidecar, mxcsr);
                // Starts at a value with bits above the eighth lane, which no expected mask can
                // have. A call that reports success without writing the mask therefore fails the
                // comparison.
                u32 hitMask = 0xdeadu;
                bool handled = false;
                const unsigned flags = FlagsLeftBy(mxcsr, [&] {
                    handled = GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
                        set.lanes.data(), laneCount, activeMask, mesh, inverse, sidecar, &hitMask);
                });
                ASSERT_TRUE(handled);
                EXPECT_EQ(hitMask, expected.hitMask);
                ExpectLanesMatch(set, expected.contacts, reduced);
                // Finite, normal-range data with inexact already raised:
                // the flags are the queries' too.
                if (mxcsr == kInexactMxcsr) {
                    EXPECT_EQ(flags, expected.flags);
                }
                hitLanes += std::popcount(expected.hitMask);
            }
        }
    }
    // Guards against a vacuous pass: if the placements missed the meshes, empty lists would match
    // empty lists. The count adds up over the presets too, so one ellipsoid that hits is counted
    // once for each.
    EXPECT_GT(hitLanes, 400);
    EXPECT_GE(groupMeshes, 1);
}

// Uses a different measure from the test above: the query here takes neither inverse nor sidecar,
// so a mistake in the cached data that the inline query and the packet share would show up. Flags
// are not compared.
TEST_F(EllipsoidMeshPacket, EveryLaneGivesTheReferenceArithmeticQueriesContacts)
{
    std::mt19937 random(202);
    const GmSurfMesh grid = physics_support::RippledGrid(8, 8, 0.5f, 3);
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(-0.3f, {1.0f, 0.5f, -2.0f});
    const LocatedGmSurf mesh = Located(grid, meshAt);
    const GmIso4 inverse = optimized_cpu_test::InverseOf(meshAt);
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(grid));
    // In mesh coordinates x and z run from -0.5 to 4.5, half a unit past a grid of 8 cells of 0.5.
    GmBoxAligned near = GmBoxAligned::FromCenterHalfExtents({2.0f, 0.1f, 2.0f}, {2.5f, 0.8f, 2.5f});
    near.Mult(meshAt);
    int hitLanes = 0;
    for (int round = 0; round < 200; ++round) {
        // The generator runs on from round to round, so each of the 200 rounds gets new
        // placements. The two corners are the transformed box's centre minus and plus its half
        // extents.
        LaneSet set = RandomLanes(random, {near.center.x - near.halfExtents.x, near.center.y - near.halfExtents.y,
                                           near.center.z - near.halfExtents.z},
                                  {near.center.x + near.halfExtents.x, near.center.y + near.halfExtents.y,
                                   near.center.z + near.halfExtents.z});
        std::array<CollisionList, kWidth> expected;
        u32 expectedHits = 0;
        for (u32 lane = 0; lane < kWidth; ++lane) {
            if (GmCollision_Ellipsoid_Mesh_OptimizedCpu(set.located[lane], mesh, expected[lane]) != 0) {
                expectedHits |= 1u << lane;
            }
        }
        u32 hitMask = 0;
        ASSERT_TRUE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            set.lanes.data(), kWidth, 0xffu, mesh, inverse, sidecar, &hitMask));
        EXPECT_EQ(hitMask, expectedHits);
        ExpectLanesMatch(set, expected, 0xffu);
        hitLanes += std::popcount(expectedHits);
    }
    EXPECT_GT(hitLanes, 200);
}

// Awkward encodings in the placements (radii must be valid to be
// prepared): NaN, infinities, subnormals, signed zeros and rotations far
// from rigid. The reference arithmetic query is the measure here: the
// cached scalar query's plane test assumes a rigid placement.
TEST_F(EllipsoidMeshPacket, AwkwardPlacementsGiveTheReferenceContacts)
{
    std::vector<std::uint32_t> encodings = optimized_cpu_test::AdversarialFloatEncodings();
    std::mt19937 random(303);
    std::uniform_int_distribution<std::size_t> which(0, encodings.size() - 1);
    // Picks one of the twelve floats of a placement, nine of rotation and three of translation,
    // which are addressed as a single run starting at the first basis vector.
    std::uniform_int_distribution<int> slot(0, 11);
    const GmSurfMesh grid = physics_support::RippledGrid(6, 6, 0.5f, 11);
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(0.6f, {0.3f, -0.2f, 0.4f});
    const LocatedGmSurf mesh = Located(grid, meshAt);
    const GmIso4 inverse = optimized_cpu_test::InverseOf(meshAt);
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(grid));
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        LaneSet set = RandomLanes(random, {-0.5f, -0.8f, -0.5f}, {4.0f, 1.0f, 4.0f});
        // Only lanes 0, 2, 4 and 6 are spoiled, one float each. The odd lanes keep ordinary
        // placements, so a NaN or infinity that leaked into a neighbouring lane would change
        // contacts that are expected to be normal.
        for (std::size_t lane = 0; lane < kWidth; lane += 2) {
            (&set.placements[lane].rotation.basisX.x)[slot(random)] = std::bit_cast<float>(encodings[which(random)]);
        }
        // The placements were changed after the set was made, so the set is bound again before
        // either query reads it.
        set.Bind();
        std::array<CollisionList, kWidth> expected;
        u32 expectedHits = 0;
        for (u32 lane = 0; lane < kWidth; ++lane) {
            if (GmCollision_Ellipsoid_Mesh_OptimizedCpu(set.located[lane], mesh, expected[lane]) != 0) {
                expectedHits |= 1u << lane;
            }
        }
        u32 hitMask = 0;
        ASSERT_TRUE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            set.lanes.data(), kWidth, 0xffu, mesh, inverse, sidecar, &hitMask));
        EXPECT_EQ(hitMask, expectedHits);
        ExpectLanesMatch(set, expected, 0xffu);
    }
}

// The face contact of an ellipsoid of radii (2, 1, 1) at (10, 0, 0) on the
// plane x = 9 of an unplaced mesh: in unit space the plane lies at 0.5.
TEST_F(EllipsoidMeshPacket, FaceContactIsCarriedToTheWorldThroughTheRadii)
{
    // The triangle lies in the plane x = 9 and its y-z outline encloses the origin, so the
    // centre's foot (9, 0, 0) is inside the face and not on an edge. The last argument, 3, is the
    // material index expected back in the contact.
    const GmSurfMesh wall = physics_support::Mesh({{9.0f, -4.0f, -4.0f}, {9.0f, 4.0f, -4.0f}, {9.0f, 0.0f, 4.0f}},
                                                  {physics_support::MeshTriangle(0, 1, 2, 3)});
    const GmIso4 identity = physics_support::Identity();
    const LocatedGmSurf mesh = Located(wall, identity);
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(wall));
    LaneSet set;
    // Lane 5 alone is within reach. The others sit at x = 40 and extend no nearer than 38, so the
    // mask must be 1 << 5 = 0x20, which also shows that bits follow lane numbers.
    for (std::size_t lane = 0; lane < kWidth; ++lane) {
        set.shapes[lane] = physics_support::Ellipsoid({2.0f, 1.0f, 1.0f}, 1);
        set.placements[lane] = physics_support::Translation(lane == 5 ? 10.0f : 40.0f, 0.0f, 0.0f);
    }
    set.Bind();
    u32 hitMask = 0;
    ASSERT_TRUE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        set.lanes.data(), kWidth, 0xffu, mesh, identity, sidecar, &hitMask));
    EXPECT_EQ(hitMask, 0x20u);
    ASSERT_EQ(set.buffers[5].GetCurrentCount(), 1u);
    const GmCollision& contact = set.buffers[5][0];
    // In unit space the foot is 0.5 from the centre along -x. Scaled by the radius 2 that is 1,
    // and 10 - 1 = 9.
    gm_test::ExpectSameBits(contact.contactPoint, {9.0f, 0.0f, 0.0f});
    gm_test::ExpectSameBits(contact.impulseNormal, {1.0f, 0.0f, 0.0f});
    // The unit depth is 1 - 0.5 = 0.5, and the radius 2 makes it 1 in the world, pointing along
    // -x. The comparison is by bits, so the negative zeros in y and z are part of the expected
    // result.
    gm_test::ExpectSameBits(contact.separation, {-1.0f, -0.0f, -0.0f});
    gm_test::ExpectSameBits(contact.extraNegated, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(contact.sphereMergePrimary);
    EXPECT_EQ(contact.localMaterialA.Index(), 1);
    EXPECT_EQ(contact.localMaterialB.Index(), 3);
    EXPECT_EQ(contact.materialA, EPlugSurfaceMaterialId_Concrete);
    EXPECT_EQ(contact.materialB, EPlugSurfaceMaterialId_Concrete);
}

// A unit sphere at the origin against a triangle strip at height y, both
// windings: the plane through the centre still gives edge contacts but no
// face, a plane at distance exactly 1.0 a face contact of zero depth.
TEST_F(EllipsoidMeshPacket, PlanesThroughAndAtTheSpheresEdgeDecideAsTheScalarQuery)
{
    struct Case {
        const char* name;
        float height;
        // The triangle's straight edge runs along z at this x, and its tip is at x = 2. The
        // sphere's centre is at x = 0, so 0.5 puts the centre's foot outside the triangle, -0.5
        // inside and 0.0 on the edge. With height -1 and edge 0.5 the distance is sqrt(1.25),
        // about 1.118, which is out of reach.
        float edgeX;
        bool contact;
        // True for a face contact, false for an edge contact. It is compared for the records in
        // lane 0, so it has no effect in cases that expect no contact.
        bool primaryContact;
    };
    // At distance 1.0 the sphere only touches the plane: no edge reach.
    const Case cases[] = {
        {"centre in the plane, beside an edge", 0.0f, 0.5f, true, false},
        {"centre in the plane, inside the triangle", 0.0f, -0.5f, false, false},
        {"plane at distance 1.0", -1.0f, -0.5f, true, true},
        {"plane at distance 1.0, beside an edge", -1.0f, 0.5f, false, false},
        {"plane at distance 1.0, on an edge", -1.0f, 0.0f, true, true},
        {"plane at distance 0.5", -0.5f, -0.5f, true, true},
    };
    const GmIso4 identity = physics_support::Identity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same three vertices are listed in both orders, so the result cannot hinge on which
        // side of the plane the triangle faces.
        const GmSurfMesh strip = physics_support::Mesh(
            {{c.edgeX, c.height, -1.0f}, {c.edgeX, c.height, 1.0f}, {2.0f, c.height, 0.0f}},
            {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(0, 2, 1)});
        const LocatedGmSurf mesh = Located(strip, identity);
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        ASSERT_TRUE(sidecar.TryBuild(strip));
        LaneSet set;
        // All lanes hold the same sphere, so the mask is either 0xff or 0, and looking at lane 0
        // afterwards stands for the rest.
        for (std::size_t lane = 0; lane < kWidth; ++lane) {
            set.shapes[lane] = physics_support::Ellipsoid({1.0f, 1.0f, 1.0f});
            set.placements[lane] = identity;
        }
        set.Bind();
        const ScalarAnswers expected = InlineAnswers(set, 0xffu, mesh, identity, sidecar, kCleanMxcsr);
        u32 hitMask = 0;
        ASSERT_TRUE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            set.lanes.data(), kWidth, 0xffu, mesh, identity, sidecar, &hitMask));
        EXPECT_EQ(hitMask, expected.hitMask);
        ExpectLanesMatch(set, expected.contacts, 0xffu);
        // Holds the scalar answer to the table as well. Comparing the two queries alone would
        // still pass if both decided a border case the same wrong way.
        EXPECT_EQ(expected.hitMask, c.contact ? 0xffu : 0u);
        for (u32 i = 0; i < set.buffers[0].GetCurrentCount(); ++i) {
            EXPECT_EQ(set.buffers[0][i].sphereMergePrimary, c.primaryContact);
        }
    }
}

// Lanes given one buffer see their records triangle by triangle, lower
// lane first within a triangle, not lane after lane.
TEST_F(EllipsoidMeshPacket, LanesSharingABufferInterleaveByTriangle)
{
    const GmSurfMesh grid = physics_support::FlatGrid(2, 1, 1.0f);
    const GmIso4 identity = physics_support::Identity();
    const LocatedGmSurf mesh = Located(grid, identity);
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(grid));
    GmSurfEllipsoid shape = physics_support::Ellipsoid({2.0f, 0.5f, 2.0f});
    const GmIso4 at = physics_support::Translation(1.0f, 0.25f, 0.5f);
    const LocatedGmSurf a = Located(shape, at);
    CollisionList shared;
    // Both lanes point to the same ellipsoid and the same buffer, so a triangle yields equal
    // records for either lane and the order can be read from the triangles alone.
    const std::array<OptimizedCpuEllipsoidMeshPacketLane, 2> lanes{{{&a, &shared}, {&a, &shared}}};
    u32 hitMask = 0;
    ASSERT_TRUE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        lanes.data(), 2, 0x3u, mesh, identity, sidecar, &hitMask));
    EXPECT_EQ(hitMask, 0x3u);
    CollisionList alone;
    ASSERT_EQ(RunInlineEllipsoidMeshQuery(a, mesh, &identity, &sidecar, alone), 1);
    // With a single contact, interleaved order and lane-after-lane order would look alike, so at
    // least two are needed for the test to tell them apart.
    ASSERT_GE(alone.GetCurrentCount(), 2u);
    ASSERT_EQ(shared.GetCurrentCount(), 2 * alone.GetCurrentCount());
    for (u32 i = 0; i < alone.GetCurrentCount(); ++i) {
        SCOPED_TRACE(i);
        // If the lone query gives T0, T1, the shared buffer must read T0, T0, T1, T1. Lane after
        // lane would read T0, T1, T0, T1 and fail at index 1.
        physics_test::ExpectSameContact(shared[2 * i], alone[i]);
        physics_test::ExpectSameContact(shared[2 * i + 1], alone[i]);
    }
}

}  // namespace optimized_cpu_ellipsoid_mesh_packet_test
