/*
 * Checks when the eight-lane ellipsoid packet against a mesh refuses work, and what it leaves
 * behind when it does. A packet is first prepared from the lanes and then run against a mesh with
 * its triangle sidecar, either in one call or in two, and each stage has its own refusals. A run
 * refused because the packet is disabled or its lane count is out of range leaves the caller's hit
 * mask as it was, while the other declined runs zero it; in both cases the contact buffers keep
 * only what they held before. Accepted runs are compared with the one-ellipsoid query. The last
 * tests cover the bounds used to skip whole groups of mesh cells.
 */
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacketRun.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include "engine/physics/collision/LocatedGmSurf.h"
#include "simulation/optimized_cpu/EllipsoidPacketFixtures.h"
#include "simulation/optimized_cpu/MeshQueryHarness.h"
#include "simulation/optimized_cpu/StaticMeshFixtures.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace optimized_cpu_ellipsoid_mesh_packet_decline_test {

using optimized_cpu_test::EllipsoidMeshPacket;
using optimized_cpu_test::ExpectSameContacts;
using optimized_cpu_test::kWidth;
using optimized_cpu_test::LaneSet;
using physics_support::CollisionList;
using physics_support::Located;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Eight ellipsoids resting on a flat grid: every lane collides.
class PacketOnGrid : public EllipsoidMeshPacket {
protected:
    void SetUp() override
    {
        EllipsoidMeshPacket::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // about here before the rest of the setup goes on.
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(sidecar_.TryBuild(grid_));
        for (std::size_t lane = 0; lane < kWidth; ++lane) {
            set_.shapes[lane] = physics_support::Ellipsoid({0.4f, 0.3f, 0.4f}, 1);
            // The lanes stand one unit apart at x = 0.5 to 7.5. With the centre at height 0.2 and
            // a vertical radius of 0.3, each ellipsoid reaches down to -0.1.
            set_.placements[lane] = physics_support::Translation(0.5f + static_cast<float>(lane), 0.2f, 0.5f);
        }
        // Comes after the shapes and placements are filled. The lanes refer to their ellipsoids
        // and buffers by pointer, which is also why the tests call Bind again on every copy of
        // set_.
        set_.Bind();
    }

    // Prepares and runs in one call over all eight lanes, with the fixture's own mesh and sidecar.
    // The return value tells whether the packet handled the work, and hitMask which lanes
    // collided.
    bool RunAll(u32 activeMask, u32* hitMask)
    {
        return GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            set_.lanes.data(), kWidth, activeMask, mesh_, identity_, sidecar_, hitMask);
    }

    // Looks only at the buffers of set_; tests that work on a copy check that copy's buffers
    // themselves.
    void ExpectNothingWritten()
    {
        for (const CollisionList& buffer : set_.buffers) {
            EXPECT_EQ(buffer.GetCurrentCount(), 0u);
        }
    }

    GmSurfMesh grid_ = physics_support::FlatGrid(8, 1, 1.0f);
    GmIso4 identity_ = physics_support::Identity();
    // Declared after grid_ and identity_ because members are initialised in declaration order and
    // this one is made from both. It keeps a pointer to its placement.
    LocatedGmSurf mesh_ = Located(grid_, identity_);
    OptimizedCpuStaticMeshTriangleSidecar sidecar_;
    LaneSet set_;
};

// The baseline for the refusals below: the same lanes and mesh are accepted when nothing is wrong,
// so a later false comes from the one thing that test changed.
TEST_F(PacketOnGrid, EveryLaneCollidesOnTheGrid)
{
    u32 hitMask = 0;
    ASSERT_TRUE(RunAll(0xffu, &hitMask));
    EXPECT_EQ(hitMask, 0xffu);
}

