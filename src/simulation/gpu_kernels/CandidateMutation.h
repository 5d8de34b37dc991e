#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateEventLists.h"
#include "simulation/gpu_kernels/CandidateMutators.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// One candidate of the general path: the window inputs run through the
// modifier pipeline in list order, pass i drawing from the engine seeded
// with its seed, the candidate id and i, and the result normalised, as the
// CPU's pipeline builds the candidate of that iteration index.
namespace vantorel::simulation::gpu_kernels {

// A candidate's own memory: its inputs and two scratch arrays, each with
// room for `capacity` entries.
struct CandidateMutationBuffers {
    CudaSearchInputEvent* inputs = nullptr;
    CudaSearchInputEvent* scratch = nullptr;
    u32* indexScratch = nullptr;
    u32 capacity = 0;
};

struct CandidateMutationResult {
    // False when the candidate outgrew its capacity or a modifier's kind has
    // no device form; the inputs are then unusable.
    bool built = false;
    u32 inputCount = 0;
    // Changed positions against the window inputs, plus the length change;
    // 0 means the candidate is the baseline.
    u64 mutationCount = 0;
};

struct CandidateMutationSetup {
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchModifierConfiguration* modifiers = nullptr;
    u32 modifierCount = 0;
    const double* smoothWeights = nullptr;
    const cuda_search_detail::DeviceControlState* branchControls = nullptr;
    u32 tickMs = 0;
};

VANTOREL_HOST_DEVICE inline bool RunMutationPass(const MutationPass& pass, CandidateEventList& list,
                                                 const CandidateMutationBuffers& buffers)
{
    switch (pass.modifier->kind) {
    case CudaSearchModifierKind::RandomSteering:
        return MutateRandomSteering(pass, list);
    case CudaSearchModifierKind::ExistingEvent:
        return MutateExistingEvents(pass, list, buffers.scratch, buffers.indexScratch);
    case CudaSearchModifierKind::SmoothSteering:
        return MutateSmoothSteering(pass, list);
    case CudaSearchModifierKind::InputInsertion:
        return MutateInputInsertion(pass, list, buffers.scratch);
    case CudaSearchModifierKind::InputDeletion:
        return MutateInputDeletion(pass, list);
    }
    return false;
}

VANTOREL_HOST_DEVICE inline CandidateMutationResult MutateCandidateInputs(const CandidateMutationSetup& setup,
                                                                          u64 candidateId,
                                                                          const CandidateMutationBuffers& buffers)
{
    CandidateMutationResult result;
    if (setup.windowInputCount > buffers.capacity) {
        return result;
    }
    CandidateEventList list{buffers.inputs, setup.windowInputCount, buffers.capacity};
    CopyEvents(setup.windowInputs, setup.windowInputCount, list.events);
    for (u32 i = 0; i < setup.modifierCount; ++i) {
        const MutationPass pass{&setup.modifiers[i], setup.smoothWeights, setup.branchControls, setup.tickMs,
                                candidateId, i};
        if (!RunMutationPass(pass, list, buffers)) {
            return result;
        }
    }
    KeepSuffixNormalized(list, setup.tickMs);
    result.built = true;
    result.inputCount = list.count;
    result.mutationCount = CountEventChanges(setup.windowInputs, setup.windowInputCount, list.events, list.count);
    return result;
}

}  // namespace vantorel::simulation::gpu_kernels
