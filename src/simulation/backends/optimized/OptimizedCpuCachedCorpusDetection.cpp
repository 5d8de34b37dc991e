#include "simulation/backends/optimized/OptimizedCpuCachedCorpusDetection.h"

#include "engine/physics/collision/CHmsCollisionZoneDetectionBody.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/surface/SurfacePairCollision.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuMovingSurfaceKind.h"
#include "simulation/backends/optimized/OptimizedCpuMovingTreeSurfaces.h"
#include "simulation/optimized_cpu/OptimizedCpuDetectionDeclines.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQueryBody.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBoundsLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacketLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformGroup.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticTriangleMeshQuery.h"

namespace optimized_cpu_cached_corpus_detection_detail {

using SZone = CHmsCollisionManager::SZone;
using SGroup = CHmsCollisionManager::SGroup;
using Group = OptimizedCpuStaticSurfaceTransformGroup;
using Record = Group::Record;
using vantorel::simulation::CountOptimizedCpuDetectionDecline;
using vantorel::simulation::OptimizedCpuDetectionDecline;
using vantorel::simulation::OptimizedCpuBoundsIntersect;
using vantorel::simulation::OptimizedCpuBoxLanes;
using vantorel::simulation::OptimizedCpuBoxLanesOf;
using vantorel::simulation::OptimizedCpuStaticBoundsOverlap;

// A plan's lane limit must be the packet's for its decline to stand for the packet's.
static_assert(OptimizedCpuMovingEllipsoidPacketPlan::MaxLaneCount == EllipsoidPacketWidth);

// One moving surface against one static record, for the cached walks.
struct MovingSurface {
    CPlugTree* node;
    const CPlugSurface* surface;
    const GmIso4* location;
    const GmBoxAligned* box;
};

using MovingSurfaceKind = OptimizedCpuMovingSurfaceKind;

struct ReferenceArithmeticCachedPair {
    static constexpr bool TakesSpheresIntoTheirBuffers = false;

    static int Collide(const SPlugSurfaceLocatedPair& surfaces, const GmIso4& inverse,
                       const OptimizedCpuStaticMeshTriangleSidecar* sidecar, CHmsCollisionBuffer& output,
                       OptimizedCpuStaticMeshTriangleSpanMemo*, MovingSurfaceKind*)
    {
        return ComputeCollisionOptimizedCpuWithStaticMeshTriangleSidecar(surfaces, inverse, sidecar, output);
    }
};

struct NativeBinary32CachedPair {
    // A sphere against a mesh with a sidecar goes straight to its buffer.
    static constexpr bool TakesSpheresIntoTheirBuffers = true;

    [[gnu::always_inline]] static int Collide(const SPlugSurfaceLocatedPair& surfaces, const GmIso4& inverse,
                                              const OptimizedCpuStaticMeshTriangleSidecar* sidecar,
                                              CHmsCollisionBuffer& output,
                                              OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans,
                                              MovingSurfaceKind* movingKind)
    {
        // A record with a sidecar is exactly a mesh: the cache holds sidecars for no other.
        if (sidecar != nullptr && movingKind != nullptr
            && movingKind->Get() == MovingSurfaceKind::Kind::Ellipsoid) {
            return CollideEllipsoidWithStaticCachedMeshOptimizedCpuNativeBinary32(surfaces, inverse, *sidecar, output,
                                                                                 triangleSpans);
        }
        return ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32WithStaticCache(surfaces, inverse,
                                                                                             sidecar, output,
                                                                                             triangleSpans);
    }
};

// The zone's choice of output buffer. An exact sphere or ellipsoid always
// takes its node's sphere buffer, so a known kind spares the virtual ask.
[[gnu::always_inline]] inline CHmsCollisionBuffer& ChooseOutputBuffer(SZone& zone, const MovingSurface& moving,
                                                                      MovingSurfaceKind* movingKind,
                                                                      SHmsSphereBufferContact*& sphere)
{
    if (movingKind != nullptr) {
        const MovingSurfaceKind::Kind kind = movingKind->Get();
        if (kind == MovingSurfaceKind::Kind::Sphere || kind == MovingSurfaceKind::Kind::Ellipsoid) {
            sphere = &zone.EnsureTreeSphereContact(moving.node);
            return *sphere;
        }
    }
    return zone.ChooseCollisionOutputBuffer(moving.node, *moving.surface, sphere);
}

// A sphere's new contact against a static record with its surface
// materials and actors, as the pair stamp and the zone's static tag write
// them.
struct StampAndTagSphereContact {
    const CPlugSurface& movingSurface;
    const CPlugSurface& staticSurface;
    CHmsCorpus* movingCorpus;
    CPlugTree* movingTree;
    const Record::StaticSurface& target;
    const CHmsItem::SHmsCollisionGroupPair* groupPair;