TEST_F(PacketOnGrid, WithoutAvx2NothingIsPreparedOrRun)
{
    // This switch outlives the test, so it is turned back on at the end. The checks in between are
    // the non-fatal kind, because a fatal one would return early and leave the packet disabled for
    // later tests.
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(true);
    EXPECT_FALSE(OptimizedCpuEllipsoidMeshPacketAvailable());
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    // A marker no preparation would produce, as a packet has at most eight lanes. Finding 77
    // afterwards shows that the refused call did not write to the output.
    packet.laneCount = 77;
    EXPECT_FALSE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), kWidth, 0xffu, &packet));
    EXPECT_EQ(packet.laneCount, 77u);
    u32 hitMask = 0xabcu;
    EXPECT_FALSE(RunAll(0xffu, &hitMask));
    EXPECT_EQ(hitMask, 0xabcu);
    ExpectNothingWritten();
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false);
    EXPECT_TRUE(OptimizedCpuEllipsoidMeshPacketAvailable());
}

TEST_F(PacketOnGrid, LaneCountsOutsideTwoToEightAreRefused)
{
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{9}}) {
        SCOPED_TRACE(count);
        OptimizedCpuPreparedEllipsoidMeshPacket packet;
        // The mask has nine bits set, so at a count of nine the last lane is requested too. Only
        // eight lanes exist, so the count has to be refused before any lane is read.
        EXPECT_FALSE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), count, 0x1ffu, &packet));
        ASSERT_TRUE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), kWidth, 0xffu, &packet));
        // The run checks the count on its own, so a properly prepared packet is given the bad
        // count by hand. Otherwise only the preparation's refusal would be exercised.
        packet.laneCount = count;
        u32 hitMask = 0xabcu;
        EXPECT_FALSE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            packet, 0x3u, mesh_, identity_, sidecar_, &hitMask));
        EXPECT_EQ(hitMask, 0xabcu);
    }
    ExpectNothingWritten();
}

// Each broken lane, on its own, makes the preparation refuse the packet
// and leave the output as it was.
TEST_F(PacketOnGrid, APreparationRefusesAnyUnusableRequestedLane)
{
    const GmSurfSphere sphere = physics_support::Sphere(0.4f);
    // Has the same data and usable radii as its base, so only its dynamic type can be the reason
    // for the refusal.
    struct DerivedEllipsoid : GmSurfEllipsoid {};
    DerivedEllipsoid derived;
    derived.radii = {0.4f, 0.4f, 0.4f};
    struct Case {
        std::string name;
        std::function<void(LaneSet&)> breakLane3;
    };
    const std::vector<Case> cases = {
        {"null ellipsoid", [](LaneSet& s) { s.lanes[3].ellipsoid = nullptr; }},
        {"null buffer", [](LaneSet& s) { s.lanes[3].collisionBuffer = nullptr; }},
        {"null shape", [](LaneSet& s) { s.located[3].surf = nullptr; }},
        {"null placement of a disabled ellipsoid",
         [](LaneSet& s) {
             s.located[3].iso = nullptr;
             s.located[3].enabled = false;
         }},
        {"a sphere", [&](LaneSet& s) { s.located[3].surf = &sphere; }},
        {"a derived ellipsoid", [&](LaneSet& s) { s.located[3].surf = &derived; }},
        {"zero radius", [](LaneSet& s) { s.shapes[3].radii.y = 0.0f; }},
        {"negative radius", [](LaneSet& s) { s.shapes[3].radii.x = -0.5f; }},
        {"NaN radius", [](LaneSet& s) { s.shapes[3].radii.z = kNaN; }},
        {"infinite radius", [](LaneSet& s) { s.shapes[3].radii.y = kInfinity; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaneSet broken = set_;
        // Bind has to come before the breakage, since binding afterwards could restore the very
        // pointers that a case sets to null.
        broken.Bind();
        c.breakLane3(broken);
        OptimizedCpuPreparedEllipsoidMeshPacket packet;
        packet.laneCount = 77;
        EXPECT_FALSE(PrepareOptimizedCpuEllipsoidMeshPacket(broken.lanes.data(), kWidth, 0xffu, &packet));
        EXPECT_EQ(packet.laneCount, 77u);
        // A lane not requested is neither read nor checked.
        ASSERT_TRUE(PrepareOptimizedCpuEllipsoidMeshPacket(broken.lanes.data(), kWidth, 0xf7u, &packet));
        // 0xf7 is 0xff without bit 3, the broken lane. The preparation then succeeds, and the slot
        // left out holds a null buffer and zero radii instead of stale values.
        EXPECT_EQ(packet.preparedMask, 0xf7u);
        EXPECT_EQ(packet.buffers[3], nullptr);
        EXPECT_EQ(packet.radiiX.values[3], 0.0f);
    }
}

TEST_F(PacketOnGrid, MasksAreReducedToThePacketAndItsPreparedLanes)
{
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    // With four lanes only the low four bits of 0x1f5 count. They are 0101, so lanes 0 and 2 are
    // prepared and the mask becomes 0x5.
    ASSERT_TRUE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), 4, 0x1f5u, &packet));
    EXPECT_EQ(packet.preparedMask, 0x5u);
    EXPECT_EQ(packet.laneCount, 4u);
    u32 hitMask = 0xabcu;
    // Lane 1 was not prepared.
    EXPECT_FALSE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        packet, 0x3u, mesh_, identity_, sidecar_, &hitMask));
    // Asking for one unprepared lane declines the whole run. Lane 0 was prepared and requested,
    // yet it gets no contacts either.
    EXPECT_EQ(hitMask, 0u);
    ExpectNothingWritten();
    // Bits at or above the lane count are dropped silently.
    ASSERT_TRUE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        packet, 0xf5u, mesh_, identity_, sidecar_, &hitMask));
    EXPECT_EQ(hitMask, 0x5u);
    EXPECT_EQ(set_.buffers[1].GetCurrentCount(), 0u);
    EXPECT_GT(set_.buffers[2].GetCurrentCount(), 0u);
    EXPECT_EQ(set_.buffers[4].GetCurrentCount(), 0u);
}

