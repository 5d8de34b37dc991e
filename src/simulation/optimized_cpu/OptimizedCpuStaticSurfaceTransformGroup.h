#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/SColOctreeCell.h"
#include "simulation/optimized_cpu/OptimizedCpuCertifiedStaticMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBoundsLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBvh.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

class CPlugTree;
class OptimizedCpuStaticMeshTriangleSidecar;

// One collision group's cached static data, and the query state the cached
// detection keeps per group: proven-bounded moving trees and remembered
// candidate lists. The query state
// changes through constant access; a group serves one thread at a time.
class OptimizedCpuStaticSurfaceTransformGroup {
public:
    static constexpr std::size_t BoundedMovingTreeCapacity = 8;
    static constexpr std::size_t OrdinalTemporalCandidateCount = 64;
    // A refill's validity box reaches this far past the moving box.
    static constexpr float TemporalValidityMargin = 6.0f;

    // bounds (the records' own) and triangleSpans run beside data (all null
    // when size is 0); the memos change as queries use them.
    struct TemporalCandidateSpan {
        const u32* data = nullptr;
        std::size_t size = 0;
        const GmBoxAligned* bounds = nullptr;
        OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans = nullptr;
    };

    struct TemporalCandidateEntry {
        TemporalCandidateEntry() = default;
        // The span points into the entry's own lists: a copy or a move sets
        // it anew, on both sides of a move.
        TemporalCandidateEntry(const TemporalCandidateEntry& other);
        TemporalCandidateEntry(TemporalCandidateEntry&& other) noexcept;
        TemporalCandidateEntry& operator=(const TemporalCandidateEntry& other);
        TemporalCandidateEntry& operator=(TemporalCandidateEntry&& other) noexcept;
        ~TemporalCandidateEntry() = default;

        // Sets the span from the lists; called whenever they change.
        void PublishSpan() noexcept
        {
            span.data = candidateRecordIndices.empty() ? nullptr : candidateRecordIndices.data();
            span.size = candidateRecordIndices.size();
            span.bounds = candidateRecordIndices.empty() ? nullptr : candidateBounds.data();
            span.triangleSpans = candidateRecordIndices.empty() ? nullptr : triangleSpans.data();
        }

        const CPlugTree* movingTree = nullptr;
        // The validity box's low and high faces, kept rather than
        // recomputed at every reuse.
        vantorel::simulation::OptimizedCpuBoxFaces validity;
        std::vector<u32> candidateRecordIndices;
        // Each candidate's record bounds, side by side: the walk tests them
        // all and reaches few records.
        std::vector<GmBoxAligned> candidateBounds;
        // One per candidate, for the sphere and ellipsoid queries against its mesh.
        std::vector<OptimizedCpuStaticMeshTriangleSpanMemo> triangleSpans;
        // The three lists as a reuse hands them out.
        TemporalCandidateSpan span;
    };

    using Record = CHmsCollisionManager::SColOctreeCell;

    // ---- cached data; indices stay below the record count ----
    const CHmsCollisionManager::SGroup* SourceGroup() const noexcept { return sourceGroup_; }
    std::size_t RecordCount() const noexcept { return sourceRecordCount_; }
    const Record* RecordData() const noexcept { return sourceRecords_; }
    const GmIso4* InverseData() const noexcept { return inverses_.data(); }
    const GmIso4& InverseAt(u32 index) const noexcept { return inverses_[index]; }
    const OptimizedCpuStaticMeshTriangleSidecar* const* TriangleSidecarData() const noexcept
    {
        return triangleSidecars_.data();
    }
    const OptimizedCpuStaticMeshTriangleSidecar* TriangleSidecarAt(u32 index) const noexcept
    {
        return triangleSidecars_[index];
    }
    const OptimizedCpuCertifiedStaticMeshPacket* CertifiedMeshPacketAt(u32 index) const noexcept
    {
        return certifiedMeshPackets_[index].IsAvailable() ? &certifiedMeshPackets_[index] : nullptr;
    }
    bool HasSurfaceBvh() const noexcept { return surfaceBvh_.IsAvailable(); }
    bool StaticBroadPhaseArithmeticIsBounded() const noexcept { return staticBroadPhaseArithmeticIsBounded_; }

