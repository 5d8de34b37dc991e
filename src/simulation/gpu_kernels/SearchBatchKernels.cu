// The entry points of a search batch's bookkeeping: the incumbent's seed,
// the candidates' generation and edit encoding, and the batch's
// finalisation. Registered build only.

#include "simulation/gpu_kernels/CoalescedEditEncoding.h"
#include "simulation/gpu_kernels/SearchBatchFinalization.h"
#include "simulation/gpu_kernels/SearchCandidateGeneration.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

namespace vantorel::simulation::gpu_kernels {

using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;
using cuda_search_detail::SearchCollisionScratch;
using cuda_search_detail::SearchInputFlags;

// One thread: the incumbent's sample takes its place before the candidates'.
__global__ void SeedCandidateBestSamplesKernel(DeviceSample* candidateSamples, const DeviceSample* incumbentSample)
{
    if (blockIdx.x == 0 && threadIdx.x == 0) {
        candidateSamples[IncumbentSampleIndex] = *incumbentSample;
    }
}

// One thread per candidate slot. The mutation records and the shared
// eligible indices are not needed while every pass seeds its own engine and
// finds its own events.
__global__ void GenerateSearchCandidatesKernel(
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, u32 tailInputCount,
    const CudaSearchModifierConfiguration* modifiers, u32 modifierCount, const double* smoothWeights,
    const DeviceControlState* branchControls, u32 tickDurationMs, u64 firstCandidateId, u32 candidateCount,
    bool baseline, bool useLegacyMutationPipelineForTesting, bool canonicalInputs, SearchInputFlags flags,
    u32 windowEventCapacity, const u32* compactIndices, u32 compactInputCount, s32* compactValues,
    DeviceSample* candidateSamples, u32* mutationRecords, CudaSearchInputEvent* candidateInputs,
    CudaSearchInputEvent* inputScratchA, CudaSearchInputEvent* inputScratchB, u32* editIndexScratch,
    const u32* sharedEligibleIndices, u32 sharedEligibleCount, cuda::candidate_events::CoalescedEditStorage editStorage,
    cuda::sparse_candidate_events::Storage sparseStorage, u32* candidateWordsA, u32* candidateWordsB,
    u32* candidateStatuses, u8* candidateFlags, const volatile u32* cancellation)
{
    const u32 slot = blockIdx.x * blockDim.x + threadIdx.x;
    if (slot >= candidateCount) {
        return;
    }
    GenerateSearchCandidate(
        cuda_search_detail::GenerateSearchCandidatesParameters{
            windowInputs,     windowInputCount, tailInputCount,  modifiers,         modifierCount,
            smoothWeights,    branchControls,   tickDurationMs,  firstCandidateId,  candidateCount,
            baseline,         useLegacyMutationPipelineForTesting, canonicalInputs,  flags,
            windowEventCapacity, compactIndices, compactInputCount, compactValues,   candidateSamples,
            mutationRecords,  candidateInputs,  inputScratchA,   inputScratchB,     editIndexScratch,
            sharedEligibleIndices, sharedEligibleCount, editStorage, sparseStorage, candidateWordsA,
            candidateWordsB,  candidateStatuses, candidateFlags, cancellation},
        slot);
}

// One thread per candidate slot.
__global__ void EncodeSearchCandidateEditsKernel(const CudaSearchInputEvent* windowInputs, u32 windowInputCount,
                                                 const CudaSearchInputEvent* candidateInputs, u32 windowEventCapacity,
                                                 const u32* candidateWordsA, u32* editIndexScratch,
                                                 cuda::candidate_events::CoalescedEditStorage editStorage,
                                                 u32* candidateStatuses, u8* candidateFlags, u32 candidateCount)
{
    EncodeSearchCandidateEdits(
        cuda_search_detail::EncodeSearchCandidateEditsParameters{windowInputs, windowInputCount, candidateInputs,
                                                                 windowEventCapacity, candidateWordsA,
                                                                 editIndexScratch, editStorage, candidateStatuses,
                                                                 candidateFlags, candidateCount},
        blockIdx.x * blockDim.x + threadIdx.x);
}

// One thread.
__global__ void FinalizeSearchBatchKernel(
    const DeviceSample* reductionOutput, const CudaCandidateState* winnerState, const DeviceSample* candidateSamples,
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, const CudaSearchInputEvent* candidateInputs,
    const s32* compactValues, const u32* compactOffsets, u32 compactInputCount, SearchInputFlags flags,
    cuda::candidate_events::CoalescedEditStorage editStorage, cuda::sparse_candidate_events::Storage sparseStorage,
    const u32* candidateWordsA, const u32* candidateWordsB, const u32* candidateStatuses, const u8* candidateFlags,
    u32 candidateCount, u32 windowEventCapacity, u32 evaluationTickCount, bool maximise, bool baseline,
    bool captureBestState, DeviceSample* incumbentSample, CudaCandidateState* incumbentState,
    CudaSearchInputEvent* incumbentInputs, u32* incumbentInputCount, u32* incumbentMutationCount,
    cuda_search_detail::DeviceBatchSummary* summary)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    FinalizeSearchBatch(cuda_search_detail::FinalizeSearchBatchParameters{
        reductionOutput,     winnerState,     candidateSamples, windowInputs,     windowInputCount,
        candidateInputs,     compactValues,   compactOffsets,   compactInputCount, flags,
        editStorage,         sparseStorage,   candidateWordsA,  candidateWordsB,  candidateStatuses,
        candidateFlags,      candidateCount,  windowEventCapacity, evaluationTickCount, maximise,
        baseline,            captureBestState, incumbentSample, incumbentState,   incumbentInputs,
        incumbentInputCount, incumbentMutationCount, summary});
}

}  // namespace vantorel::simulation::gpu_kernels
