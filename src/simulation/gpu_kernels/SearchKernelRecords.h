#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaRaceStateRecords.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <cstddef>

// The records that only the search executor and its kernels share, as the
// kernels' parameters carry them.
namespace vantorel::simulation::cuda_search_detail {

// Threads per block of the simulation kernels.
inline constexpr u32 SearchSimulationBlockSize = 32;

// The best sample of one candidate, or of the incumbent.
struct DeviceSample {
    double score = 0.0;
    double timeMs = 0.0;
    double detail0 = 0.0;
    double detail1 = 0.0;
    u64 candidateId = 0;
    u64 orderKey = ~u64{0};
    u32 slotIndex = ~u32{0};
    u32 evaluationTick = 0;
    u32 inputCount = ~u32{0};
    bool valid = false;
    bool mutation = false;
    bool preciseFinish = false;
};

// The input channels in force at the mutable boundary.
struct DeviceControlState {
    u8 accelerate = 0;
    u8 brake = 0;
    u8 steerRight = 0;
    u8 steerLeft = 0;
    u32 steerLeftTimeMs = 0;
    u32 steerRightTimeMs = 0;
    u32 steerTimeMs = 0;
    s32 steerValue = 0;
    u32 accelerateTimeMs = 0;
    u32 brakeTimeMs = 0;
    u32 gasTimeMs = 0;
    s32 gasValue = 0;
    s64 steerLeftEventTimeMs = 0;
    s64 steerRightEventTimeMs = 0;
    s64 steerEventTimeMs = 0;
    s64 accelerateEventTimeMs = 0;
    s64 brakeEventTimeMs = 0;
    s64 gasEventTimeMs = 0;
};

// Which encodings the candidates' inputs take in this executor.
struct SearchInputFlags {
    bool compactSteering = false;
    bool coalescedEdits = false;
    bool sparseEvents = false;
};

// A search candidate's stunt records, which its share of the collision
// scratch has no room for: the race's stunt run and the number of stunts it
// scored (the score does not read the stunts themselves).
struct SearchCandidateStunts {
    CudaStuntState run;
    u32 scoredCount = 0;
};

// The per-candidate collision working memory, one slot per candidate, and
// the candidates' stunt records where the search runs the stunt rules.
struct SearchCollisionScratch {
    cuda::collision::CudaCollisionSearchTile* tilesA = nullptr;
    cuda::collision::CudaCollisionSearchTile* tilesB = nullptr;
    GmIso4* shapePoses = nullptr;
    GmBoxAligned* shapeBounds = nullptr;
    cuda::collision::CudaCollisionSurfaceHit* surfaceHits = nullptr;
    cuda::collision::CudaCollisionMeshRange* meshRanges = nullptr;
    u32* words = nullptr;
    u16* shorts = nullptr;
    u32 capacity = 0;
    u32 collisionShapeCount = 0;
    SearchCandidateStunts* stunts = nullptr;
};

// What the finalisation kernel reports of a batch.
struct DeviceBatchSummary {
    s32 status = 0;
    u32 evaluatedCandidateCount = 0;
    u64 evaluatorCalls = 0;
    u64 totalMutationCount = 0;
    u64 mutationImprovementCount = 0;
    u32 bestInputCount = 0;
    bool bestChanged = false;
    bool hasBest = false;
    bool bestMutation = false;
    u64 bestCandidateId = 0;
    u32 bestMutationCount = 0;
};

// A candidate's word in the statuses: its CudaSearchStatus in the low byte
// and, once simulated, how many ticks its target scored in the rest,
// saturated. The generation writes plain statuses, which read as no calls.
struct DeviceCandidateStatus {
    static constexpr u32 StatusMask = 0xFFu;
    static constexpr u32 MaximumEvaluatorCalls = 0xFFFFFFu;

    u32 word = 0;

    VANTOREL_HOST_DEVICE static DeviceCandidateStatus Of(u32 status, u64 evaluatorCalls)
    {
        const u64 calls = evaluatorCalls > MaximumEvaluatorCalls ? MaximumEvaluatorCalls : evaluatorCalls;
        return {(status & StatusMask) | (static_cast<u32>(calls) << 8)};
    }
    VANTOREL_HOST_DEVICE u32 Status() const { return word & StatusMask; }
    VANTOREL_HOST_DEVICE u32 EvaluatorCalls() const { return word >> 8; }
};

}  // namespace vantorel::simulation::cuda_search_detail

namespace vantorel::simulation::cuda::finish {

// One candidate's refined finish instant.
struct Refinement {
    bool resolved = false;
    bool failed = false;
    u8 zero0[6]{};
    FinishTimeEstimate estimate;
};

static_assert(sizeof(Refinement) == 32 && offsetof(Refinement, estimate) == 8);

}  // namespace vantorel::simulation::cuda::finish

namespace vantorel::simulation::cuda::candidate_events {

// The coalesced edits of one batch: eleven slots into one storage block,
// wide or narrow as the executor divided it.
struct CoalescedEditStorage {
    void* slots[11]{};
    u32 candidateCount = 0;
    u32 editCapacity = 0;
    u32 coalescedInputCount = 0;
};

}  // namespace vantorel::simulation::cuda::candidate_events

namespace vantorel::simulation::cuda::sparse_candidate_events {

struct Storage {
    u32* countsA = nullptr;
    u32* countsB = nullptr;
    void* eventsA = nullptr;
    void* eventsB = nullptr;
    u32 candidateCount = 0;
    u32 windowCapacity = 0;
};

}  // namespace vantorel::simulation::cuda::sparse_candidate_events