TEST_F(PacketOnGrid, AnEmptyPacketRunsOnlyAnEmptyMask)
{
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    ASSERT_TRUE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), kWidth, 0u, &packet));
    EXPECT_EQ(packet.preparedMask, 0u);
    u32 hitMask = 0xabcu;
    // Nothing to do counts as handled: the call returns true and clears the mask. Asking the same
    // packet for lane 0 is declined.
    EXPECT_TRUE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        packet, 0u, mesh_, identity_, sidecar_, &hitMask));
    EXPECT_EQ(hitMask, 0u);
    EXPECT_FALSE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        packet, 0x1u, mesh_, identity_, sidecar_, &hitMask));
    ExpectNothingWritten();
}

TEST_F(PacketOnGrid, AMeshThePacketCannotTrustIsDeclined)
{
    // Built with the same arguments as grid_, so the geometry is equal. Its sidecar is still
    // refused for grid_, which shows that a sidecar is tied to its mesh object and not to equal
    // contents.
    const GmSurfMesh other = physics_support::FlatGrid(8, 1, 1.0f);
    OptimizedCpuStaticMeshTriangleSidecar otherSidecar;
    ASSERT_TRUE(otherSidecar.TryBuild(other));
    const GmSurfSphere sphere = physics_support::Sphere(1.0f);
    GmIso4 nonFinite = identity_;
    nonFinite.translation.y = kInfinity;
    GmIso4 nanInverse = identity_;
    nanInverse.rotation.basisZ.x = kNaN;
    struct Case {
        std::string name;
        LocatedGmSurf mesh;
        const GmIso4* inverse;
        const OptimizedCpuStaticMeshTriangleSidecar* sidecar;
    };
    LocatedGmSurf noPlacement = mesh_;
    noPlacement.iso = nullptr;
    const std::vector<Case> cases = {
        {"sidecar of another mesh", mesh_, &identity_, &otherSidecar},
        {"not a mesh", Located(sphere, identity_), &identity_, &sidecar_},
        {"no placement", noPlacement, &identity_, &sidecar_},
        {"infinite inverse", mesh_, &nonFinite, &sidecar_},
        {"NaN inverse", mesh_, &nanInverse, &sidecar_},
    };
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    // This packet is valid and shared by all cases, so each decline below comes from the mesh, the
    // inverse or the sidecar.
    ASSERT_TRUE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), kWidth, 0xffu, &packet));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to the marker again before each of the two calls, so the zero found afterwards was
        // written by that call.
        u32 hitMask = 0xabcu;
        EXPECT_FALSE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            set_.lanes.data(), kWidth, 0xffu, c.mesh, *c.inverse, *c.sidecar, &hitMask));
        EXPECT_EQ(hitMask, 0u);
        hitMask = 0xabcu;
        EXPECT_FALSE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            packet, 0xffu, c.mesh, *c.inverse, *c.sidecar, &hitMask));
        EXPECT_EQ(hitMask, 0u);
    }
    // Everything else is valid here; the missing place for the hit mask is enough to decline, and
    // no contact is written.
    EXPECT_FALSE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        set_.lanes.data(), kWidth, 0xffu, mesh_, identity_, sidecar_, nullptr));
    ExpectNothingWritten();
}

