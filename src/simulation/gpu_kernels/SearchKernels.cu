// The kernels' entry points: the thin launch layer over the host-and-device
// code of this folder. Compiled twice by the CUDA compiler: as the
// registered kernels, which read the session from the uploaded blocks, and
// with VANTOREL_SESSION_LINKED_FACTS into the LTO-IR that a session links
// with its own facts, where every fact is a constant. Besides the search's
// kernels, the registered build holds those that run whole timelines,
// stunt commands and single pieces of a step.

#include "simulation/gpu_kernels/CoalescedEditEncoding.h"
#include "simulation/gpu_kernels/PieceCertificationKernels.h"
#include "simulation/gpu_kernels/SearchBatchFinalization.h"
#include "simulation/gpu_kernels/SearchCandidateGeneration.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchCandidateSimulation.h"
#include "simulation/gpu_kernels/SearchFinishRefinement.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_kernels/SearchWinnerCapture.h"
#include "simulation/gpu_kernels/SessionFacts.h"
#include "simulation/gpu_kernels/StepPieceExecution.h"
#include "simulation/gpu_kernels/StuntCommandExecution.h"
#include "simulation/gpu_kernels/TimelineCandidateRun.h"
#include "simulation/gpu_kernels/TimelineFinishRefinement.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

namespace vantorel::simulation::gpu_kernels {

using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;
using cuda_search_detail::SearchCollisionScratch;
using cuda_search_detail::SearchInputFlags;

#if VANTOREL_SESSION_LINKED_FACTS

}  // namespace vantorel::simulation::gpu_kernels

// Defined by the session's compiled facts.
namespace vantorel::simulation::cuda::research {
template <unsigned int Index>
__device__ unsigned int VantorelSessionTuningWord();
}
extern "C" __device__ const unsigned char* VantorelSessionConfigurationBytes();
extern "C" __device__ const unsigned char* VantorelSessionSceneBytes();
extern "C" __device__ unsigned long long VantorelSessionConfigurationBase();
extern "C" __device__ unsigned long long VantorelSessionSceneBase();

namespace vantorel::simulation::gpu_kernels {

struct LinkedSessionFacts {
    __device__ const u8* ConfigurationBytes() const { return VantorelSessionConfigurationBytes(); }
    __device__ const u8* SceneBytes() const { return VantorelSessionSceneBytes(); }
    __device__ const u8* ConfigurationBase() const
    {
        return reinterpret_cast<const u8*>(VantorelSessionConfigurationBase());
    }
    __device__ const u8* SceneBase() const { return reinterpret_cast<const u8*>(VantorelSessionSceneBase()); }
    template <u32 Index>
    __device__ u32 TuningWord() const
    {
        return cuda::research::VantorelSessionTuningWord<Index>();
    }
};

__device__ inline LinkedSessionFacts KernelFacts(const u8*, const u8*)
{
    return {};
}

#else

__device__ inline UploadedSessionFacts KernelFacts(const u8* scene, const u8* configuration)
{
    return {configuration, scene};
}

#endif

#if !VANTOREL_SESSION_LINKED_FACTS
// A session links only the simulation kernel; these run from the registered
// build alone.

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

// One block of one thread per candidate.
__global__ void ExecuteTimelineKernel(const u8* deviceScene, const u8* deviceStaticConfiguration,
                                      CudaCandidateState* states,
                                      const cuda_timeline_detail::DeviceTimelineDescriptor* descriptors,
                                      const CudaControlTick* ticks, CudaTimelineObservation* observations,
                                      cuda_timeline_detail::DeviceTimelineResult* results,
                                      cuda::collision::CudaCollisionScratch* collisionScratch, const u32* cancellation,
                                      u32 candidateCount)
{
    const u32 candidate = blockIdx.x;
    if (threadIdx.x != 0 || candidate >= candidateCount) {
        return;
    }
    ExecuteTimelineCandidate(KernelFacts(deviceScene, deviceStaticConfiguration),
                             cuda_timeline_detail::ExecuteTimelineParameters{
                                 deviceScene, deviceStaticConfiguration, states, descriptors, ticks, observations,
                                 results, collisionScratch, cancellation, candidateCount},
                             candidate);
}

// One block of one thread per candidate.
__global__ void RefineFinishTimesKernel(const u8* deviceScene, const u8* deviceStaticConfiguration,
                                        CudaCandidateState* states,
                                        const cuda_timeline_detail::DeviceTimelineDescriptor* descriptors,
                                        const CudaControlTick* ticks, const u8* refinementFlags,
                                        cuda::finish::Refinement* refinements,
                                        cuda::collision::CudaCollisionScratch* collisionScratch, u32 candidateCount)
{
    const u32 candidate = blockIdx.x;
    if (threadIdx.x != 0 || candidate >= candidateCount) {
        return;
    }
    RefineTimelineFinishTime(KernelFacts(deviceScene, deviceStaticConfiguration),
                             cuda_timeline_detail::RefineFinishTimesParameters{
                                 deviceScene, deviceStaticConfiguration, states, descriptors, ticks, refinementFlags,
                                 refinements, collisionScratch, candidateCount},
                             candidate);
}

// One thread.
__global__ void ExecuteStuntCommandsKernel(CudaRaceState* raceState, const CudaStuntCommand* commands,
                                           u32 commandCount, cuda_timeline_detail::DeviceStuntResult* result)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    ExecuteStuntCommands(cuda_timeline_detail::ExecuteStuntCommandsParameters{raceState, commands, commandCount, result});
}

