// The entry points of a search batch's finish: the candidates' finish
// times refined, and the winner's state captured. Registered build only.

#include "simulation/gpu_kernels/KernelFacts.cuh"
#include "simulation/gpu_kernels/SearchFinishRefinement.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_kernels/SearchWinnerCapture.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

namespace vantorel::simulation::gpu_kernels {

using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;
using cuda_search_detail::SearchCollisionScratch;
using cuda_search_detail::SearchInputFlags;

// One thread per candidate slot.
template <typename State>
__global__ void RefineSearchFinishTimesKernel(
    const u8* deviceScene, const u8* deviceStaticConfiguration, const State* branchState,
    const DeviceControlState* branchControls, const CudaControlTick* baselineTicks, u32 baselineTickCount,
    u32 tickDurationMs, u32 prestartDurationMs, s64 branchTimeMs, s64 mutableBoundaryMs, s64 evaluationStartTimeMs,
    u32 windowEventCapacity, DeviceSample* candidateSamples, cuda::finish::Refinement* finishRefinements,
    const State* refinementStates, const u32* refinementIndices, const CudaSearchInputEvent* windowInputs,
    u32 windowInputCount, const CudaSearchInputEvent* candidateInputs, const s32* compactValues,
    const u32* compactOffsets, u32 compactInputCount, SearchInputFlags flags,
    cuda::candidate_events::CoalescedEditStorage editStorage, cuda::sparse_candidate_events::Storage sparseStorage,
    const u32* candidateWordsA, const u32* candidateStatuses, const u8* candidateFlags,
    SearchCollisionScratch collision, const volatile u32* cancellation, u32 candidateCount)
{
    const u32 slot = blockIdx.x * blockDim.x + threadIdx.x;
    if (slot >= candidateCount) {
        return;
    }
    RefineSearchFinishTime(
        KernelFacts(deviceScene, deviceStaticConfiguration),
        cuda_search_detail::RefineSearchFinishTimesParameters{
            deviceScene,       deviceStaticConfiguration, branchState,        branchControls,    baselineTicks,
            baselineTickCount, tickDurationMs,            prestartDurationMs, branchTimeMs,      mutableBoundaryMs,
            evaluationStartTimeMs, windowEventCapacity,   candidateSamples,   finishRefinements, refinementStates,
            refinementIndices, windowInputs,              windowInputCount,   candidateInputs,   compactValues,
            compactOffsets,    compactInputCount,         flags,              editStorage,       sparseStorage,
            candidateWordsA,   candidateStatuses,         candidateFlags,     collision,         cancellation,
            candidateCount},
        slot);
}

template __global__ void RefineSearchFinishTimesKernel<CudaCandidatePhysicsState>(
    const u8*, const u8*, const CudaCandidatePhysicsState*, const DeviceControlState*, const CudaControlTick*, u32,
    u32, u32, s64, s64, s64, u32, DeviceSample*, cuda::finish::Refinement*, const CudaCandidatePhysicsState*,
    const u32*, const CudaSearchInputEvent*, u32, const CudaSearchInputEvent*, const s32*, const u32*, u32,
    SearchInputFlags, cuda::candidate_events::CoalescedEditStorage, cuda::sparse_candidate_events::Storage,
    const u32*, const u32*, const u8*, SearchCollisionScratch, const volatile u32*, u32);

// One thread.
__global__ void CaptureSearchWinnerStateKernel(
    const u8* deviceScene, const u8* deviceStaticConfiguration, const CudaCandidateState* branchState,
    const DeviceControlState* branchControls, const CudaControlTick* baselineTicks, const DeviceSample* reductionOutput,
    const cuda::finish::Refinement* finishRefinements, u32 tickDurationMs, u32 prestartDurationMs, s64 branchTimeMs,
    s64 mutableBoundaryMs, s64 evaluationStartTimeMs, u32 windowEventCapacity, const CudaSearchInputEvent* windowInputs,
    u32 windowInputCount, const CudaSearchInputEvent* candidateInputs, const s32* compactValues,
    const u32* compactOffsets, u32 compactInputCount, SearchInputFlags flags,
    cuda::candidate_events::CoalescedEditStorage editStorage, cuda::sparse_candidate_events::Storage sparseStorage,
    u32 candidateCount, const u32* candidateWordsA, const u32* candidateStatuses, SearchCollisionScratch collision,
    CudaCandidateState* winnerState)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    CaptureSearchWinnerState(
        KernelFacts(deviceScene, deviceStaticConfiguration),
        cuda_search_detail::CaptureSearchWinnerStateParameters{
            deviceScene,     deviceStaticConfiguration, branchState,       branchControls,     baselineTicks,
            reductionOutput, finishRefinements,         tickDurationMs,    prestartDurationMs, branchTimeMs,
            mutableBoundaryMs, evaluationStartTimeMs,   windowEventCapacity, windowInputs,     windowInputCount,
            candidateInputs, compactValues,             compactOffsets,    compactInputCount,  flags,
            editStorage,     sparseStorage,             candidateCount,    candidateWordsA,    candidateStatuses,
            collision,       winnerState});
}

}  // namespace vantorel::simulation::gpu_kernels