TEST_F(PacketOnGrid, ACertifiedMeshRecordRunsOnlyWhenComplete)
{
    OptimizedCpuCertifiedStaticMeshPacket record;
    record.sourceMesh = &grid_;
    record.meshIso = identity_;
    record.meshInverse = identity_;
    record.triangles = &sidecar_;
    // Fills the record's hierarchy from the sidecar that its triangles field also names, which
    // completes the record.
    ASSERT_TRUE(sidecar_.TriangleHierarchyView(&record.hierarchy));
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    ASSERT_TRUE(PrepareOptimizedCpuEllipsoidMeshPacket(set_.lanes.data(), kWidth, 0xffu, &packet));

    // A copy lacking just one pointer of the hierarchy, so that the complete record stays usable
    // for the accepted run further down.
    OptimizedCpuCertifiedStaticMeshPacket incomplete = record;
    incomplete.hierarchy.packetCells = nullptr;
    u32 hitMask = 0xabcu;
    EXPECT_FALSE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithCertifiedStaticMesh(
        packet, 0xffu, incomplete, &hitMask));
    EXPECT_EQ(hitMask, 0u);
    ExpectNothingWritten();

    // The packet that was just declined is used again as it is; a decline does not spend it.
    ASSERT_TRUE(GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithCertifiedStaticMesh(
        packet, 0xffu, record, &hitMask));
    EXPECT_EQ(hitMask, 0xffu);
    for (u32 lane = 0; lane < kWidth; ++lane) {
        // Each lane is repeated through the one-ellipsoid query into its own list, so the packet
        // must give every lane the contacts it would get alone.
        CollisionList alone;
        EXPECT_EQ(RunInlineEllipsoidMeshQuery(set_.located[lane], mesh_, &identity_, &sidecar_, alone), 1);
        ExpectSameContacts(set_.buffers[lane], alone);
    }
}