    // ---- query state ----
    // Every box operation of this tree under this transform against this
    // group's records has bounded operands. A proven tree is remembered (up
    // to eight); the transform is examined on every call.
    bool BroadPhaseArithmeticIsBoundedFor(const CPlugTree* movingTree, const GmIso4& movingIso) const noexcept;
    // Ascending surface records whose bounds overlap a validity box that
    // holds the moving box; reused while the box stays inside it. The span
    // lives until the entry is refilled or cleared. False (out of memory or
    // no records) sends the caller to its uncached path.
    // The reuse of a node's own ordinal entry is inline: it is what nearly
    // every call of a detection finds.
    bool TemporalCandidateSpanFor(const CPlugTree* movingTree, u32 temporalSlotOrdinal, const GmBoxAligned& movingBox,
                                  TemporalCandidateSpan* result) const noexcept
    {
        // Only a refill, which asks for records, tags an entry with a tree.
        if (temporalSlotOrdinal < OrdinalTemporalCandidateCount && result != nullptr && movingTree != nullptr) {
            const TemporalCandidateEntry& entry = ordinalTemporalCandidates_[temporalSlotOrdinal];
            if (entry.movingTree == movingTree && BoxLiesInside(movingBox, entry)) {
                *result = entry.span;
                return true;
            }
        }
        return TemporalCandidateSpanForRefill(movingTree, temporalSlotOrdinal, movingBox, result);
    }
    // True when no surface record can meet a box whose faces lie inside
    // low and high: they lie inside a remembered validity box that no record
    // overlaps. The moving tree's one entry is refilled when they leave it.
    bool MovingTreeMissesEveryRecord(const CPlugTree* movingTree, const GmVec3& low,
                                     const GmVec3& high) const noexcept
    {
        const TreeExtentEntry& entry = treeExtent_;
        if (entry.movingTree == movingTree && movingTree != nullptr
            && FacesLieInside(low, high, entry.validityLow, entry.validityHigh)) {
            return entry.missesEveryRecord;
        }
        return RefillTreeExtent(movingTree, low, high);
    }
    void ClearTemporalCandidates() const noexcept;

private:
    friend class OptimizedCpuStaticSurfaceTransformCache;

    void Reset() noexcept;
    // Drops what was learnt about moving trees: a later tree may live at a
    // forgotten one's address.
    void ForgetMovingTrees() noexcept;
    // Touching faces count as inside, a NaN fails.
    static bool BoxLiesInside(const GmBoxAligned& inner, const TemporalCandidateEntry& entry) noexcept
    {
        return entry.validity.Hold(vantorel::simulation::OptimizedCpuBoxLanesOf(inner));
    }
    // A validity box: box reaching the margin further on every axis.
    static GmBoxAligned ValidityAround(const GmBoxAligned& box) noexcept
    {
        const GmVec3& h = box.halfExtents;
        return GmBoxAligned::FromCenterHalfExtents(
            box.center, {h.x + TemporalValidityMargin, h.y + TemporalValidityMargin, h.z + TemporalValidityMargin});
    }
    // A validity box's low and high faces.
    static GmVec3 LowFaces(const GmBoxAligned& validity) noexcept
    {
        const GmVec3& c = validity.center;
        const GmVec3& h = validity.halfExtents;
        return {c.x - h.x, c.y - h.y, c.z - h.z};
    }
    static GmVec3 HighFaces(const GmBoxAligned& validity) noexcept
    {
        const GmVec3& c = validity.center;
        const GmVec3& h = validity.halfExtents;
        return {c.x + h.x, c.y + h.y, c.z + h.z};
    }
    // A whole moving tree's validity box, and whether any record meets it.
    struct TreeExtentEntry {
        const CPlugTree* movingTree = nullptr;
        GmVec3 validityLow;
        GmVec3 validityHigh;
        bool missesEveryRecord = false;
    };
    static bool FacesLieInside(const GmVec3& low, const GmVec3& high, const GmVec3& outerLow,
                               const GmVec3& outerHigh) noexcept
    {
        return low.x >= outerLow.x && high.x <= outerHigh.x && low.y >= outerLow.y && high.y <= outerHigh.y
            && low.z >= outerLow.z && high.z <= outerHigh.z;
    }
    // Every other case: a claimed, shared or refilled entry, or no span.
    [[gnu::noinline]] bool TemporalCandidateSpanForRefill(const CPlugTree* movingTree, u32 temporalSlotOrdinal,
                                                          const GmBoxAligned& movingBox,
                                                          TemporalCandidateSpan* result) const noexcept;
    TemporalCandidateEntry* ChooseTemporalEntry(const CPlugTree* movingTree, u32 temporalSlotOrdinal,
                                                bool* tagMatches) const noexcept;
    bool RefillTemporalEntry(TemporalCandidateEntry& entry, const GmBoxAligned& movingBox) const noexcept;
    [[gnu::noinline]] bool RefillTreeExtent(const CPlugTree* movingTree, const GmVec3& low,
                                            const GmVec3& high) const noexcept;

    const CHmsCollisionManager::SGroup* sourceGroup_ = nullptr;
    const Record* sourceRecords_ = nullptr;
    std::size_t sourceRecordCount_ = 0;
    std::vector<GmIso4> inverses_;
    std::vector<const OptimizedCpuStaticMeshTriangleSidecar*> triangleSidecars_;
    std::vector<OptimizedCpuCertifiedStaticMeshPacket> certifiedMeshPackets_;
    OptimizedCpuStaticBvh surfaceBvh_;
    bool staticBroadPhaseArithmeticIsBounded_ = false;
    mutable std::array<const CPlugTree*, BoundedMovingTreeCapacity> boundedMovingTrees_{};
    mutable std::size_t boundedMovingTreeCount_ = 0;
    mutable std::array<TemporalCandidateEntry, OrdinalTemporalCandidateCount> ordinalTemporalCandidates_{};
    // One bit per ordinal entry claimed since the last clear: a restore
    // clears, and a tree uses few of the 64.
    mutable u64 claimedOrdinalTemporalCandidates_ = 0;
    static_assert(OrdinalTemporalCandidateCount <= 64);
    // A deque, so appending never moves the lists of spans held elsewhere.
    mutable std::deque<TemporalCandidateEntry> temporalCandidates_;
    mutable TreeExtentEntry treeExtent_;
};