// One thread.
__global__ void ExecuteStepPieceKernel(const u8* deviceScene, const u8* deviceStaticConfiguration,
                                       CudaCandidateState* state,
                                       cuda::collision::CudaCollisionScratch* collisionScratch, u32 piece, float dt,
                                       cuda_timeline_detail::DeviceStepPieceResult* result)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    ExecuteStepPiece(KernelFacts(deviceScene, deviceStaticConfiguration),
                     cuda_timeline_detail::ExecuteStepPieceParameters{deviceScene, deviceStaticConfiguration, state,
                                                                      collisionScratch, piece, dt, result});
}

#endif

template <typename State, bool WithStunts, bool PlainTicks, CudaHandlingSpecialization Handling, u32 MinimumBlocks>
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
    // The refusing variants stay small to build.
    if constexpr (SimulationVariantRunsCandidates(WithStunts, Handling)) {
        SimulateSearchCandidate(KernelFacts(deviceScene, deviceStaticConfiguration), parameters, slot);
    } else {
        RefuseSearchCandidate(parameters, slot);
    }
}

#define VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, Handling, Blocks)                                              \
    template __global__ void SimulateSearchCandidatesKernel<State, Stunts, Plain, CudaHandlingSpecialization::Handling, \
                                                            Blocks>(                                                \
        const u8*, const u8*, const State*, const DeviceControlState*, const CudaControlTick*, u32,                 \
        const CudaSearchEvaluatorConfiguration*, const CudaSearchConditionInstruction*, u32, double, double, double, \
        u32, u32, s64, s64, s64, u32, u64, u32, bool, u32, DeviceSample*, State*, u32*, const CudaSearchInputEvent*,  \
        u32, const CudaSearchInputEvent*, const s32*, const u32*, u32, SearchInputFlags,                             \
        cuda::candidate_events::CoalescedEditStorage, cuda::sparse_candidate_events::Storage, const u32*, u32*,      \
        const u8*, SearchCollisionScratch, const volatile u32*);

#define VANTOREL_SEARCH_KERNEL_BOUNDS(State, Stunts, Plain, Handling)                                               \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, Handling, 16)                                                      \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, Handling, 17)                                                      \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, Handling, 24)

#if VANTOREL_SESSION_LINKED_FACTS
// A session kernel runs every search of its session: physics states, any
// tick encoding, the handling its facts name.
VANTOREL_SEARCH_KERNEL_BOUNDS(CudaCandidatePhysicsState, false, false, Generic)
#else
#define VANTOREL_SEARCH_KERNEL_HANDLINGS(State, Stunts, Plain)                                                      \
    VANTOREL_SEARCH_KERNEL_BOUNDS(State, Stunts, Plain, Generic)                                                    \
    VANTOREL_SEARCH_KERNEL_BOUNDS(State, Stunts, Plain, Legacy)                                                     \
    VANTOREL_SEARCH_KERNEL_BOUNDS(State, Stunts, Plain, GearedDriveDry)                                             \
    VANTOREL_SEARCH_KERNEL_BOUNDS(State, Stunts, Plain, GearedDriveWater)

VANTOREL_SEARCH_KERNEL_HANDLINGS(CudaCandidatePhysicsState, false, true)
VANTOREL_SEARCH_KERNEL_HANDLINGS(CudaCandidatePhysicsState, false, false)
VANTOREL_SEARCH_KERNEL_HANDLINGS(CudaCandidateState, true, false)
#endif

#if !VANTOREL_SESSION_LINKED_FACTS
// The single-piece certification kernels, each one thread of the registered
// build.

__global__ void OrderCollisionsKernel(cuda::collision::CudaCollision* collisions, u32 count)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    OrderCollisions(cuda_timeline_detail::OrderCollisionsParameters{collisions, count});
}

__global__ void PlaceShapeWorldPoseKernel(const CudaVehicleCollisionShape* shapes, u32 shapeCount,
                                          const CudaCandidateState* state, u32 shapeIndex,
                                          cuda_timeline_detail::DeviceShapeWorldPoseResult* result)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    PlaceShapeWorldPose(cuda_timeline_detail::PlaceShapeWorldPoseParameters{shapes, shapeCount, state, shapeIndex, result});
}

__global__ void JudgeRaceContactKernel(CudaCandidateState* state, const CudaSceneActor* actor)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    JudgeRaceContact(cuda_timeline_detail::JudgeRaceContactParameters{state, actor});
}

__global__ void IntegratePreCollisionDynamicsKernel(CudaDynamicBodyState* bodies, const float* steps, u32 count)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    IntegratePreCollisionDynamics(cuda_timeline_detail::IntegratePreCollisionDynamicsParameters{bodies, steps, count});
}
#endif

}  // namespace vantorel::simulation::gpu_kernels