    void operator()(SHmsPhysicalCollision& contact) const
    {
        StampSurfaceMaterials(movingSurface, staticSurface, contact);
        contact.BindCollisionActors(movingCorpus, movingTree, target.corpus, target.tree, groupPair);
    }
};

// The record step of the static walk once the record's bounds meet the
// moving box. The cache's certificate holds that every surface record's
// tree collides, so that is not asked again. A candidate list's record
// comes with its memo of candidate triangles.
template <class Pair>
[[gnu::always_inline]] inline void CollideWithOverlappingRecord(SZone& zone, const MovingSurface& moving,
                                                                const Group& group, u32 index,
                                                                OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans,
                                                                MovingSurfaceKind* movingKind)
{
    const Record& record = group.RecordData()[index];
    const Record::StaticSurface& target = record.SurfaceData();
    const OptimizedCpuStaticMeshTriangleSidecar* sidecar = group.TriangleSidecarData()[index];
    if constexpr (Pair::TakesSpheresIntoTheirBuffers) {
        // A record with a sidecar is exactly a mesh, and an exact sphere
        // always takes its node's sphere buffer.
        if (sidecar != nullptr && movingKind != nullptr && movingKind->Get() == MovingSurfaceKind::Kind::Sphere) {
            SHmsSphereBufferContact& sphere = zone.EnsureTreeSphereContact(moving.node);
            const LocatedGmSurf movingShape{&movingKind->Sphere(), moving.location, true};
            const LocatedGmSurf staticShape{target.surface->Geometry(), &target.location, true};
            const StampAndTagSphereContact stampAndTag{*moving.surface,         *target.surface,
                                                       zone.ActiveCorpusA(),    moving.node,
                                                       target,                  zone.ActiveCollisionGroupPair()};
            if (CollideSphereWithStaticCachedMeshOptimizedCpuNativeBinary32(
                    movingShape, staticShape, group.InverseData()[index], *sidecar, sphere, triangleSpans, stampAndTag)
                != 0) {
                zone.AddSphereContactOnce(sphere);
            }
            return;
        }
    }
    const SPlugSurfaceLocatedPair surfaces(*moving.surface, *moving.location, *target.surface, target.location);
    SHmsSphereBufferContact* sphere = nullptr;
    CHmsCollisionBuffer& output = ChooseOutputBuffer(zone, moving, movingKind, sphere);
    const u32 firstNew = output.PhysicalCollisionCount();
    if (Pair::Collide(surfaces, group.InverseData()[index], sidecar, output, triangleSpans, movingKind) != 0) {
        if (sphere != nullptr) {
            zone.AddSphereContactOnce(*sphere);
        }
        zone.TagNewStaticCollisions(output, firstNew, moving.node, record);
    }
}

template <class Pair>
[[gnu::always_inline]] inline void CollideWithRecord(SZone& zone, const MovingSurface& moving, const Group& group,
                                                     u32 index)
{
    const Record& record = group.RecordData()[index];
    if (OptimizedCpuStaticBoundsOverlap(*moving.box, record.Bounds()) == 0 || !record.ContainsSurface()) {
        return;
    }
    CollideWithOverlappingRecord<Pair>(zone, moving, group, index, nullptr, nullptr);
}

// The whole static tree in the reference's order, for a node without a
// candidate list.
template <class Pair>
[[gnu::noinline]] void WalkAllRecords(SZone& zone, const MovingSurface& moving, const Group& group)
{
    const Record* records = group.RecordData();
    const std::size_t count = group.RecordCount();
    std::size_t index = 0;
    while (index < count) {
        const Record& record = records[index];
        if (OptimizedCpuStaticBoundsOverlap(*moving.box, record.Bounds()) == 0) {
            index += record.SubtreeEntryCount();
            continue;
        }
        CollideWithRecord<Pair>(zone, moving, group, static_cast<u32>(index));
        index += 1;
    }
}

// A list names only surface records, each with a copy of its bounds. The
// lanes' test answers as the static walk's own for every input.
template <class Pair>
[[gnu::always_inline]] inline void WalkSpan(SZone& zone, const MovingSurface& moving, const Group& group,
                                            const Group::TemporalCandidateSpan& span, MovingSurfaceKind& movingKind)
{
    const OptimizedCpuBoxLanes movingBox = OptimizedCpuBoxLanesOf(*moving.box);
    for (std::size_t k = 0; k < span.size; ++k) {
        if (OptimizedCpuBoundsIntersect(movingBox, span.bounds[k])) {
            CollideWithOverlappingRecord<Pair>(zone, moving, group, span.data[k], span.triangleSpans + k,
                                               &movingKind);
        }
    }
}

// One moving surface against its candidate records, or against every
// record when no list can be had.
template <class Pair>
[[gnu::always_inline]] inline void CollideMovingSurface(SZone& zone, const MovingSurface& moving, u32 ordinal,
                                                        const Group& group, MovingSurfaceKind& movingKind)
{
    Group::TemporalCandidateSpan span;
    if (group.TemporalCandidateSpanFor(moving.node, ordinal, *moving.box, &span)) {
        // Most lists of a group the node is far from are empty.
        if (span.size != 0) {
            WalkSpan<Pair>(zone, moving, group, span, movingKind);
        }
        return;
    }
    CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::NoTemporalCandidateSpan);
    WalkAllRecords<Pair>(zone, moving, group);
}

