#pragma once

#include "engine/physics/collision/CHmsCollisionManager.h"
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSceneFingerprint.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformGroup.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CPlugTree;
class GmSurfMesh;
class OptimizedCpuStaticMeshTriangleSidecar;

// What the optimized detection derives once per map from the static
// collision scene: per record the inverse placement, one shared triangle
// sidecar per distinct mesh, a certified mesh packet, and a hierarchy over
// each group's surface records. The scene is trusted to stay unchanged;
// CertifyForAdvance checks that before the cache may be used. One cache per
// runtime and thread: its groups' query state changes through constant
// access without locks.
class OptimizedCpuStaticSurfaceTransformCache {
public:
    OptimizedCpuStaticSurfaceTransformCache();
    ~OptimizedCpuStaticSurfaceTransformCache();
    OptimizedCpuStaticSurfaceTransformCache(OptimizedCpuStaticSurfaceTransformCache&&);
    OptimizedCpuStaticSurfaceTransformCache& operator=(OptimizedCpuStaticSurfaceTransformCache&&) noexcept;
    OptimizedCpuStaticSurfaceTransformCache(const OptimizedCpuStaticSurfaceTransformCache&) = delete;
    OptimizedCpuStaticSurfaceTransformCache& operator=(const OptimizedCpuStaticSurfaceTransformCache&) = delete;

    // Replaces everything by data built from the zone; on failure (memory)
    // the cache is cleared. Never leaves the cache certified.
    bool TryRebuild(const CHmsCollisionManager::SZone& zone) noexcept;
    // For a new run on the same installed scene: forgets every moving tree
    // and query state, then keeps the data when it still matches the zone,
    // uncertified as after a rebuild. False (the data stale) changes nothing
    // else: the caller rebuilds.
    bool TryReuseFor(const CHmsCollisionManager::SZone& zone) noexcept;
    // TryReuseFor followed at once by CertifyForAdvance, with one check of
    // the data against the zone for both: nothing runs between them.
    bool TryReuseAndCertifyFor(const CHmsCollisionManager::SZone& zone, const CPlugTree* movingTree) noexcept;
    void Clear() noexcept;
    // Drops the certification and the moving plan, and every group's
    // remembered candidates.
    void ClearTemporalCandidates() noexcept;

    // Full check of the cached data against the live zone; builds the
    // moving tree's packet plan when it qualifies.
    bool CertifyForAdvance(const CHmsCollisionManager::SZone& zone, const CPlugTree* movingTree = nullptr) noexcept;
    // As above, but at once true when this pair is already certified: the
    // runtime owns the scene and the tree's topology for the cache's life.
    bool CertifyForRuntimeAdvance(const CHmsCollisionManager::SZone& zone, const CPlugTree* movingTree) noexcept;
    // After a runtime restore: candidates are cleared, the certification is
    // kept only for this very pair.
    void ClearRuntimeTemporalCandidates(const CHmsCollisionManager::SZone& zone, const CPlugTree* movingTree) noexcept;

    bool IsFor(const CHmsCollisionManager::SZone& zone) const noexcept { return sourceZone_ == &zone; }
    bool IsCertifiedFor(const CHmsCollisionManager::SZone& zone) const noexcept { return certifiedZone_ == &zone; }
    // Null when the live group's record storage moved or changed length.
    const OptimizedCpuStaticSurfaceTransformGroup* GroupFor(const CHmsCollisionManager::SGroup& group) const noexcept;
    const OptimizedCpuMovingEllipsoidPacketPlan* MovingEllipsoidPacketPlanFor(const CPlugTree* movingTree) const noexcept;
    // The certified moving tree can have no ellipsoid packet: its surfaces
    // and flags are the runtime's for the certification's life.
    bool MovingTreeRulesOutEllipsoidPacket(const CPlugTree* movingTree) const noexcept
    {
        return movingEllipsoidPacketPlan_.RulesOutPacketFor(movingTree);
    }

    // Hashes the live source zone (not the cached copies). Empty without a
    // source zone or when a mesh octree cannot be measured.
    std::optional<OptimizedCpuStaticSceneFingerprint> CaptureSourceFingerprintForTesting() const noexcept;

private:
    bool RebuildInto(const CHmsCollisionManager::SZone& zone);
    bool RebuildGroup(u32 groupIndex, const CHmsCollisionManager::SGroup& group);
    const OptimizedCpuStaticMeshTriangleSidecar* SidecarFor(const GmSurfMesh& mesh);
    bool GroupStillMatches(u32 groupIndex, const CHmsCollisionManager::SZone& zone) const noexcept;
    bool StillMatches(const CHmsCollisionManager::SZone& zone) const noexcept;
    // Certifies a pair whose data was just found matching the zone.
    void CertifyMatched(const CHmsCollisionManager::SZone& zone, const CPlugTree* movingTree) noexcept;
    void DropCertification() noexcept;

    const CHmsCollisionManager::SZone* sourceZone_ = nullptr;
    const CHmsCollisionManager::SZone* certifiedZone_ = nullptr;
    const CPlugTree* certifiedMovingTree_ = nullptr;
    std::array<OptimizedCpuStaticSurfaceTransformGroup, CHmsCollisionManager_GroupCount> groups_;
    // Each on its own allocation: groups and packets point at them.
    std::vector<std::unique_ptr<OptimizedCpuStaticMeshTriangleSidecar>> triangleSidecars_;
    // Meshes whose sidecar declined in the last rebuild; not retried.
    std::vector<const GmSurfMesh*> unavailableTriangleSidecarMeshes_;
    OptimizedCpuMovingEllipsoidPacketPlan movingEllipsoidPacketPlan_;
};
