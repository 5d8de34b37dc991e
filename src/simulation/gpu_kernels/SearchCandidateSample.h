#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_kernels/SessionFacts.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

namespace vantorel::simulation::gpu_kernels {

// A batch's samples: the incumbent's first, then one per candidate slot, so
// that the winner reduction over the first N + 1 weighs the batch against
// the incumbent.
inline constexpr u32 IncumbentSampleIndex = 0;

VANTOREL_HOST_DEVICE constexpr u32 CandidateSampleIndex(u32 slot)
{
    return slot + 1;
}

// A candidate's place in the search's order: after the incumbent's 0, so
// that an incumbent holds on a tie, then by id, as the CPU search commits.
VANTOREL_HOST_DEVICE inline u64 CandidateOrderKey(u64 candidateId)
{
    return candidateId == ~u64{0} ? candidateId : candidateId + 1;
}

// The sample a search candidate holds before it is scored: its identity and
// slot and no score, so that the winner reduction never picks it.
VANTOREL_HOST_DEVICE inline cuda_search_detail::DeviceSample UnscoredSearchSample(u64 firstCandidateId, u32 slot)
{
    cuda_search_detail::DeviceSample sample;
    sample.candidateId = firstCandidateId + slot;
    sample.orderKey = CandidateOrderKey(sample.candidateId);
    sample.slotIndex = slot;
    return sample;
}

// Whether a candidate can be simulated against this session at all: both
// blocks and the branch state must be of the layouts the kernels know.
template <typename Facts>
VANTOREL_HOST_DEVICE CudaSearchStatus SearchCandidatePreflight(const Facts& facts,
                                                               const CudaCandidatePhysicsState& branch)
{
    if (!SessionLayoutsMatch(facts) || branch.schemaVersion != CudaCandidatePhysicsState::SchemaVersion) {
        return CudaSearchStatus::UnsupportedConfiguration;
    }
    return CudaSearchStatus::Success;
}

}  // namespace vantorel::simulation::gpu_kernels