// A chain of inner cells, each holding the next, over one triangle under
// the ellipsoids: innerCells inner cells make a traversal depth of that many.
GmSurfMesh ChainMesh(u32 innerCells)
{
    std::vector<GmVec3> vertices{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {8.0f, 0.0f, 0.0f}};
    std::vector<GmSurfMeshTriangle> triangles{physics_support::MeshTriangle(0, 1, 2)};
    std::vector<SMeshOctreeCell> cells;
    // Centre and half extents: the box spans x from 0 to 8 and z from 0 to 1, with no height.
    // Every cell shares it, so no level of the chain can be rejected before the triangle is
    // reached.
    const GmBoxAligned bounds{{4.0f, 0.0f, 0.5f}, {4.0f, 0.0f, 0.5f}};
    for (u32 i = 0; i < innerCells; ++i) {
        cells.push_back(SMeshOctreeCell::Branch(bounds));
        // Counts the cell itself and everything below it. With three inner cells the counts are 4,
        // 3 and 2, the last covering itself and the triangle cell.
        cells.back().SetSubtreeEntryCount(innerCells - i + 1);
    }
    cells.push_back(SMeshOctreeCell::Triangle(bounds, 0));
    GmSurfMesh mesh;
    EXPECT_TRUE(mesh.SetGeometry(std::move(vertices), std::move(triangles), std::move(cells)));
    return mesh;
}

TEST_F(PacketOnGrid, HierarchiesDeeperThanTheMaskSlotsAreDeclined)
{
    // Neighbouring depths, so the change from handled to declined is tested at the exact step
    // where PacketTraversalCapacity is passed.
    for (const u32 depth : {24u, 25u}) {
        SCOPED_TRACE(depth);
        const GmSurfMesh chain = ChainMesh(depth);
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        ASSERT_TRUE(sidecar.TryBuild(chain));
        // Confirms that the chain really produces the intended depth, without which the comparison
        // with the capacity would say nothing.
        ASSERT_EQ(sidecar.MaximumTraversalDepth(), depth);
        LaneSet set = set_;
        set.Bind();
        const LocatedGmSurf mesh = Located(chain, identity_);
        u32 hitMask = 0xabcu;
        const bool handled = GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
            set.lanes.data(), kWidth, 0xffu, mesh, identity_, sidecar, &hitMask);
        EXPECT_EQ(handled, depth <= PacketTraversalCapacity);
        // Worked out lane by lane instead of assumed to be 0xff, because the triangle narrows
        // along x. Its long edge runs from z = 1 at x = 0 to z = 0 at x = 8, so at z = 0.5 only
        // centres up to x = 4 lie over it.
        u32 expectedHits = 0;
        for (u32 lane = 0; lane < kWidth; ++lane) {
            CollisionList alone;
            // The one-ellipsoid query is asked at both depths. It still has to find hits where the
            // packet declines, so the zero hit mask there reports a refusal and not a miss.
            if (RunInlineEllipsoidMeshQuery(set.located[lane], mesh, &identity_, &sidecar, alone) != 0) {
                expectedHits |= 1u << lane;
            }
            if (handled) {
                ExpectSameContacts(set.buffers[lane], alone);
            } else {
                EXPECT_EQ(set.buffers[lane].GetCurrentCount(), 0u);
            }
        }
        EXPECT_NE(expectedHits, 0u);
        EXPECT_EQ(hitMask, handled ? expectedHits : 0u);
    }
}

// A buffer that refuses to grow after a number of appends.
class FailingBuffer final : public CGmCollisionBuffer {
public:
    explicit FailingBuffer(u32 appendsBeforeFailure) : appendsLeft_(appendsBeforeFailure) {}
    GmCollision& GetCollision(u32 index) override { return inner_.GetCollision(index); }
    GmCollision& AddCollision() override
    {
        // Throws before the inner list is touched, so a refused append leaves the count and the
        // stored records unchanged.
        if (appendsLeft_ == 0) {
            throw std::bad_alloc();
        }
        --appendsLeft_;
        return inner_.AddCollision();
    }
    u32 GetCurrentCount() const override { return inner_.GetCurrentCount(); }
    void RemoveCollisionsFrom(u32 first) override { inner_.RemoveCollisionsFrom(first); }

private:
    u32 appendsLeft_;
    CollisionList inner_;
};

