/*
 * Declares, without bodies, the kernels that take a search batch from seeded samples to an updated
 * incumbent. They exchange results through device buffers, and const shows the direction:
 * generation takes candidateInputs and candidateWordsA writable, while simulation, refinement,
 * winner capture and finalization take them const and so have to run after it. Parameter names are
 * not part of a function's type. Swapping two neighbours of the same type here therefore still
 * links and passes the record check in the stub lookup, yet whoever fills a record by these names
 * would hand the kernel the wrong buffer.
 */
#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The search's entry points (the .cu files of simulation/gpu_kernels) as the
// host compiler sees them. The CUDA compiler gives each kernel a host stub of
// the same name and type in the object of its unit, and a runtime launch
// names the kernel by the address of its stub. A declaration here that differs from the kernel in
// namespace, name, template parameters or parameter types names a stub
// that does not exist, and the library does not link. Host code only.
namespace vantorel::simulation::gpu_kernels {

// Unlike the other kernels it takes no candidate count, so the launch size has to match the number
// of samples the buffer holds.
void SeedCandidateBestSamplesKernel(cuda_search_detail::DeviceSample* candidateSamples,
                                    const cuda_search_detail::DeviceSample* incumbentSample);

// The buffers for every way of holding candidate inputs are in one signature, and flags travels
// with them. The later kernels that take flags need the same value and storages, or they would
// read a form that generation did not write. Candidate ids are 64 bits wide and the count 32, so
// ids can pass 4294967295 over many batches while positions inside a batch stay u32. The
// cancellation word is volatile because it may change while the kernel runs.
void GenerateSearchCandidatesKernel(
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, u32 tailInputCount,
    const CudaSearchModifierConfiguration* modifiers, u32 modifierCount, const double* smoothWeights,
    const cuda_search_detail::DeviceControlState* branchControls, u32 tickDurationMs, u64 firstCandidateId,
    u32 candidateCount, bool baseline, bool useLegacyMutationPipelineForTesting, bool canonicalInputs,
    cuda_search_detail::SearchInputFlags flags, u32 windowEventCapacity, const u32* compactIndices,
    u32 compactInputCount, s32* compactValues, cuda_search_detail::DeviceSample* candidateSamples,
    u32* mutationRecords, CudaSearchInputEvent* candidateInputs, CudaSearchInputEvent* inputScratchA,
    CudaSearchInputEvent* inputScratchB, u32* editIndexScratch, const u32* sharedEligibleIndices,
    u32 sharedEligibleCount, cuda::candidate_events::CoalescedEditStorage editStorage,
    cuda::sparse_candidate_events::Storage sparseStorage, u32* candidateWordsA, u32* candidateWordsB,
    u32* candidateStatuses, u8* candidateFlags, const volatile u32* cancellation);

// MinimumBlocks has to stay the last template argument, directly after a bool, and the kernel has
// to keep its name: FindCudaSearchKernelVariants recognises the variants by that text in their
// mangled names. With no body here, each combination named by the host needs an explicit
// instantiation in the kernel's own unit. candidateStatuses is still writable at this stage, but
// candidateFlags is already const.
template<typename State, bool WithStunts, u32 MinimumBlocks>
void SimulateSearchCandidatesKernel(
    const u8* deviceScene, const u8* deviceStaticConfiguration, const State* branchState,
    const cuda_search_detail::DeviceControlState* branchControls, const CudaControlTick* baselineTicks,
    u32 baselineTickCount, const CudaSearchEvaluatorConfiguration* evaluator,
    const CudaSearchConditionInstruction* conditionProgram, u32 conditionInstructionCount,
    double lastImprovementTimeSeconds, double lastRestartTimeSeconds, double currentTimeSeconds, u32 tickDurationMs,
    u32 prestartDurationMs, s64 branchTimeMs, s64 mutableBoundaryMs, s64 evaluationStartTimeMs,
    u32 evaluationTickCount, u64 firstCandidateId, u32 candidateCount, bool baseline, u32 windowEventCapacity,
    cuda_search_detail::DeviceSample* candidateSamples, State* refinementStates, u32* refinementIndices,
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, const CudaSearchInputEvent* candidateInputs,
    const s32* compactValues, const u32* compactOffsets, u32 compactInputCount,
    cuda_search_detail::SearchInputFlags flags, cuda::candidate_events::CoalescedEditStorage editStorage,
    cuda::sparse_candidate_events::Storage sparseStorage, const u32* candidateWordsA, u32* candidateStatuses,
    const u8* candidateFlags, cuda_search_detail::SearchCollisionScratch collision,
    const volatile u32* cancellation);

// Takes candidateInputs const and candidateFlags writable, while the simulation takes the flags
// const. When it is launched, its place is therefore after generation and before the simulation.
void EncodeSearchCandidateEditsKernel(const CudaSearchInputEvent* windowInputs, u32 windowInputCount,
                                      const CudaSearchInputEvent* candidateInputs, u32 windowEventCapacity,
                                      const u32* candidateWordsA, u32* editIndexScratch,
                                      cuda::candidate_events::CoalescedEditStorage editStorage,
                                      u32* candidateStatuses, u8* candidateFlags, u32 candidateCount);

// State has to be the type the simulation ran with, since refinementStates is the array the
// simulation fills as State*; another type would give a different element size and layout. By this
// stage candidateStatuses is const, and results go to finishRefinements and candidateSamples.
template<typename State>
void RefineSearchFinishTimesKernel(
    const u8* deviceScene, const u8* deviceStaticConfiguration, const State* branchState,
    const cuda_search_detail::DeviceControlState* branchControls, const CudaControlTick* baselineTicks,
    u32 baselineTickCount, u32 tickDurationMs, u32 prestartDurationMs, s64 branchTimeMs, s64 mutableBoundaryMs,
    s64 evaluationStartTimeMs, u32 windowEventCapacity, cuda_search_detail::DeviceSample* candidateSamples,
    cuda::finish::Refinement* finishRefinements, const State* refinementStates, const u32* refinementIndices,
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, const CudaSearchInputEvent* candidateInputs,
    const s32* compactValues, const u32* compactOffsets, u32 compactInputCount,
    cuda_search_detail::SearchInputFlags flags, cuda::candidate_events::CoalescedEditStorage editStorage,
    cuda::sparse_candidate_events::Storage sparseStorage, const u32* candidateWordsA, const u32* candidateStatuses,
    const u8* candidateFlags, cuda_search_detail::SearchCollisionScratch collision, const volatile u32* cancellation,
    u32 candidateCount);

// Works on the full CudaCandidateState even when the batch was simulated with the smaller physics
// state. It has no parameter for the simulation's refinementStates, so it takes the branch state
// and the candidate inputs instead, and needs the reduction output to know the winner. The timing
// arguments have to equal those of the simulation for the captured state to belong to the winning
// sample.
void CaptureSearchWinnerStateKernel(
    const u8* deviceScene, const u8* deviceStaticConfiguration, const CudaCandidateState* branchState,
    const cuda_search_detail::DeviceControlState* branchControls, const CudaControlTick* baselineTicks,
    const cuda_search_detail::DeviceSample* reductionOutput, const cuda::finish::Refinement* finishRefinements,
    u32 tickDurationMs, u32 prestartDurationMs, s64 branchTimeMs, s64 mutableBoundaryMs, s64 evaluationStartTimeMs,
    u32 windowEventCapacity, const CudaSearchInputEvent* windowInputs, u32 windowInputCount,
    const CudaSearchInputEvent* candidateInputs, const s32* compactValues, const u32* compactOffsets,
    u32 compactInputCount, cuda_search_detail::SearchInputFlags flags,
    cuda::candidate_events::CoalescedEditStorage editStorage, cuda::sparse_candidate_events::Storage sparseStorage,
    u32 candidateCount, const u32* candidateWordsA, const u32* candidateStatuses,
    cuda_search_detail::SearchCollisionScratch collision, CudaCandidateState* winnerState);

// Runs last: it takes the reduction output, winner state and candidate buffers const, and the
// incumbent's sample, state, inputs and counts writable. The evaluator is not passed, so the
// direction of comparison arrives as maximise. candidateWordsA, candidateWordsB and
// candidateStatuses share one type and stand side by side, as do the three bools, so their order
// is not protected by the type check.
void FinalizeSearchBatchKernel(
    const cuda_search_detail::DeviceSample* reductionOutput, const CudaCandidateState* winnerState,
    const cuda_search_detail::DeviceSample* candidateSamples, const CudaSearchInputEvent* windowInputs,
    u32 windowInputCount, const CudaSearchInputEvent* candidateInputs, const s32* compactValues,
    const u32* compactOffsets, u32 compactInputCount, cuda_search_detail::SearchInputFlags flags,
    cuda::candidate_events::CoalescedEditStorage editStorage, cuda::sparse_candidate_events::Storage sparseStorage,
    const u32* candidateWordsA, const u32* candidateWordsB, const u32* candidateStatuses, const u8* candidateFlags,
    u32 candidateCount, u32 windowEventCapacity, u32 evaluationTickCount, bool maximise, bool baseline,
    bool captureBestState, cuda_search_detail::DeviceSample* incumbentSample, CudaCandidateState* incumbentState,
    CudaSearchInputEvent* incumbentInputs, u32* incumbentInputCount, u32* incumbentMutationCount,
    cuda_search_detail::DeviceBatchSummary* summary);

}  // namespace vantorel::simulation::gpu_kernels
