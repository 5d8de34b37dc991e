#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/gpu_kernels/CandidateRaceContacts.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateStepState.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_kernels/StaticMeshQueries.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"

// Where a candidate's tick keeps its working memory on the device. The
// kernels hold a candidate's contacts as whole records rather than in the
// tiles' lanes: each candidate owns a contiguous share of each collision
// scratch buffer (its 512 or 256 tiles' worth of one lane) and lays its own
// records in it. A search candidate's step state lives there too; a
// timeline candidate steps its full state in place. A search candidate's
// stunt records (2,292 bytes) do not fit beside its step state, so a search
// under the stunt rules gives them a buffer of their own.
namespace vantorel::simulation::gpu_kernels {

// Contacts of one detection, raw and merged.
inline constexpr u32 CandidateContactCapacity = 256;

namespace candidate_scratch_detail {

using cuda::collision::CudaCollision;
using cuda::collision::CudaCollisionSearchTile;

VANTOREL_HOST_DEVICE constexpr u64 AlignUp(u64 offset, u64 alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

// A candidate's share of each tile buffer: 512 and 256 tiles hold one
// lane of 69 bytes for each of 32 candidates.
inline constexpr u64 TileLaneBytes = sizeof(CudaCollisionSearchTile) / CudaCollisionSearchTile::Width;
inline constexpr u64 TilesAShare = 512 * TileLaneBytes;
inline constexpr u64 TilesBShare = 256 * TileLaneBytes;
inline constexpr u64 WordsShare = 1024;

// Tiles A: the step state, the merged contacts, the race-line queue.
inline constexpr u64 StepStateAt = 0;
inline constexpr u64 ContactsAt = AlignUp(StepStateAt + sizeof(CandidateStepState), alignof(CudaCollision));
inline constexpr u64 RaceContactsAt =
    AlignUp(ContactsAt + CandidateContactCapacity * sizeof(CudaCollision), alignof(CandidateRaceContactQueue));
// Then one physics record, a state a kernel returns to.
inline constexpr u64 KeptStateAt =
    AlignUp(RaceContactsAt + sizeof(CandidateRaceContactQueue), alignof(CudaCandidatePhysicsState));
static_assert(KeptStateAt + sizeof(CudaCandidatePhysicsState) <= TilesAShare);
static_assert(TilesAShare % alignof(CandidateStepState) == 0, "every share starts aligned");

// Tiles B: the raw contacts and the shapes' tree boxes.
inline constexpr u64 RawContactsAt = 0;
inline constexpr u64 TreeBoxesAt =
    AlignUp(RawContactsAt + CandidateContactCapacity * sizeof(MeshContact), alignof(GmBoxAligned));
static_assert(TreeBoxesAt + CarShapeCapacity * sizeof(GmBoxAligned) <= TilesBShare);
static_assert(TilesBShare % alignof(MeshContact) == 0 && TilesBShare % alignof(GmBoxAligned) == 0);

// Collision words: the raw contacts' shapes, then their surfaces.
static_assert(2 * CandidateContactCapacity <= WordsShare);

// A timeline candidate's collision scratch, laid out the same way.
inline constexpr u64 TimelineContactsAt = 0;
inline constexpr u64 TimelineRawContactsAt =
    AlignUp(TimelineContactsAt + CandidateContactCapacity * sizeof(CudaCollision), alignof(MeshContact));
inline constexpr u64 TimelineRawShapesAt =
    AlignUp(TimelineRawContactsAt + CandidateContactCapacity * sizeof(MeshContact), alignof(u32));
inline constexpr u64 TimelineRawSurfacesAt = TimelineRawShapesAt + CandidateContactCapacity * sizeof(u32);
inline constexpr u64 TimelinePosesAt =
    AlignUp(TimelineRawSurfacesAt + CandidateContactCapacity * sizeof(u32), alignof(GmIso4));
inline constexpr u64 TimelineTreeBoxesAt =
    AlignUp(TimelinePosesAt + CarShapeCapacity * sizeof(GmIso4), alignof(GmBoxAligned));
inline constexpr u64 TimelineBoundsAt = TimelineTreeBoxesAt + CarShapeCapacity * sizeof(GmBoxAligned);
inline constexpr u64 TimelineRaceContactsAt =
    AlignUp(TimelineBoundsAt + CarShapeCapacity * sizeof(GmBoxAligned), alignof(CandidateRaceContactQueue));
// Past the tick's working memory, the finish refinement's two physics
// records: the state before the tick that completes the race, and each
// substep's start. The records want 8-byte alignment, which a scratch
// record (a multiple of 4 bytes long) gives only every other candidate, so
// they start at the first 8-byte boundary past the tick's memory.
inline constexpr u64 TimelineRefinementAt = TimelineRaceContactsAt + sizeof(CandidateRaceContactQueue);
static_assert(sizeof(CudaCandidatePhysicsState) % alignof(CudaCandidatePhysicsState) == 0);
static_assert(TimelineRefinementAt + (alignof(CudaCandidatePhysicsState) - 1) + 2 * sizeof(CudaCandidatePhysicsState) <=
              sizeof(cuda::collision::CudaCollisionScratch));
static_assert(sizeof(cuda::collision::CudaCollisionScratch) % alignof(CandidateRaceContactQueue) == 0 &&
              alignof(cuda::collision::CudaCollisionScratch) >= alignof(CudaCollision));

template <typename T>
VANTOREL_HOST_DEVICE T* At(void* base, u64 share, u32 slot, u64 offset)
{
    return reinterpret_cast<T*>(static_cast<u8*>(base) + share * slot + offset);
}

}  // namespace candidate_scratch_detail

// The state a search candidate steps in, in its slot's share.
VANTOREL_HOST_DEVICE inline CandidateStepState& SearchCandidateStepState(
    const cuda_search_detail::SearchCollisionScratch& scratch, u32 slot)
{
    namespace d = candidate_scratch_detail;
    return *d::At<CandidateStepState>(scratch.tilesA, d::TilesAShare, slot, d::StepStateAt);
}

// The physics record a search candidate's slot keeps beside its step state.
VANTOREL_HOST_DEVICE inline CudaCandidatePhysicsState& SearchCandidateKeptState(
    const cuda_search_detail::SearchCollisionScratch& scratch, u32 slot)
{
    namespace d = candidate_scratch_detail;
    return *d::At<CudaCandidatePhysicsState>(scratch.tilesA, d::TilesAShare, slot, d::KeptStateAt);
}

// The stunt records of a search candidate's slot; null for a search without
// the stunt rules.
VANTOREL_HOST_DEVICE inline cuda_search_detail::SearchCandidateStunts* SearchCandidateStuntRecords(
    const cuda_search_detail::SearchCollisionScratch& scratch, u32 slot)
{
    return scratch.stunts == nullptr ? nullptr : scratch.stunts + slot;
}

// A run's stunt records in a search candidate's slot.
VANTOREL_HOST_DEVICE inline CandidateStuntStorage SearchCandidateStuntStorage(
    cuda_search_detail::SearchCandidateStunts* stunts)
{
    if (stunts == nullptr) {
        return {};
    }
    return {&stunts->run, &stunts->scoredCount, nullptr};
}

// The tick's working memory for a search candidate's slot, with its stunt
// records where the search has them.
VANTOREL_HOST_DEVICE inline CandidateTickWork SearchCandidateTickWork(
    const cuda_search_detail::SearchCollisionScratch& scratch, const FlatStaticScene& scene,
    const CudaVehicleCollisionShape* shapes, u32 shapeCount, u32 slot)
{
    namespace d = candidate_scratch_detail;
    u32* words = scratch.words + u64{d::WordsShare} * slot;
    CandidateTickWork work;
    work.scene = scene;
    work.shapes = shapes;
    work.shapeCount = shapeCount;
    work.worldPoses = scratch.shapePoses + u64{scratch.collisionShapeCount} * slot;
    work.treeBoxes = d::At<GmBoxAligned>(scratch.tilesB, d::TilesBShare, slot, d::TreeBoxesAt);
    work.broadPhaseBounds = scratch.shapeBounds + u64{scratch.collisionShapeCount} * slot;
    work.contacts = {d::At<MeshContact>(scratch.tilesB, d::TilesBShare, slot, d::RawContactsAt), words,
                     words + CandidateContactCapacity,
                     d::At<cuda::collision::CudaCollision>(scratch.tilesA, d::TilesAShare, slot, d::ContactsAt),
                     CandidateContactCapacity};
    work.raceContacts = d::At<CandidateRaceContactQueue>(scratch.tilesA, d::TilesAShare, slot, d::RaceContactsAt);
    work.stunts = SearchCandidateStuntStorage(SearchCandidateStuntRecords(scratch, slot));
    return work;
}

// The tick's working memory for a timeline candidate, in its collision
// scratch record.
VANTOREL_HOST_DEVICE inline CandidateTickWork TimelineCandidateTickWork(cuda::collision::CudaCollisionScratch* scratch,
                                                                        const FlatStaticScene& scene,
                                                                        const CudaVehicleTuning* tuning,
                                                                        const CudaVehicleCollisionShape* shapes,
                                                                        u32 shapeCount, u32 candidate)
{
    namespace d = candidate_scratch_detail;
    constexpr u64 share = sizeof(cuda::collision::CudaCollisionScratch);
    CandidateTickWork work;
    work.scene = scene;
    work.tuning = tuning;
    work.shapes = shapes;
    work.shapeCount = shapeCount;
    work.worldPoses = d::At<GmIso4>(scratch, share, candidate, d::TimelinePosesAt);
    work.treeBoxes = d::At<GmBoxAligned>(scratch, share, candidate, d::TimelineTreeBoxesAt);
    work.broadPhaseBounds = d::At<GmBoxAligned>(scratch, share, candidate, d::TimelineBoundsAt);
    work.contacts = {d::At<MeshContact>(scratch, share, candidate, d::TimelineRawContactsAt),
                     d::At<u32>(scratch, share, candidate, d::TimelineRawShapesAt),
                     d::At<u32>(scratch, share, candidate, d::TimelineRawSurfacesAt),
                     d::At<cuda::collision::CudaCollision>(scratch, share, candidate, d::TimelineContactsAt),
                     CandidateContactCapacity};
    work.raceContacts = d::At<CandidateRaceContactQueue>(scratch, share, candidate, d::TimelineRaceContactsAt);
    return work;
}

// The finish refinement's records of a timeline candidate, in its collision
// scratch record after the tick's working memory.
struct TimelineRefinementRecords {
    CudaCandidatePhysicsState* preTick = nullptr;
    CudaCandidatePhysicsState* substepStart = nullptr;
};

VANTOREL_HOST_DEVICE inline TimelineRefinementRecords TimelineCandidateRefinementRecords(
    cuda::collision::CudaCollisionScratch* scratch, u32 candidate)
{
    namespace d = candidate_scratch_detail;
    constexpr u64 share = sizeof(cuda::collision::CudaCollisionScratch);
    constexpr u64 alignment = alignof(CudaCandidatePhysicsState);
    u8* const end = d::At<u8>(scratch, share, candidate, d::TimelineRefinementAt);
    const u64 address = reinterpret_cast<u64>(end);
    auto* const records = reinterpret_cast<CudaCandidatePhysicsState*>(end + (d::AlignUp(address, alignment) - address));
    return {records, records + 1};
}

}  // namespace vantorel::simulation::gpu_kernels
