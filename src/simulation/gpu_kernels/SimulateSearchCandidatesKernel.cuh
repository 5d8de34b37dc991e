#pragma once

// The search's simulation kernel, a template over the state type, stunts and
// launch bound; the units that instantiate it choose the variants and how the
// kernel reads its facts (KernelFacts.cuh). The handling and the tick encoding
// come from those facts, so no template parameter names them: ptxas compiles
// every entry's whole call graph anew, and instances that differed only in
// such a name would multiply the build without changing a machine
// instruction. CUDA only.

#include "simulation/gpu_kernels/KernelFacts.cuh"
#include "simulation/gpu_kernels/SearchCandidateSimulation.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

namespace vantorel::simulation::gpu_kernels {

using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;
using cuda_search_detail::SearchCollisionScratch;
using cuda_search_detail::SearchInputFlags;

template <typename State, bool WithStunts, u32 MinimumBlocks>
__global__ void __launch_bounds__(cuda_search_detail::SearchSimulationBlockSize, MinimumBlocks) SimulateSearchCandidatesKernel(
    const u8* deviceScene, const u8* deviceStaticConfiguration, const State* branchState,
    const DeviceControlState* branchControls, const CudaControlTick* baselineTicks, u32 baselineTickCount,
    const CudaSearchEvaluatorConfiguration* evaluator, const CudaSearchConditionInstruction* conditionProgram,
    u32 conditionInstructionCount, double lastImprovementTimeSeconds, double lastRestartTimeSeconds,
    double currentTimeSeconds, u32 tickDurationMs, u32 prestartDurationMs, s64 branchTimeMs, s64 mutableBoundaryMs,
    s64 evaluationStartTimeMs, u32 evaluationTickCount, u64 firstCandidateId, u32 candidateCount, bool baseline,
    u32 windowEventCapacity, DeviceSample* candidateSamples, State* refinementStates, u32* refinementIndices,
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, const CudaSearchInputEvent* candidateInputs,
    const s32* compactValues, const u32* compactOffsets, u32 compactInputCount, SearchInputFlags flags,
    cuda::candidate_events::CoalescedEditStorage editStorage, cuda::sparse_candidate_events::Storage sparseStorage,
    const u32* candidateWordsA, u32* candidateStatuses, const u8* candidateFlags, SearchCollisionScratch collision,
    const volatile u32* cancellation)
{
    const u32 slot = blockIdx.x * blockDim.x + threadIdx.x;
    if (slot >= candidateCount) {
        return;
    }
#if !VANTOREL_SESSION_LINKED_FACTS
    // The executor launches a registered variant without stunts only where
    // the search runs no stunt rules; a session's kernel runs every search.
    if constexpr (!WithStunts) {
        collision.stunts = nullptr;
    }
#endif
    const cuda_search_detail::SimulateSearchCandidatesParameters parameters{
        deviceScene,         deviceStaticConfiguration, branchState,       branchControls,
        baselineTicks,       baselineTickCount,         evaluator,         conditionProgram,
        conditionInstructionCount, lastImprovementTimeSeconds, lastRestartTimeSeconds, currentTimeSeconds,
        tickDurationMs,      prestartDurationMs,        branchTimeMs,      mutableBoundaryMs,
        evaluationStartTimeMs, evaluationTickCount,     firstCandidateId,  candidateCount,
        baseline,            windowEventCapacity,       candidateSamples,  refinementStates,
        refinementIndices,   windowInputs,              windowInputCount,  candidateInputs,
        compactValues,       compactOffsets,            compactInputCount, flags,
        editStorage,         sparseStorage,             candidateWordsA,   candidateStatuses,
        candidateFlags,      collision,                 cancellation};
    SimulateSearchCandidate(KernelFacts(deviceScene, deviceStaticConfiguration), parameters, slot);
}

// One variant's explicit instantiation; a variant is instantiated in one unit only.
#define VANTOREL_SEARCH_KERNEL(State, Stunts, Blocks)                                                               \
    template __global__ void SimulateSearchCandidatesKernel<State, Stunts, Blocks>(                                 \
        const u8*, const u8*, const State*, const DeviceControlState*, const CudaControlTick*, u32,                 \
        const CudaSearchEvaluatorConfiguration*, const CudaSearchConditionInstruction*, u32, double, double, double, \
        u32, u32, s64, s64, s64, u32, u64, u32, bool, u32, DeviceSample*, State*, u32*, const CudaSearchInputEvent*,  \
        u32, const CudaSearchInputEvent*, const s32*, const u32*, u32, SearchInputFlags,                             \
        cuda::candidate_events::CoalescedEditStorage, cuda::sparse_candidate_events::Storage, const u32*, u32*,      \
        const u8*, SearchCollisionScratch, const volatile u32*);

}  // namespace vantorel::simulation::gpu_kernels