// The run's earlier records, in every lane, leave with the failed append,
// and what the buffers held before stays.
TEST_F(PacketOnGrid, ABufferThatCannotGrowLeavesNoRecordOfTheRun)
{
    CollisionList first;
    // Establishes that an ellipsoid on this grid does produce a collision, so the run below has
    // records to write.
    ASSERT_EQ(RunInlineEllipsoidMeshQuery(set_.located[0], mesh_, &identity_, &sidecar_, first), 1);
    // The single append allowed is used up by the record added next. The run's first append in
    // lane 5 therefore throws.
    FailingBuffer failing(1);
    GmCollision& earlier = failing.AddCollision();
    earlier.contactPoint = {7.0f, 7.0f, 7.0f};
    LaneSet set = set_;
    set.Bind();
    for (u32 lane = 0; lane < kWidth; ++lane) {
        // Every list starts with one record, which separates removing only the run's records from
        // emptying the buffers.
        set.buffers[lane].AddCollision();
    }
    set.lanes[5].collisionBuffer = &failing;
    u32 hitMask = 0xabcu;
    // The exception does not reach the caller; it comes back as a declined run with a zero hit
    // mask.
    EXPECT_FALSE(GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        set.lanes.data(), kWidth, 0xffu, mesh_, identity_, sidecar_, &hitMask));
    EXPECT_EQ(hitMask, 0u);
    ASSERT_EQ(failing.GetCurrentCount(), 1u);
    EXPECT_EQ(failing.GetCollision(0).contactPoint.x, 7.0f);
    for (u32 lane = 0; lane < kWidth; ++lane) {
        // Lane 5 wrote to the failing buffer, whose count and contents were checked just above.
        if (lane != 5) {
            EXPECT_EQ(set.buffers[lane].GetCurrentCount(), 1u) << lane;
        }
    }
}

// ---- the group skip's tests ----

vantorel::simulation::OptimizedCpuStaticBoundsPacket8 BoxesAt(float centerX, float halfX)
{
    vantorel::simulation::OptimizedCpuStaticBoundsPacket8 boxes;
    for (u32 lane = 0; lane < kWidth; ++lane) {
        boxes.SetLane(lane, {{centerX, 1.0f, 1.0f}, {halfX, 1.0f, 1.0f}});
    }
    return boxes;
}

