/*
 * Holds the plain records that carry device pointers and settings into the search kernels. The
 * records are linked by the buffers they share: one kernel takes a buffer by writable pointer and
 * a later one takes it as const, as with the candidate statuses, samples and finish refinements.
 * Per-candidate arrays are indexed by slot, except the samples, which are shifted by one for the
 * incumbent. The pointers only borrow memory; nothing here allocates or frees it.
 */
#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The parameters of each search kernel, in the order its entry point takes
// them: the executor fills one record per launch, the entry point passes the
// same values on to the kernel's body, and a device launch takes the
// address of every field in order. State pointers are untyped: the variant
// that runs gives them their state type.
namespace vantorel::simulation::cuda_search_detail {

struct SeedCandidateBestSamplesParameters {
    // Needs one entry more than there are slots, since index 0 belongs to the incumbent and slot 0
    // uses index 1.
    DeviceSample* candidateSamples = nullptr;
    const DeviceSample* incumbentSample = nullptr;
};

// The writable pointers are the kernel's outputs and scratch. Its statuses and flags decide which
// slots the simulation runs at all.
struct GenerateSearchCandidatesParameters {
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    u32 tailInputCount = 0;
    const CudaSearchModifierConfiguration* modifiers = nullptr;
    u32 modifierCount = 0;
    const double* smoothWeights = nullptr;
    const DeviceControlState* branchControls = nullptr;
    u32 tickDurationMs = 0;
    u64 firstCandidateId = 0;
    u32 candidateCount = 0;
    bool baseline = false;
    bool useLegacyMutationPipelineForTesting = false;
    bool canonicalInputs = false;
    SearchInputFlags flags;
    u32 windowEventCapacity = 0;
    const u32* compactIndices = nullptr;
    u32 compactInputCount = 0;
    s32* compactValues = nullptr;
    DeviceSample* candidateSamples = nullptr;
    u32* mutationRecords = nullptr;
    CudaSearchInputEvent* candidateInputs = nullptr;
    CudaSearchInputEvent* inputScratchA = nullptr;
    CudaSearchInputEvent* inputScratchB = nullptr;
    u32* editIndexScratch = nullptr;
    const u32* sharedEligibleIndices = nullptr;
    u32 sharedEligibleCount = 0;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    u32* candidateWordsA = nullptr;
    u32* candidateWordsB = nullptr;
    // One packed word per slot, read through DeviceCandidateStatus; the simulation goes on only if
    // it holds Success.
    u32* candidateStatuses = nullptr;
    // Zero makes the simulation and the refinement skip the slot, whatever its status says.
    u8* candidateFlags = nullptr;
    const volatile u32* cancellation = nullptr;
};

// The generated inputs are read-only here, while the edit storage, statuses and flags can still be
// written before the simulation reads them.
struct EncodeSearchCandidateEditsParameters {
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    u32 windowEventCapacity = 0;
    const u32* candidateWordsA = nullptr;
    u32* editIndexScratch = nullptr;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    u32* candidateStatuses = nullptr;
    u8* candidateFlags = nullptr;
    u32 candidateCount = 0;
};

// Field names matter as well as their order: CandidateRunTimelineOf is a template that reads the
// clock fields by name from this record and the refinement's.
struct SimulateSearchCandidatesParameters {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    // Read as CudaCandidatePhysicsState, and also as CudaCandidateState when the slot has stunt
    // records, so the address must be valid as both. The physics state's schema version is checked
    // before a run.
    const void* branchState = nullptr;
    const DeviceControlState* branchControls = nullptr;
    const CudaControlTick* baselineTicks = nullptr;
    u32 baselineTickCount = 0;
    // Must not be null: its kind is read before the slot's status is even looked at.
    const CudaSearchEvaluatorConfiguration* evaluator = nullptr;
    // Null means that there is no condition and every evaluation tick may score.
    const CudaSearchConditionInstruction* conditionProgram = nullptr;
    u32 conditionInstructionCount = 0;
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
    double currentTimeSeconds = 0.0;
    // Must not be zero, because the first evaluation tick is found by dividing by it.
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    s64 branchTimeMs = 0;
    s64 mutableBoundaryMs = 0;
    // Must lie at least one tick after branchTimeMs: with a branch at 2000 and 10 ms ticks, 2010
    // gives baseline tick 0, while 2000 would wrap around below zero.
    s64 evaluationStartTimeMs = 0;
    // Counts from the first evaluation tick; ticks run before it don't use it up.
    u32 evaluationTickCount = 0;
    // A slot's candidate id is this plus the slot, so slot 4 of a batch starting at 300 is
    // candidate 304.
    u64 firstCandidateId = 0;
    u32 candidateCount = 0;
    // Marks the samples as not mutated and gives the condition an iteration count of 0.
    bool baseline = false;
    u32 windowEventCapacity = 0;
    DeviceSample* candidateSamples = nullptr;
    // One CudaCandidatePhysicsState per slot, written only when the target is the finish time and
    // refinementIndices is set.
    void* refinementStates = nullptr;
    // Null turns off the bookkeeping for the refinement, even for the finish-time target.
    u32* refinementIndices = nullptr;
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    const s32* compactValues = nullptr;
    const u32* compactOffsets = nullptr;
    u32 compactInputCount = 0;
    SearchInputFlags flags;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    // Copied into the sample as the candidate's input count.
    const u32* candidateWordsA = nullptr;
    // Read for the generation's result, then overwritten with the run's.
    u32* candidateStatuses = nullptr;
    const u8* candidateFlags = nullptr;
    // Holds each slot's step state, collision work and optional stunt records. The refinement
    // fetches its step state through its own record's field in the same way.
    SearchCollisionScratch collision;
    // Volatile because the host may set it while the kernel runs, so each look must read memory
    // again. Null means the run can't be cancelled.
    const volatile u32* cancellation = nullptr;
};

// Has no evaluator or condition: the simulation has already applied both when it chose which slots
// get a refinement index.
struct RefineSearchFinishTimesParameters {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    const void* branchState = nullptr;
    const DeviceControlState* branchControls = nullptr;
    const CudaControlTick* baselineTicks = nullptr;
    u32 baselineTickCount = 0;
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    s64 branchTimeMs = 0;
    s64 mutableBoundaryMs = 0;
    s64 evaluationStartTimeMs = 0;
    u32 windowEventCapacity = 0;
    DeviceSample* candidateSamples = nullptr;
    cuda::finish::Refinement* finishRefinements = nullptr;
    const void* refinementStates = nullptr;
    // An evaluation tick per slot, or NoFinishRefinement where there is nothing to do.
    const u32* refinementIndices = nullptr;
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    const s32* compactValues = nullptr;
    const u32* compactOffsets = nullptr;
    u32 compactInputCount = 0;
    SearchInputFlags flags;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    const u32* candidateWordsA = nullptr;
    // Const here, so a failed refinement shows in finishRefinements and not in the status.
    const u32* candidateStatuses = nullptr;
    const u8* candidateFlags = nullptr;
    SearchCollisionScratch collision;
    // Looked at once per slot before the work starts, not during the rerun.
    const volatile u32* cancellation = nullptr;
    u32 candidateCount = 0;
};

// Takes the reduction's output as input, so the reduction has to be complete before this kernel is
// launched.
struct CaptureSearchWinnerStateParameters {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    const void* branchState = nullptr;
    const DeviceControlState* branchControls = nullptr;
    const CudaControlTick* baselineTicks = nullptr;
    const DeviceSample* reductionOutput = nullptr;
    // Null unless the target is the finish time.
    const cuda::finish::Refinement* finishRefinements = nullptr;
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    s64 branchTimeMs = 0;
    s64 mutableBoundaryMs = 0;
    s64 evaluationStartTimeMs = 0;
    u32 windowEventCapacity = 0;
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    const s32* compactValues = nullptr;
    const u32* compactOffsets = nullptr;
    u32 compactInputCount = 0;
    SearchInputFlags flags;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    u32 candidateCount = 0;
    const u32* candidateWordsA = nullptr;
    const u32* candidateStatuses = nullptr;
    SearchCollisionScratch collision;
    // The only plain writable pointer in this record; the finalizing record takes a state of the
    // same name as const.
    CudaCandidateState* winnerState = nullptr;
};

// The incumbent pointers are writable here, while the seeding record reads the incumbent's sample
// as const, which is how a result can carry over into the next batch.
struct FinalizeSearchBatchParameters {
    const DeviceSample* reductionOutput = nullptr;
    const CudaCandidateState* winnerState = nullptr;
    const DeviceSample* candidateSamples = nullptr;
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    const s32* compactValues = nullptr;
    const u32* compactOffsets = nullptr;
    u32 compactInputCount = 0;
    SearchInputFlags flags;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    const u32* candidateWordsA = nullptr;
    const u32* candidateWordsB = nullptr;
    const u32* candidateStatuses = nullptr;
    const u8* candidateFlags = nullptr;
    u32 candidateCount = 0;
    // The capacity is a separate number from windowInputCount, so the two must not be swapped when
    // the record is filled.
    u32 windowEventCapacity = 0;
    u32 evaluationTickCount = 0;
    bool maximise = false;
    bool baseline = false;
    bool captureBestState = false;
    DeviceSample* incumbentSample = nullptr;
    CudaCandidateState* incumbentState = nullptr;
    CudaSearchInputEvent* incumbentInputs = nullptr;
    u32* incumbentInputCount = nullptr;
    u32* incumbentMutationCount = nullptr;
    DeviceBatchSummary* summary = nullptr;
};

}  // namespace vantorel::simulation::cuda_search_detail
