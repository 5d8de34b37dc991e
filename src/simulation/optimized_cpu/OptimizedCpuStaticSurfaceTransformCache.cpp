/*
 * Keeps, for each collision group of a zone, the inverse transforms of its static surfaces, their
 * mesh sidecars, prepared mesh packets and a bounding hierarchy over the surface boxes. TryRebuild
 * derives all of it from the live records, and StillMatches later compares the live zone with what
 * was recorded. Certification then remembers the zone and moving tree that passed, so that
 * repeated advances can skip the comparison. The cache owns the sidecars and shares them among
 * records of the same mesh, while groups and packets hold plain pointers to them. A caller
 * rebuilds or reuses first, then certifies, and then looks up groups and the moving tree's plan.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"

#include "engine/physics/collision/CHmsCollisionGroup.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuBoundedBroadPhase.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace optimized_cpu_static_surface_transform_cache_detail {

using Record = CHmsCollisionManager::SColOctreeCell;

// The record's geometry when it is exactly a mesh (a derived type is not).
const GmSurfMesh* ExactMeshOf(const Record& record)
{
    if (!record.ContainsSurface() || record.SurfaceData().surface == nullptr) {
        return nullptr;
    }
    const GmSurf* geometry = record.SurfaceData().surface->Geometry();
    return GmSurf::IsExactly<GmSurfMesh>(geometry) ? static_cast<const GmSurfMesh*>(geometry) : nullptr;
}

bool IsFiniteIso(const GmIso4& iso)
{
    const float* values = &iso.rotation.basisX.x;
    return std::all_of(values, values + 12, [](float value) { return std::isfinite(value); });
}

// Compares encodings, not numbers: 0 and -0 differ, while a NaN matches itself when its bits
// agree. Thus any change to the stored transform counts as a change.
bool SameBytes(const GmIso4& a, const GmIso4& b)
{
    return std::memcmp(&a, &b, sizeof(GmIso4)) == 0;
}

// Compares where the arrays are and how long they are, not what they hold.
bool SameHierarchy(const OptimizedCpuStaticMeshTriangleHierarchyView& a,
                   const OptimizedCpuStaticMeshTriangleHierarchyView& b)
{
    return a.cells == b.cells && a.depths == b.depths && a.packetCells == b.packetCells
        && a.packetGroups == b.packetGroups && a.count == b.count && a.packetGroupCount == b.packetGroupCount
        && a.maximumTraversalDepth == b.maximumTraversalDepth;
}

}  // namespace optimized_cpu_static_surface_transform_cache_detail

// Rules out padding, which SameBytes would compare along with the values and which would upset the
// run of twelve floats that IsFiniteIso reads.
static_assert(sizeof(GmIso4) == 12 * sizeof(float));

OptimizedCpuStaticSurfaceTransformCache::OptimizedCpuStaticSurfaceTransformCache() = default;

OptimizedCpuStaticSurfaceTransformCache::~OptimizedCpuStaticSurfaceTransformCache()
{
    ClearTemporalCandidates();
}

OptimizedCpuStaticSurfaceTransformCache::OptimizedCpuStaticSurfaceTransformCache(
    OptimizedCpuStaticSurfaceTransformCache&&) = default;
OptimizedCpuStaticSurfaceTransformCache& OptimizedCpuStaticSurfaceTransformCache::operator=(
    OptimizedCpuStaticSurfaceTransformCache&&) noexcept = default;

// Fills a separate cache and moves it over this one once it is complete. When that fails, memory
// exhaustion included, this cache is emptied and does not keep serving its old zone. Being
// noexcept, the method would end the program on any exception other than bad_alloc.
bool OptimizedCpuStaticSurfaceTransformCache::TryRebuild(const CHmsCollisionManager::SZone& zone) noexcept
{
    try {
        OptimizedCpuStaticSurfaceTransformCache fresh;
        if (fresh.RebuildInto(zone)) {
            *this = std::move(fresh);
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    Clear();
    return false;
}

// Drops the certification, the temporal candidates and the remembered moving trees before looking
// at the zone, so they are gone even when the answer is false. The static data stays as it was
// whatever the answer.
bool OptimizedCpuStaticSurfaceTransformCache::TryReuseFor(const CHmsCollisionManager::SZone& zone) noexcept
{
    ClearTemporalCandidates();
    for (OptimizedCpuStaticSurfaceTransformGroup& group : groups_) {
        group.ForgetMovingTrees();
    }
    return StillMatches(zone);
}

bool OptimizedCpuStaticSurfaceTransformCache::TryReuseAndCertifyFor(const CHmsCollisionManager::SZone& zone,
                                                                    const CPlugTree* movingTree) noexcept
{
    if (!TryReuseFor(zone)) {
        return false;
    }
    // TryReuseFor has dropped the old certification and has just compared the zone, so the new one
    // can be set without a second comparison.
    CertifyMatched(zone, movingTree);
    return true;
}

bool OptimizedCpuStaticSurfaceTransformCache::StillMatches(const CHmsCollisionManager::SZone& zone) const noexcept
{
    // Identity is by address: another zone object does not match even if its contents are equal.
    if (sourceZone_ != &zone) {
        return false;
    }
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        if (!GroupStillMatches(g, zone)) {
            return false;
        }
    }
    return true;
}

bool OptimizedCpuStaticSurfaceTransformCache::RebuildInto(const CHmsCollisionManager::SZone& zone)
{
    sourceZone_ = &zone;
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        const CHmsCollisionManager::SGroup* group = zone.GroupAtOrNull(g);
        // An absent group is no error; its slot stays as the fresh cache made it.
        if (group != nullptr && !RebuildGroup(g, *group)) {
            return false;
        }
    }
    return true;
}

// Sizes each per-record array to the full record count, including records that hold no surface, so
// a single record number indexes the live list and all cached arrays alike.
bool OptimizedCpuStaticSurfaceTransformCache::RebuildGroup(u32 groupIndex, const CHmsCollisionManager::SGroup& group)
{
    using namespace optimized_cpu_static_surface_transform_cache_detail;
    OptimizedCpuStaticSurfaceTransformGroup& cached = groups_[groupIndex];
    cached.sourceGroup_ = &group;
    const std::vector<Record>& records = group.StaticTrees().Entries();
    cached.sourceRecords_ = records.data();
    cached.sourceRecordCount_ = records.size();

    // Every box counts here, with or without a surface, and a single unbounded one makes the flag
    // false. A group with no records gets true.
    cached.staticBroadPhaseArithmeticIsBounded_ =
        std::all_of(records.begin(), records.end(),
                    [](const Record& record) { return optimized_cpu_bounded_broad_phase::IsBoundedBox(record.Bounds()); });

    cached.inverses_.assign(records.size(), GmIso4{});
    cached.triangleSidecars_.assign(records.size(), nullptr);
    cached.certifiedMeshPackets_.assign(records.size(), OptimizedCpuCertifiedStaticMeshPacket{});
    std::vector<OptimizedCpuStaticBvh::Entry> entries;
    entries.reserve(records.size());

    for (std::size_t r = 0; r < records.size(); ++r) {
        const Record& record = records[r];
        if (!record.ContainsSurface()) {
            continue;
        }
        // The entry carries the record number and not its place among the surfaces. Of 5 records
        // with surfaces at 1 and 4, the hierarchy gets two entries, named 1 and 4, while inverses_
        // still has 5 elements.
        entries.push_back({static_cast<u32>(r), record.Bounds()});
        const GmIso4& location = record.SurfaceData().location;
        // Any surface gets its inverse, whether or not its geometry is a mesh with a sidecar. The
        // steps after this only add what a mesh allows.
        cached.inverses_[r].SetInverse(location);
        const GmSurfMesh* mesh = ExactMeshOf(record);
        if (mesh == nullptr) {
            continue;
        }
        const OptimizedCpuStaticMeshTriangleSidecar* sidecar = SidecarFor(*mesh);
        if (sidecar == nullptr) {
            continue;
        }
        cached.triangleSidecars_[r] = sidecar;
        OptimizedCpuStaticMeshTriangleHierarchyView view;
        // A non-finite inverse, or a mesh without cells, leaves the packet at its default while
        // the sidecar pointer above stays recorded. Having a sidecar therefore does not imply
        // having a packet.
        if (IsFiniteIso(cached.inverses_[r]) && sidecar->TriangleHierarchyView(&view)) {
            cached.certifiedMeshPackets_[r] = {mesh, location, cached.inverses_[r], sidecar, view};
        }
    }
    // A hierarchy that declines is only unavailable; the walk stands in.
    cached.surfaceBvh_.TryBuild(entries, records.size());
    return true;
}

// Gives all records of one mesh the same sidecar: for 40 records sharing an unchanged mesh, the
// first builds it and the other 39 find it. Both searches are linear in the meshes met so far.
// Null means that the mesh has to do without one.
const OptimizedCpuStaticMeshTriangleSidecar* OptimizedCpuStaticSurfaceTransformCache::SidecarFor(const GmSurfMesh& mesh)
{
    if (std::find(unavailableTriangleSidecarMeshes_.begin(), unavailableTriangleSidecarMeshes_.end(), &mesh)
        != unavailableTriangleSidecarMeshes_.end()) {
        return nullptr;
    }
    for (const std::unique_ptr<OptimizedCpuStaticMeshTriangleSidecar>& sidecar : triangleSidecars_) {
        if (sidecar->IsFor(mesh)) {
            return sidecar.get();
        }
    }
    // Each sidecar is held through its own pointer, so its address stays fixed while the list
    // grows and when the finished cache is moved. The bare pointers stored in groups and packets
    // depend on that.
    auto sidecar = std::make_unique<OptimizedCpuStaticMeshTriangleSidecar>();
    if (!sidecar->TryBuild(mesh)) {
        // Remembers the refusal, so further records with this mesh do not repeat the attempt.
        unavailableTriangleSidecarMeshes_.push_back(&mesh);
        return nullptr;
    }
    triangleSidecars_.push_back(std::move(sidecar));
    return triangleSidecars_.back().get();
}

void OptimizedCpuStaticSurfaceTransformCache::Clear() noexcept
{
    sourceZone_ = nullptr;
    certifiedZone_ = nullptr;
    certifiedMovingTree_ = nullptr;
    movingEllipsoidPacketPlan_.Clear();
    for (OptimizedCpuStaticSurfaceTransformGroup& group : groups_) {
        group.Reset();
    }
    // The groups hold plain pointers to these objects, so the sidecars are freed only after the
    // groups have been reset.
    triangleSidecars_.clear();
    unavailableTriangleSidecarMeshes_.clear();
}

void OptimizedCpuStaticSurfaceTransformCache::DropCertification() noexcept
{
    certifiedZone_ = nullptr;
    certifiedMovingTree_ = nullptr;
    // The plan belongs to the moving tree that was certified, so it goes together with the pair.
    movingEllipsoidPacketPlan_.Clear();
}

void OptimizedCpuStaticSurfaceTransformCache::ClearTemporalCandidates() noexcept
{
    DropCertification();
    for (const OptimizedCpuStaticSurfaceTransformGroup& group : groups_) {
        group.ClearTemporalCandidates();
    }
}

// Checks one group's live records against its cached arrays, cheapest tests first: the group's
// address, then the record list's address and all the lengths, then each record. Nothing is
// rebuilt or repaired here; the first difference ends the check with false.
bool OptimizedCpuStaticSurfaceTransformCache::GroupStillMatches(u32 groupIndex,
                                                                const CHmsCollisionManager::SZone& zone) const noexcept
{
    using namespace optimized_cpu_static_surface_transform_cache_detail;
    const OptimizedCpuStaticSurfaceTransformGroup& cached = groups_[groupIndex];
    const CHmsCollisionManager::SGroup* live = zone.GroupAtOrNull(groupIndex);
    // Also catches a group that has appeared or vanished since the rebuild, since one side is then
    // null.
    if (cached.sourceGroup_ != live) {
        return false;
    }
    if (live == nullptr) {
        return true;
    }
    const std::vector<Record>& records = live->StaticTrees().Entries();
    const std::size_t count = cached.sourceRecordCount_;
    // The length tests come before the loop because it indexes the cached arrays by record number
    // without further checks.
    if (records.data() != cached.sourceRecords_ || records.size() != count || cached.inverses_.size() != count
        || cached.triangleSidecars_.size() != count || cached.certifiedMeshPackets_.size() != count) {
        return false;
    }
    // Many records share a mesh and its sidecar, which nothing changes
    // during the check: the pair last found matching is not asked again.
    const OptimizedCpuStaticMeshTriangleSidecar* matchedSidecar = nullptr;
    const GmSurfMesh* matchedMesh = nullptr;
    OptimizedCpuStaticMeshTriangleHierarchyView matchedView;
    bool matchedViewKnown = false;
    for (std::size_t r = 0; r < count; ++r) {
        const Record& record = records[r];
        // The cached detection relies on this and does not test it per record.
        if (record.ContainsSurface()
            && (record.SurfaceData().tree == nullptr || !record.SurfaceData().tree->AllowsSurfaceCollision())) {
            return false;
        }
        const OptimizedCpuStaticMeshTriangleSidecar* sidecar = cached.triangleSidecars_[r];
        if (sidecar == nullptr) {
            continue;
        }
        const GmSurfMesh* mesh = ExactMeshOf(record);
        if (mesh == nullptr) {
            return false;
        }
        if (sidecar != matchedSidecar || mesh != matchedMesh) {
            if (!sidecar->IsFor(*mesh)) {
                return false;
            }
            matchedSidecar = sidecar;
            matchedMesh = mesh;
            // The remembered view belonged to the previous sidecar. It is fetched again only when
            // a record with an available packet needs it.
            matchedViewKnown = false;
        }
        const OptimizedCpuCertifiedStaticMeshPacket& packet = cached.certifiedMeshPackets_[r];
        if (!packet.IsAvailable()) {
            continue;
        }
        if (!matchedViewKnown) {
            if (!sidecar->TriangleHierarchyView(&matchedView)) {
                return false;
            }
            matchedViewKnown = true;
        }
        // The packet holds its own copy of the transform, so a surface moved in place is caught
        // here even though no address or count has changed.
        if (packet.sourceMesh != mesh || packet.triangles != sidecar
            || !SameBytes(packet.meshIso, record.SurfaceData().location)
            || !SameBytes(packet.meshInverse, cached.inverses_[r]) || !SameHierarchy(matchedView, packet.hierarchy)) {
            return false;
        }
    }
    return true;
}

bool OptimizedCpuStaticSurfaceTransformCache::CertifyForAdvance(const CHmsCollisionManager::SZone& zone,
                                                                const CPlugTree* movingTree) noexcept
{
    // Dropped ahead of the comparison, so a failed check cannot leave an earlier certification
    // standing.
    DropCertification();
    if (!StillMatches(zone)) {
        return false;
    }
    CertifyMatched(zone, movingTree);
    return true;
}

// Makes no comparison of its own: StillMatches must just have returned true for this zone. A null
// moving tree is allowed, and the zone is then certified without building a plan.
void OptimizedCpuStaticSurfaceTransformCache::CertifyMatched(const CHmsCollisionManager::SZone& zone,
                                                             const CPlugTree* movingTree) noexcept
{
    if (movingTree != nullptr) {
        // A tree without a plan is walked by the detection itself.
        movingEllipsoidPacketPlan_.TryBuild(*movingTree);
    }
    certifiedZone_ = &zone;
    certifiedMovingTree_ = movingTree;
}

bool OptimizedCpuStaticSurfaceTransformCache::CertifyForRuntimeAdvance(const CHmsCollisionManager::SZone& zone,
                                                                       const CPlugTree* movingTree) noexcept
{
    // The short way compares two addresses and skips the walk over all records. A change inside
    // the zone since certification is not noticed here; CertifyForAdvance and the reuse methods
    // are the ones that compare the records again.
    if (certifiedZone_ == &zone && certifiedMovingTree_ == movingTree) {
        return true;
    }
    return CertifyForAdvance(zone, movingTree);
}

void OptimizedCpuStaticSurfaceTransformCache::ClearRuntimeTemporalCandidates(const CHmsCollisionManager::SZone& zone,
                                                                             const CPlugTree* movingTree) noexcept
{
    // For the certified pair only the groups' candidates are cleared below, which keeps the
    // certification and the plan, so the next CertifyForRuntimeAdvance can take its short way. For
    // any other pair the certification goes as well.
    if (certifiedZone_ != &zone || certifiedMovingTree_ != movingTree) {
        ClearTemporalCandidates();
        return;
    }
    for (const OptimizedCpuStaticSurfaceTransformGroup& group : groups_) {
        group.ClearTemporalCandidates();
    }
}

// Finds the cached group by the address of its source, then confirms that the record list has
// neither moved nor changed length. It does not look into the records, which is the work of
// StillMatches. Null means that the cache has nothing usable for this group.
const OptimizedCpuStaticSurfaceTransformGroup* OptimizedCpuStaticSurfaceTransformCache::GroupFor(
    const CHmsCollisionManager::SGroup& group) const noexcept
{
    for (const OptimizedCpuStaticSurfaceTransformGroup& cached : groups_) {
        if (cached.sourceGroup_ != &group) {
            continue;
        }
        const auto& records = group.StaticTrees().Entries();
        const std::size_t count = cached.sourceRecordCount_;
        if (records.data() != cached.sourceRecords_ || records.size() != count || cached.inverses_.size() != count
            || cached.triangleSidecars_.size() != count) {
            return nullptr;
        }
        return &cached;
    }
    return nullptr;
}

const OptimizedCpuMovingEllipsoidPacketPlan* OptimizedCpuStaticSurfaceTransformCache::MovingEllipsoidPacketPlanFor(
    const CPlugTree* movingTree) const noexcept
{
    // The plan itself is asked, not certifiedMovingTree_, because certification succeeds even when
    // no plan could be built for the tree.
    return movingEllipsoidPacketPlan_.IsFor(movingTree) ? &movingEllipsoidPacketPlan_ : nullptr;
}