TEST_F(EllipsoidMeshPacket, GroupQueryBoundsAcceptOnlyBoundedActiveValues)
{
    // Values are given as bit patterns so that signed zeros, NaN and the neighbours of each limit
    // are exact. As a centre, a zero of either sign is accepted, and otherwise the magnitude must
    // be at least 2^-60 and below 2^61. A half extent may be +0 but not -0 or negative.
    struct Case {
        const char* name;
        std::uint32_t bits;
        bool asCenter;
        bool accepted;
    };
    const Case cases[] = {
        {"2^-60", 0x21800000u, true, true},
        {"just below 2^-60", 0x217FFFFFu, true, false},
        {"just below 2^61", 0x5DFFFFFFu, true, true},
        {"2^61", 0x5E000000u, true, false},
        {"-0 centre", 0x80000000u, true, true},
        {"-0 half extent", 0x80000000u, false, false},
        {"+0 half extent", 0x00000000u, false, true},
        {"subnormal", 0x00000001u, true, false},
        {"infinity", 0x7F800000u, true, false},
        {"NaN", 0x7FC00000u, false, false},
        {"negative half extent", 0xBF800000u, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float value = std::bit_cast<float>(c.bits);
        auto boxes = BoxesAt(c.asCenter ? value : 1.0f, c.asCenter ? 1.0f : value);
        OptimizedCpuPacketGroupQueryBounds bounds{};
        // Mask 0x10 makes lane 4 the only active one, so the answer rests on a single box holding
        // the value.
        EXPECT_EQ(BuildOptimizedCpuPacketGroupQueryBounds(boxes, 0x10u, &bounds), c.accepted);
        // The same value in an inactive lane takes no part.
        boxes = BoxesAt(1.0f, 1.0f);
        (c.asCenter ? boxes.centerX : boxes.extentX)[3] = value;
        EXPECT_TRUE(BuildOptimizedCpuPacketGroupQueryBounds(boxes, 0xf7u, &bounds));
    }
    OptimizedCpuPacketGroupQueryBounds bounds{};
    // With no active box there is nothing to span, so an empty mask is refused even though the
    // boxes are valid.
    EXPECT_FALSE(BuildOptimizedCpuPacketGroupQueryBounds(BoxesAt(1.0f, 1.0f), 0u, &bounds));
}

TEST_F(EllipsoidMeshPacket, GroupQueryBoundsSpanTheActiveBoxesOnly)
{
    vantorel::simulation::OptimizedCpuStaticBoundsPacket8 boxes = BoxesAt(1.0f, 1.0f);
    boxes.SetLane(1, {{-3.0f, 2.0f, 5.0f}, {0.5f, 4.0f, 0.25f}});
    boxes.SetLane(6, {{9.0f, -2.0f, 0.5f}, {3.0f, 0.5f, 0.25f}});
    // Far larger than the rest and inactive under mask 0x43, which selects lanes 0, 1 and 6. If it
    // were included, every maximum would become 100.
    boxes.SetLane(7, {{100.0f, 100.0f, 100.0f}, {100.0f, 100.0f, 100.0f}});
    OptimizedCpuPacketGroupQueryBounds bounds{};
    ASSERT_TRUE(BuildOptimizedCpuPacketGroupQueryBounds(boxes, 0x43u, &bounds));
    const float minimum[4] = {-3.0f, -2.0f, 0.5f, 0.0f};
    const float maximum[4] = {9.0f, 2.0f, 5.0f, 0.0f};
    // Each axis takes its largest half extent separately: x from lane 6, y from lane 1 and z from
    // lane 0. The result need not match any single box.
    const float half[4] = {3.0f, 4.0f, 1.0f, 0.0f};
    // Compared as raw bytes, so the unused fourth element has to be exactly +0 as well.
    EXPECT_EQ(std::memcmp(bounds.minimumCenter, minimum, sizeof minimum), 0);
    EXPECT_EQ(std::memcmp(bounds.maximumCenter, maximum, sizeof maximum), 0);
    EXPECT_EQ(std::memcmp(bounds.maximumHalfExtents, half, sizeof half), 0);
}

// Boxes centred on x = 0 reaching 1.0 against a group whose members start
// at x = gap + 1.0 and reach 1.0: a gap equal to the reach stays.
TEST_F(EllipsoidMeshPacket, AGroupIsSkippedOnlyWhenStrictlyBeyondEveryBox)
{
    OptimizedCpuPacketGroupQueryBounds queries{};
    ASSERT_TRUE(BuildOptimizedCpuPacketGroupQueryBounds(BoxesAt(0.0f, 1.0f), 0xffu, &queries));
    // Both signs are tried because the group may lie on either side. At 2.0 the centre distance
    // equals the summed reaches, 1.0 + 1.0, and the group stays; at 2.5 it exceeds them and the
    // group is skipped.
    for (const float start : {2.0f, 2.5f, -2.0f, -2.5f}) {
        SCOPED_TRACE(start);
        OptimizedCpuStaticMeshPacketGroup group;
        // Equal minimum and maximum centres describe a group whose members share one centre. In y
        // and z it coincides with the boxes, so only x can separate them.
        group.minimumCenter = {start, 1.0f, 1.0f, 0.0f};
        group.maximumCenter = {start, 1.0f, 1.0f, 0.0f};
        group.maximumHalfExtents = {1.0f, 1.0f, 1.0f};
        EXPECT_EQ(OptimizedCpuPacketGroupRejectsAll(queries, group), std::fabs(start) > 2.0f);
    }
}

}  // namespace optimized_cpu_ellipsoid_mesh_packet_decline_test