// The uncached detection's walk with ordinals: children first, then the
// node's own surface.
template <class Pair>
void WalkCached(SZone& zone, const GmIso4& parentIso, CPlugTree* node, u32& counter, const Group& group)
{
    if (node == nullptr) {
        return;
    }
    const u32 ordinal = counter++;
    if (!node->HasWorldBox()) {
        return;
    }
    GmIso4 localIso;
    node->ComposeCollisionIso(parentIso, localIso);
    const u32 childCount = node->GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        WalkCached<Pair>(zone, localIso, node->GetChild(i), counter, group);
    }
    const CPlugSurface* surface = CPlugSurface::Of(node->Surface());
    if (surface == nullptr || zone.ActiveStaticTargetGroup() == nullptr) {
        return;
    }
    GmBoxAligned movingBox;
    node->GetTransformedCollisionBox(parentIso, movingBox);
    MovingSurfaceKind movingKind(*surface);
    CollideMovingSurface<Pair>(zone, MovingSurface{node, surface, &localIso, &movingBox}, ordinal, group, movingKind);
}

// The same walk over the surfaces gathered for this detection; a tree with
// too many surfaces to gather is walked node by node.
template <class Pair>
void WalkGathered(SZone& zone, const GmIso4& location, CPlugTree& tree, const Group& group,
                  OptimizedCpuMovingTreeSurfaces& surfaces)
{
    if (!surfaces.Gather(&tree, location)) {
        u32 counter = 0;
        WalkCached<Pair>(zone, location, &tree, counter, group);
        return;
    }
    if (zone.ActiveStaticTargetGroup() == nullptr) {
        return;
    }
    // Every node's list would be empty: the group holds nothing near the
    // whole tree, which is what most groups are for most of a run.
    GmVec3 low;
    GmVec3 high;
    if (surfaces.Extent(low, high) && group.MovingTreeMissesEveryRecord(&tree, low, high)) {
        return;
    }
    for (const OptimizedCpuMovingTreeSurfaces::Node& node : surfaces) {
        CollideMovingSurface<Pair>(zone, MovingSurface{node.tree, node.surface, &node.placement, &node.box},
                                   node.ordinal, group, node.kind);
    }
}

