/*
 * Puts a cache of static surface data through rebuild, certification, queries, clears and a move,
 * and checks what survives each step. A rebuild derives per-record data for a zone's groups:
 * inverses, triangle sidecars for plain meshes, and packets. Certification then compares that data
 * with the live scene and may attach a packet plan for one moving tree. Because of this order,
 * many tests change the scene after a rebuild and see whether the next certification notices. The
 * fixture holds the deterministic scope, the scene and the cache, and zones and trees are told
 * apart by identity, not by content.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/StaticSceneFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace optimized_cpu_static_surface_transform_cache_test {

using Cache = OptimizedCpuStaticSurfaceTransformCache;
using optimized_cpu_test::DerivedMesh;
using optimized_cpu_test::GridMeshSolid;
using optimized_cpu_test::MeshOf;
using optimized_cpu_test::StaticScene;
using optimized_cpu_test::UnitBoxSolid;
using physics_support::Translation;

// Two ellipsoid leaves under a root without a surface: the shape for which the tests expect a
// packet plan. The optional sphere goes in last, so it is child 2, the index by which the sphere
// wheel test switches its collision off and on.
std::unique_ptr<CPlugTree> EllipsoidPair(bool withSphere = false)
{
    std::vector<std::unique_ptr<CPlugTree>> leaves;
    for (int i = 0; i < 2; ++i) {
        leaves.push_back(physicstest::CollisionNode(physicstest::Owned(physics_support::Ellipsoid({0.5f, 0.4f, 0.3f}))));
    }
    if (withSphere) {
        leaves.push_back(physicstest::CollisionNode(physicstest::Owned(physics_support::Sphere(0.5f))));
    }
    return physicstest::CollisionNode(nullptr, nullptr, std::move(leaves));
}

// Members are constructed in declaration order and destroyed in reverse, so the deterministic
// scope is entered before the scene and cache exist and is left after both are gone. A test that
// needs a rebuild outside the scope has to end it by hand.
class SurfaceTransformCache : public ::testing::Test {
protected:
    // Looks the group up on each call, so it follows a rebuild. It needs a successful TryRebuild
    // first and records unchanged since, as the lookup gives null otherwise and the result is
    // dereferenced.
    const OptimizedCpuStaticSurfaceTransformGroup& StaticGroup() const
    {
        const OptimizedCpuStaticSurfaceTransformGroup* group = cache.GroupFor(scene.StaticGroup());
        EXPECT_NE(group, nullptr);
        return *group;
    }

    dodo::simulation::DeterministicExecutionScope scope;
    StaticScene scene;
    Cache cache;
};

TEST_F(SurfaceTransformCache, AZoneWithoutStaticRecordsRebuildsAndCertifies)
{
    EXPECT_FALSE(cache.IsFor(scene.Zone()));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    EXPECT_TRUE(cache.IsFor(scene.Zone()));
    // A rebuild ties the cache to the zone but does not certify it; that takes a separate call.
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone()));
    // A group with no records still gets an entry, so a null lookup means the cache does not fit
    // the zone, not that the group is empty.
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        const OptimizedCpuStaticSurfaceTransformGroup* group = cache.GroupFor(*scene.Zone().GroupAtOrNull(g));
        ASSERT_NE(group, nullptr) << g;
        EXPECT_EQ(group->RecordCount(), 0u);
    }
    EXPECT_TRUE(cache.CertifyForAdvance(scene.Zone()));
    EXPECT_TRUE(cache.IsCertifiedFor(scene.Zone()));

    // This scene is as empty as the first, so only the identity of its zone can make the
    // certification fail.
    StaticScene other;
    EXPECT_FALSE(cache.CertifyForAdvance(other.Zone()));
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone())) << "a failed certification drops the earlier one";
}

TEST_F(SurfaceTransformCache, RecordsOfOneMeshShareASidecarAndGetTheirOwnPackets)
{
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    const CMwNodRef<CPlugSolid> box = UnitBoxSolid();
    // The box sits between the two placements of the mesh, so sharing the sidecar cannot depend on
    // the mesh's records being neighbours.
    scene.Add(mesh.Get(), Translation(0.0f, 0.0f, 0.0f));
    scene.Add(box.Get(), Translation(10.0f, 0.0f, 0.0f));
    scene.Add(mesh.Get(), Translation(20.0f, 1.0f, 0.0f));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    const OptimizedCpuStaticSurfaceTransformGroup& group = StaticGroup();
    ASSERT_EQ(group.RecordCount(), scene.Records().size());
    // The group points at the scene's own record array, so one index serves both the live records
    // and the data derived from them.
    EXPECT_EQ(group.RecordData(), scene.Records().data());

    std::vector<u32> meshRecords;
    for (const u32 r : scene.SurfaceRecordIndices()) {
        GmIso4 inverse;
        inverse.SetInverse(scene.Records()[r].SurfaceData().location);
        // Comparing bytes demands the exact result of SetInverse; a float comparison would let 0.0
        // and -0.0 pass as equal.
        EXPECT_EQ(std::memcmp(&group.InverseAt(r), &inverse, sizeof inverse), 0) << r;
        if (group.TriangleSidecarAt(r) != nullptr) {
            meshRecords.push_back(r);
        } else {
            EXPECT_EQ(group.CertifiedMeshPacketAt(r), nullptr) << "the box has no packet";
        }
    }
    ASSERT_EQ(meshRecords.size(), 2u);
    EXPECT_EQ(group.TriangleSidecarAt(meshRecords[0]), group.TriangleSidecarAt(meshRecords[1]));
    const OptimizedCpuCertifiedStaticMeshPacket* first = group.CertifiedMeshPacketAt(meshRecords[0]);
    const OptimizedCpuCertifiedStaticMeshPacket* second = group.CertifiedMeshPacketAt(meshRecords[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The geometry is shared but the placement is not: both packets name one mesh and one sidecar,
    // while their meshIso must differ for the placements at x 0 and x 20.
    EXPECT_EQ(first->sourceMesh, second->sourceMesh);
    EXPECT_EQ(first->triangles, group.TriangleSidecarAt(meshRecords[0]));
    EXPECT_NE(first->meshIso.translation.x, second->meshIso.translation.x);
    EXPECT_TRUE(first->triangles->IsFor(*first->sourceMesh));
    // Goes over the whole record range, since the loop above visited surface records only. A
    // record without a surface must have no sidecar.
    for (u32 r = 0; r < group.RecordCount(); ++r) {
        EXPECT_FALSE(!scene.Records()[r].ContainsSurface() && group.TriangleSidecarAt(r) != nullptr) << r;
    }
}

TEST_F(SurfaceTransformCache, SidecarsNeedADeterministicScopeAndDerivedMeshesGetNone)
{
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    const CMwNodRef<CPlugSolid> derived =
        physicstest::SurfaceSolid(std::make_unique<DerivedMesh>(physics_support::FlatGrid(2, 2, 1.0f)));
    scene.Add(mesh.Get(), Translation(0.0f, 0.0f, 0.0f));
    scene.Add(derived.Get(), Translation(10.0f, 0.0f, 0.0f));
    // Ends the fixture's scope before the first rebuild, so even the plain mesh, which would
    // otherwise get a sidecar, goes without.
    scope.Restore();
    ASSERT_TRUE(cache.TryRebuild(scene.Zone())) << "a declining sidecar does not fail the rebuild";
    for (const u32 r : scene.SurfaceRecordIndices()) {
        EXPECT_EQ(StaticGroup().TriangleSidecarAt(r), nullptr) << r;
        EXPECT_EQ(StaticGroup().CertifiedMeshPacketAt(r), nullptr) << r;
    }
    EXPECT_TRUE(StaticGroup().HasSurfaceBvh()) << "every surface record still has a hierarchy entry";

    // A new scope lets the same scene be rebuilt with sidecars. Of its two surface records only
    // the plain mesh qualifies, so the count below goes from 0 to 1.
    dodo::simulation::DeterministicExecutionScope again;
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    u32 withSidecar = 0;
    for (const u32 r : scene.SurfaceRecordIndices()) {
        withSidecar += StaticGroup().TriangleSidecarAt(r) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(withSidecar, 1u) << "the derived mesh gets an inverse but no sidecar";
}

TEST_F(SurfaceTransformCache, ANonFiniteInverseKeepsTheSidecarButLosesThePacket)
{
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    scene.Add(mesh.Get(), Translation(0.0f, 0.0f, 0.0f));
    const u32 r = scene.SurfaceRecordIndices().front();
    // Written before the rebuild, so the inverse is derived from the infinite placement. The
    // sidecar describes the mesh's triangles and does not depend on where the mesh stands; the
    // packet includes the placement and is withheld.
    scene.MutableSurface(r).location.translation.x = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    EXPECT_NE(StaticGroup().TriangleSidecarAt(r), nullptr);
    EXPECT_EQ(StaticGroup().CertifiedMeshPacketAt(r), nullptr);
}

TEST_F(SurfaceTransformCache, APlacementChangedByOneBitFailsTheFullCertificationOnly)
{
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    scene.Add(mesh.Get(), Translation(3.0f, 0.0f, 0.0f));
    const std::unique_ptr<CPlugTree> moving = EllipsoidPair();
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), moving.get()));
    ASSERT_NE(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);

    float& x = scene.MutableSurface(scene.SurfaceRecordIndices().front()).location.translation.x;
    // Flipping the lowest bit turns 3.0f (0x40400000) into its next neighbour 0x40400001, about
    // 3.0000002. A comparison with any usual tolerance would miss it, so this demands a bitwise
    // check.
    x = std::bit_cast<float>(std::bit_cast<u32>(x) ^ 1u);
    EXPECT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), moving.get())) << "a certified pair is not re-checked";
    // The full certification compares the placements again. Its failure also withdraws the
    // certification and the plan that the runtime call had just left standing.
    EXPECT_FALSE(cache.CertifyForAdvance(scene.Zone(), moving.get()));
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone()));
    EXPECT_EQ(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);
}

// Records that share a mesh are each checked on their own, and a record of
// another mesh between them is checked against its own mesh.
TEST_F(SurfaceTransformCache, EveryRecordOfASharedMeshIsCheckedOnItsOwn)
{
    // The surface field is a position in SurfaceRecordIndices, not a record index. The scene below
    // has the shared mesh at positions 0, 2 and 3 and the other mesh at 1.
    struct Case {
        const char* name;
        u32 surface;
        bool changeMesh;
    };
    const Case cases[] = {
        {"the last placement of the shared mesh", 3, false},
        {"the placement between two of the shared mesh", 2, false},
        {"the other mesh, between the shared mesh's records", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene and cache, so a change made for one case cannot be what
        // fails the next.
        StaticScene fresh;
        const CMwNodRef<CPlugSolid> freshShared = GridMeshSolid();
        const CMwNodRef<CPlugSolid> freshOther = GridMeshSolid();
        fresh.Add(freshShared.Get(), Translation(0.0f, 0.0f, 0.0f));
        fresh.Add(freshOther.Get(), Translation(5.0f, 0.0f, 0.0f));
        fresh.Add(freshShared.Get(), Translation(10.0f, 0.0f, 0.0f));
        fresh.Add(freshShared.Get(), Translation(15.0f, 0.0f, 0.0f));
        ASSERT_EQ(fresh.SurfaceRecordIndices().size(), 4u);
        Cache certified;
        ASSERT_TRUE(certified.TryRebuild(fresh.Zone()));
        // Certifying the unchanged scene first shows that the failure below comes from the one
        // change made in between.
        ASSERT_TRUE(certified.CertifyForAdvance(fresh.Zone()));
        const u32 record = fresh.SurfaceRecordIndices()[c.surface];
        if (c.changeMesh) {
            // Empties the mesh while the record goes on pointing at it, so comparing mesh pointers
            // would find nothing; the geometry itself has to be checked.
            MeshOf(fresh.Records()[record]).ClearGeometry();
        } else {
            float& x = fresh.MutableSurface(record).location.translation.x;
            x = std::bit_cast<float>(std::bit_cast<u32>(x) ^ 1u);
        }
        EXPECT_FALSE(certified.CertifyForAdvance(fresh.Zone()));
    }
}

TEST_F(SurfaceTransformCache, EverySurfaceRecordMustKeepSurfaceCollision)
{
    const CMwNodRef<CPlugSolid> box = UnitBoxSolid();
    scene.Add(box.Get(), Translation(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone()));
    // The flag is read from the live tree at certification, so switching it back on is enough to
    // certify again, with no rebuild.
    scene.MutableSurface(scene.SurfaceRecordIndices().front()).tree->SetCollisionEnabled(false);
    EXPECT_FALSE(cache.CertifyForAdvance(scene.Zone())) << "also for a record without a sidecar";
    scene.MutableSurface(scene.SurfaceRecordIndices().front()).tree->SetCollisionEnabled(true);
    EXPECT_TRUE(cache.CertifyForAdvance(scene.Zone()));
}

TEST_F(SurfaceTransformCache, AMovingTreeWithoutAPlanStillCertifies)
{
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    const std::unique_ptr<CPlugTree> single =
        physicstest::CollisionNode(physicstest::Owned(physics_support::Ellipsoid({0.5f, 0.5f, 0.5f})));
    // A lone ellipsoid gives no packet plan, but a missing plan is not a failure: the static data
    // is certified all the same.
    EXPECT_TRUE(cache.CertifyForAdvance(scene.Zone(), single.get()));
    EXPECT_EQ(cache.MovingEllipsoidPacketPlanFor(single.get()), nullptr);

    const std::unique_ptr<CPlugTree> pair = EllipsoidPair();
    // The zone is already certified, but for another tree. The runtime call may skip its checks
    // only when zone and tree both match, so here it has to look at the new tree and make its
    // plan.
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), pair.get())) << "another tree certifies anew";
    EXPECT_NE(cache.MovingEllipsoidPacketPlanFor(pair.get()), nullptr);
    EXPECT_EQ(cache.MovingEllipsoidPacketPlanFor(single.get()), nullptr);
}

// The ruling-out stands for the certified tree as it was; a full
// certification looks at the tree again.
TEST_F(SurfaceTransformCache, AMovingTreeWithSphereWheelsIsRuledOutUntilRecertified)
{
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    const std::unique_ptr<CPlugTree> moving = EllipsoidPair(true);
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), moving.get()));
    EXPECT_EQ(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);
    EXPECT_TRUE(cache.MovingTreeRulesOutEllipsoidPacket(moving.get()));

    // With the sphere's collision off, only the two ellipsoids count and the tree qualifies for a
    // plan. The full certification is needed to see this, because the runtime call would accept
    // the already certified pair as it was.
    moving->GetChild(2)->SetCollisionEnabled(false);
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone(), moving.get()));
    EXPECT_FALSE(cache.MovingTreeRulesOutEllipsoidPacket(moving.get()));
    EXPECT_NE(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);

    // Brings the ruling-out back, so that the last part can show it ending because another tree is
    // certified and not because this one changed.
    moving->GetChild(2)->SetCollisionEnabled(true);
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone(), moving.get()));
    ASSERT_TRUE(cache.MovingTreeRulesOutEllipsoidPacket(moving.get()));
    const std::unique_ptr<CPlugTree> pair = EllipsoidPair();
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), pair.get()));
    EXPECT_FALSE(cache.MovingTreeRulesOutEllipsoidPacket(moving.get())) << "another tree certified";
    cache.ClearTemporalCandidates();
    EXPECT_FALSE(cache.MovingTreeRulesOutEllipsoidPacket(pair.get()));
}

TEST_F(SurfaceTransformCache, ARebuildNeverLeavesTheCacheCertified)
{
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone()));
    // Same zone and unchanged records, yet the earlier certification must not carry over to the
    // data just rebuilt.
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone()));
    // Clearing also ends the tie to the zone, so certification fails until there is another
    // rebuild.
    cache.Clear();
    EXPECT_FALSE(cache.IsFor(scene.Zone()));
    EXPECT_EQ(cache.GroupFor(scene.StaticGroup()), nullptr);
    EXPECT_FALSE(cache.CertifyForAdvance(scene.Zone()));
}

TEST_F(SurfaceTransformCache, GroupLookupEndsWhenTheLiveRecordStorageChanges)
{
    const CMwNodRef<CPlugSolid> box = UnitBoxSolid();
    scene.Add(box.Get(), Translation(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone()));
    ASSERT_NE(cache.GroupFor(scene.StaticGroup()), nullptr);
    // The live records now differ from those the group was built for. The lookup answers null
    // instead of handing out data whose indices may no longer match.
    scene.Add(box.Get(), Translation(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(cache.GroupFor(scene.StaticGroup()), nullptr);
    EXPECT_FALSE(cache.CertifyForAdvance(scene.Zone()));
}

TEST_F(SurfaceTransformCache, RuntimeRestoresKeepOnlyTheSameCertification)
{
    const CMwNodRef<CPlugSolid> box = UnitBoxSolid();
    // A box at the margin stays inside the list remembered at the origin, but
    // a fresh list made there reaches the unit box past it.
    constexpr float Margin = OptimizedCpuStaticSurfaceTransformGroup::TemporalValidityMargin;
    scene.Add(box.Get(), Translation(0.0f, 0.0f, 0.0f));
    // This box begins at 2 * Margin + 1. The list made at the origin covers x up to Margin + 1 and
    // misses it; a list made for the box at Margin covers up to 2 * Margin + 1 and just touches
    // it. A span of 1 therefore means remembered, and 2 means refilled.
    scene.Add(box.Get(), Translation(2.0f * Margin + 2.0f, 0.0f, 0.0f));
    const std::unique_ptr<CPlugTree> moving = EllipsoidPair();
    // Built exactly like the first tree, so only its address can tell the cache that it is another
    // one.
    const std::unique_ptr<CPlugTree> other = EllipsoidPair();
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), moving.get()));
    const OptimizedCpuStaticSurfaceTransformGroup& group = StaticGroup();
    const GmBoxAligned atOrigin{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    const GmBoxAligned atMargin{{Margin, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    OptimizedCpuStaticSurfaceTransformGroup::TemporalCandidateSpan span;
    ASSERT_TRUE(group.TemporalCandidateSpanFor(moving.get(), 0, atOrigin, &span));
    ASSERT_EQ(span.size, 1u);
    ASSERT_TRUE(group.TemporalCandidateSpanFor(moving.get(), 0, atMargin, &span));
    ASSERT_EQ(span.size, 1u) << "remembered";

    // For the certified zone and tree only the remembered candidates go; certification and plan
    // stay, and the group reference taken above remains usable.
    cache.ClearRuntimeTemporalCandidates(scene.Zone(), moving.get());
    EXPECT_TRUE(cache.IsCertifiedFor(scene.Zone()));
    EXPECT_NE(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);
    ASSERT_TRUE(group.TemporalCandidateSpanFor(moving.get(), 0, atMargin, &span));
    EXPECT_EQ(span.size, 2u) << "cleared, so refilled";

    // A different tree costs the certification and the plan as well, but the cache still belongs
    // to the zone, so certifying again needs no rebuild.
    cache.ClearRuntimeTemporalCandidates(scene.Zone(), other.get());
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone()));
    EXPECT_EQ(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);
    EXPECT_TRUE(cache.IsFor(scene.Zone()));
}

// Reuse with certification checks the scene itself, whatever was certified
// before, and leaves the cache as a reuse followed by a full certification.
TEST_F(SurfaceTransformCache, ReuseWithCertificationChecksTheSceneOnce)
{
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    scene.Add(mesh.Get(), Translation(3.0f, 0.0f, 0.0f));
    const std::unique_ptr<CPlugTree> moving = EllipsoidPair();
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), moving.get()));
    const GmBoxAligned box{{3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    OptimizedCpuStaticSurfaceTransformGroup::TemporalCandidateSpan span;
    ASSERT_TRUE(StaticGroup().TemporalCandidateSpanFor(moving.get(), 0, box, &span));
    ASSERT_EQ(span.size, 1u);
    // The span points into the entry's own list, so this marks the remembered entry itself. The
    // mark shows later whether the same entry was handed out again or refilled.
    span.triangleSpans[0].kept = true;

    ASSERT_TRUE(cache.TryReuseAndCertifyFor(scene.Zone(), moving.get()));
    EXPECT_TRUE(cache.IsCertifiedFor(scene.Zone()));
    EXPECT_NE(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);
    // Same tree, ordinal and box as before, so a surviving entry would be returned with its mark
    // still set.
    ASSERT_TRUE(StaticGroup().TemporalCandidateSpanFor(moving.get(), 0, box, &span));
    EXPECT_FALSE(span.triangleSpans[0].kept) << "the earlier run's candidates are forgotten";

    StaticScene other;
    // A failed reuse leaves the cache certified for neither zone, not even the one it was
    // certified for before the call.
    EXPECT_FALSE(cache.TryReuseAndCertifyFor(other.Zone(), moving.get()));
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone()));
    EXPECT_FALSE(cache.IsCertifiedFor(other.Zone()));

    // Certifies again before the bit is flipped, so the refusal below cannot be put down to the
    // certification lost just above. A runtime certification would still accept the flipped bit;
    // the reuse must not.
    ASSERT_TRUE(cache.CertifyForRuntimeAdvance(scene.Zone(), moving.get()));
    float& x = scene.MutableSurface(scene.SurfaceRecordIndices().front()).location.translation.x;
    x = std::bit_cast<float>(std::bit_cast<u32>(x) ^ 1u);
    EXPECT_FALSE(cache.TryReuseAndCertifyFor(scene.Zone(), moving.get())) << "a certified cache is checked again";
    EXPECT_FALSE(cache.IsCertifiedFor(scene.Zone()));
    EXPECT_EQ(cache.MovingEllipsoidPacketPlanFor(moving.get()), nullptr);
}

TEST_F(SurfaceTransformCache, AMovedCacheKeepsItsDataAndCertification)
{
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    scene.Add(mesh.Get(), Translation(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone()));
    const u32 r = scene.SurfaceRecordIndices().front();
    // Taken before the move, because StaticGroup() reads the fixture's cache, which is moved from
    // afterwards.
    const OptimizedCpuStaticMeshTriangleSidecar* sidecar = StaticGroup().TriangleSidecarAt(r);
    Cache moved(std::move(cache));
    EXPECT_TRUE(moved.IsCertifiedFor(scene.Zone()));
    ASSERT_NE(moved.GroupFor(scene.StaticGroup()), nullptr);
    // The sidecar keeps its address through the move, so pointers to it, such as those held in
    // packets, still lead to the same object.
    EXPECT_EQ(moved.GroupFor(scene.StaticGroup())->TriangleSidecarAt(r), sidecar);
    // A full certification compares the moved data with the scene again, which shows that the data
    // came along and not just the certified state.
    EXPECT_TRUE(moved.CertifyForAdvance(scene.Zone()));
}

}  // namespace optimized_cpu_static_surface_transform_cache_test
