/*
 * Answers which static surface records a moving box can meet, by remembering for each moving tree
 * a candidate list gathered around a box somewhat larger than the one asked about. A query first
 * finds the entry tagged with its tree, then reuses it while the new box stays inside the
 * remembered validity box, and refills it otherwise. Refills ask the surface hierarchy first and
 * walk the records in order when it gives no span. A second, coarser memory per group tells
 * whether a whole tree's extent misses every record. Clearing drops these memories, and handed-out
 * spans die with them.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformGroup.h"

#include "simulation/optimized_cpu/OptimizedCpuBoundedBroadPhase.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace optimized_cpu_static_surface_transform_group_detail {

using Record = OptimizedCpuStaticSurfaceTransformGroup::Record;

// The static tree's own walk: a record missing the box is skipped with its
// subtree. A zero subtree count still advances, so a damaged tree cannot
// stall the walk.
template <typename Visit>
void WalkOverlappingSurfaceRecords(const Record* records, std::size_t count, const GmBoxAligned& box, Visit visit)
{
    std::size_t index = 0;
    while (index < count) {
        const Record& record = records[index];
        if (vantorel::simulation::OptimizedCpuStaticBoundsOverlap(box, record.Bounds()) == 0) {
            // Records lie parent first with their subtree right behind: a miss at index 2 with a
            // subtree count of 3 goes on at index 5.
            index += std::max<std::size_t>(record.SubtreeEntryCount(), 1);
            continue;
        }
        // A visitor returning false ends the whole walk, not just this subtree.
        if (record.ContainsSurface() && !visit(static_cast<u32>(index))) {
            return;
        }
        ++index;
    }
}

}  // namespace optimized_cpu_static_surface_transform_group_detail

using TemporalCandidateEntry = OptimizedCpuStaticSurfaceTransformGroup::TemporalCandidateEntry;

TemporalCandidateEntry::TemporalCandidateEntry(const TemporalCandidateEntry& other)
    : movingTree(other.movingTree), validity(other.validity), candidateRecordIndices(other.candidateRecordIndices),
      candidateBounds(other.candidateBounds), triangleSpans(other.triangleSpans)
{
    PublishSpan();
}

TemporalCandidateEntry::TemporalCandidateEntry(TemporalCandidateEntry&& other) noexcept
    : movingTree(other.movingTree), validity(other.validity),
      candidateRecordIndices(std::move(other.candidateRecordIndices)), candidateBounds(std::move(other.candidateBounds)),
      triangleSpans(std::move(other.triangleSpans))
{
    PublishSpan();
    // The lists now belong to this entry, so the other's old span would point into storage it no
    // longer owns.
    other.PublishSpan();
}

TemporalCandidateEntry& TemporalCandidateEntry::operator=(const TemporalCandidateEntry& other)
{
    if (this != &other) {
        movingTree = other.movingTree;
        validity = other.validity;
        candidateRecordIndices = other.candidateRecordIndices;
        candidateBounds = other.candidateBounds;
        triangleSpans = other.triangleSpans;
        PublishSpan();
    }
    return *this;
}

TemporalCandidateEntry& TemporalCandidateEntry::operator=(TemporalCandidateEntry&& other) noexcept
{
    if (this != &other) {
        movingTree = other.movingTree;
        validity = other.validity;
        candidateRecordIndices = std::move(other.candidateRecordIndices);
        candidateBounds = std::move(other.candidateBounds);
        triangleSpans = std::move(other.triangleSpans);
        PublishSpan();
        other.PublishSpan();
    }
    return *this;
}

// The group's own bounds and the transform are tested on every call; only the examination of the
// tree is remembered. A tree that fails is not stored, so it is examined again next time.
bool OptimizedCpuStaticSurfaceTransformGroup::BroadPhaseArithmeticIsBoundedFor(const CPlugTree* movingTree,
                                                                              const GmIso4& movingIso) const noexcept
{
    if (!staticBroadPhaseArithmeticIsBounded_ || !optimized_cpu_bounded_broad_phase::IsBoundedIso(movingIso)) {
        return false;
    }
    for (std::size_t i = 0; i < boundedMovingTreeCount_; ++i) {
        if (boundedMovingTrees_[i] == movingTree) {
            return true;
        }
    }
    // With eight trees remembered, a ninth gets false without being examined. False means only
    // that no proof is at hand.
    if (movingTree == nullptr || boundedMovingTreeCount_ >= BoundedMovingTreeCapacity
        || !optimized_cpu_bounded_broad_phase::IsBoundedMovingTree(*movingTree)) {
        return false;
    }
    boundedMovingTrees_[boundedMovingTreeCount_++] = movingTree;
    return true;
}

// Picks the entry for a tree: its ordinal slot when that is its own or free, else the tree's one
// shared entry, appended on first use. tagMatches tells whether the entry was already the tree's;
// when false its contents must not be used before a refill. Null means memory ran out.
OptimizedCpuStaticSurfaceTransformGroup::TemporalCandidateEntry*
OptimizedCpuStaticSurfaceTransformGroup::ChooseTemporalEntry(const CPlugTree* movingTree, u32 temporalSlotOrdinal,
                                                            bool* tagMatches) const noexcept
{
    if (temporalSlotOrdinal < OrdinalTemporalCandidateCount) {
        TemporalCandidateEntry& entry = ordinalTemporalCandidates_[temporalSlotOrdinal];
        if (entry.movingTree == movingTree) {
            *tagMatches = true;
            return &entry;
        }
        if (entry.movingTree == nullptr) {
            entry.movingTree = movingTree;
            claimedOrdinalTemporalCandidates_ |= u64{1} << temporalSlotOrdinal;
            *tagMatches = false;
            return &entry;
        }
    }
    // Reached for ordinals of 64 and up, or when another tree holds the slot. The ordinal is not
    // part of the tag here: ordinals 70 and 71 of one tree share an entry and may refill it in
    // turn.
    for (TemporalCandidateEntry& entry : temporalCandidates_) {
        if (entry.movingTree == movingTree) {
            *tagMatches = true;
            return &entry;
        }
    }
    try {
        TemporalCandidateEntry& entry = temporalCandidates_.emplace_back();
        entry.movingTree = movingTree;
        *tagMatches = false;
        return &entry;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool OptimizedCpuStaticSurfaceTransformGroup::RefillTemporalEntry(TemporalCandidateEntry& entry,
                                                                 const GmBoxAligned& movingBox) const noexcept
{
    using optimized_cpu_static_surface_transform_group_detail::WalkOverlappingSurfaceRecords;
    // A box centred at x 10 with half extent 1 spans 9 to 11, and its validity box spans 3 to 17.
    // With its size unchanged, its centre may move between 4 and 16 on that axis before a refill.
    const GmBoxAligned validity = ValidityAround(movingBox);
    entry.validity.Keep(LowFaces(validity), HighFaces(validity));
    entry.candidateRecordIndices.clear();
    try {
        OptimizedCpuStaticUniformGrid::CandidateSpan span;
        if (surfaceBvh_.CandidateSpanFor(validity, &span)) {
            entry.candidateRecordIndices.assign(span.data, span.data + span.size);
        } else {
            // Indices only grow along the walk, so this list is ascending too.
            WalkOverlappingSurfaceRecords(sourceRecords_, sourceRecordCount_, validity, [&](u32 index) {
                entry.candidateRecordIndices.push_back(index);
                return true;
            });
        }
        entry.candidateBounds.clear();
        for (const u32 index : entry.candidateRecordIndices) {
            entry.candidateBounds.push_back(sourceRecords_[index].Bounds());
        }
        // A memo belongs to the candidate at its position, so none may outlive the list it was
        // made for.
        entry.triangleSpans.assign(entry.candidateRecordIndices.size(), OptimizedCpuStaticMeshTriangleSpanMemo{});
        // Filling the vectors may have moved their storage, so the span is set only after the last
        // of them is complete.
        entry.PublishSpan();
        return true;
    } catch (const std::bad_alloc&) {
        // Dropping the tag keeps the half-filled lists from being reused under the validity box
        // already stored above. An ordinal slot can then be claimed afresh.
        entry.movingTree = nullptr;
        entry.candidateRecordIndices.clear();
        entry.candidateBounds.clear();
        entry.triangleSpans.clear();
        entry.PublishSpan();
        return false;
    }
}

bool OptimizedCpuStaticSurfaceTransformGroup::TemporalCandidateSpanForRefill(const CPlugTree* movingTree,
                                                                            u32 temporalSlotOrdinal,
                                                                            const GmBoxAligned& movingBox,
                                                                            TemporalCandidateSpan* result) const noexcept
{
    // A null tree would read as a free entry's tag.
    if (result == nullptr || movingTree == nullptr || sourceRecords_ == nullptr || sourceRecordCount_ == 0) {
        return false;
    }
    bool tagMatches = false;
    TemporalCandidateEntry* entry = ChooseTemporalEntry(movingTree, temporalSlotOrdinal, &tagMatches);
    if (entry == nullptr) {
        return false;
    }
    // A newly claimed entry is refilled whatever its validity box says, since its lists were never
    // gathered for this tree.
    if (!tagMatches || !BoxLiesInside(movingBox, *entry)) {
        if (!RefillTemporalEntry(*entry, movingBox)) {
            return false;
        }
    }
    *result = entry->span;
    return true;
}

// Tests the enlarged box rather than the extent itself, so one answer serves every later extent
// inside it. True proves a miss; false may also come from a record that meets only the margin.
bool OptimizedCpuStaticSurfaceTransformGroup::RefillTreeExtent(const CPlugTree* movingTree, const GmVec3& low,
                                                              const GmVec3& high) const noexcept
{
    using optimized_cpu_static_surface_transform_group_detail::WalkOverlappingSurfaceRecords;
    // A null tree would read as a free entry's tag.
    if (movingTree == nullptr || sourceRecords_ == nullptr || sourceRecordCount_ == 0) {
        return false;
    }
    TreeExtentEntry& entry = treeExtent_;
    const GmBoxAligned validity = ValidityAround(GmBoxAligned::FromCenterHalfExtents(
        {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f},
        {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f}));
    entry.movingTree = movingTree;
    entry.validityLow = LowFaces(validity);
    entry.validityHigh = HighFaces(validity);
    // Rounding (or a NaN) may leave the faces outside the box made for them.
    bool missesEveryRecord = FacesLieInside(low, high, entry.validityLow, entry.validityHigh);
    if (missesEveryRecord) {
        OptimizedCpuStaticUniformGrid::CandidateSpan span;
        if (surfaceBvh_.CandidateSpanFor(validity, &span)) {
            missesEveryRecord = span.size == 0;
        } else {
            // One overlapping record settles the answer, so the walk stops there.
            WalkOverlappingSurfaceRecords(sourceRecords_, sourceRecordCount_, validity, [&](u32) {
                missesEveryRecord = false;
                return false;
            });
        }
    }
    // A false answer is remembered as well, and repeated without a new search while the extent
    // stays inside.
    entry.missesEveryRecord = missesEveryRecord;
    return missesEveryRecord;
}

void OptimizedCpuStaticSurfaceTransformGroup::ClearTemporalCandidates() const noexcept
{
    // An entry never claimed still holds its defaults.
    for (u64 claimed = claimedOrdinalTemporalCandidates_; claimed != 0; claimed &= claimed - 1) {
        TemporalCandidateEntry& entry = ordinalTemporalCandidates_[static_cast<std::size_t>(std::countr_zero(claimed))];
        entry.movingTree = nullptr;
        entry.validity = {};
        entry.candidateRecordIndices.clear();
        entry.candidateBounds.clear();
        entry.triangleSpans.clear();
        entry.PublishSpan();
    }
    claimedOrdinalTemporalCandidates_ = 0;
    temporalCandidates_.clear();
    treeExtent_ = TreeExtentEntry{};
}

void OptimizedCpuStaticSurfaceTransformGroup::ForgetMovingTrees() noexcept
{
    ClearTemporalCandidates();
    boundedMovingTrees_.fill(nullptr);
    boundedMovingTreeCount_ = 0;
}

void OptimizedCpuStaticSurfaceTransformGroup::Reset() noexcept
{
    // Needed along with dropping the records: the inline reuse of an ordinal entry checks only tag
    // and box, and would still hand out indices into the old records.
    ForgetMovingTrees();
    sourceGroup_ = nullptr;
    sourceRecords_ = nullptr;
    sourceRecordCount_ = 0;
    staticBroadPhaseArithmeticIsBounded_ = false;
    inverses_.clear();
    triangleSidecars_.clear();
    certifiedMeshPackets_.clear();
    surfaceBvh_.Clear();
}