struct ReferenceArithmeticCachedPass {
    const OptimizedCpuStaticSurfaceTransformCache& cache;
    OptimizedCpuMovingTreeSurfaces surfaces;

    void operator()(SZone& zone, const GmIso4& location, CPlugTree& tree, SGroup& target)
    {
        const Group* group = cache.GroupFor(target);
        if (group == nullptr) {
            CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::GroupNotCovered);
            DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpu(zone, location, &tree);
            return;
        }
        WalkGathered<ReferenceArithmeticCachedPair>(zone, location, tree, *group, surfaces);
    }
};

struct NativeBinary32CachedPass {
    const OptimizedCpuStaticSurfaceTransformCache& cache;
    OptimizedCpuMovingTreeSurfaces surfaces;

    void operator()(SZone& zone, const GmIso4& location, CPlugTree& tree, SGroup& target)
    {
        const Group* group = cache.GroupFor(target);
        if (group == nullptr) {
            CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::GroupNotCovered);
            DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuNativeBinary32(zone, location, &tree);
            return;
        }
        if (!cache.MovingTreeRulesOutEllipsoidPacket(&tree)
            && DetectEllipsoidPacketAgainstStaticGroup(zone, location, tree, cache.MovingEllipsoidPacketPlanFor(&tree),
                                                       *group)) {
            return;
        }
        CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::StaticGroupPacket);
        WalkGathered<NativeBinary32CachedPair>(zone, location, tree, *group, surfaces);
    }
};

}  // namespace optimized_cpu_cached_corpus_detection_detail

void DetectCollisionsCorpusOptimizedCpuCached(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                              CHmsCorpus& corpus, const OptimizedCpuStaticSurfaceTransformCache& cache)
{
    optimized_cpu_cached_corpus_detection_detail::ReferenceArithmeticCachedPass pass{cache, {}};
    zone.DetectCollisionsCorpusWith(buffer, corpus, pass);
}

void DetectCollisionsCorpusOptimizedCpuNativeBinary32Cached(CHmsCollisionManager::SZone& zone,
                                                            CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                                                            const OptimizedCpuStaticSurfaceTransformCache& cache)
{
    optimized_cpu_cached_corpus_detection_detail::NativeBinary32CachedPass pass{cache, {}};
    zone.DetectCollisionsCorpusWith(buffer, corpus, pass);
}

void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuCached(
    CHmsCollisionManager::SZone& zone, const GmIso4& parentIso, CPlugTree* movingTree, u32& ordinalCounter,
    const OptimizedCpuStaticSurfaceTransformGroup& group)
{
    namespace d = optimized_cpu_cached_corpus_detection_detail;
    d::WalkCached<d::ReferenceArithmeticCachedPair>(zone, parentIso, movingTree, ordinalCounter, group);
}

void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuNativeBinary32Cached(
    CHmsCollisionManager::SZone& zone, const GmIso4& parentIso, CPlugTree* movingTree, u32& ordinalCounter,
    const OptimizedCpuStaticSurfaceTransformGroup& group)
{
    namespace d = optimized_cpu_cached_corpus_detection_detail;
    d::WalkCached<d::NativeBinary32CachedPair>(zone, parentIso, movingTree, ordinalCounter, group);
}
