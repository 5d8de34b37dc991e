// The search kernels' entry points: the thin launch layer over the
// host-and-device code of this folder. Compiled twice by the CUDA compiler:
// as the registered variants, which read the session from the uploaded
// blocks, and with VANTOREL_SESSION_LINKED_FACTS into the LTO-IR that a
// session links with its own facts, where every fact is a constant.

#include "simulation/gpu_kernels/SearchCandidateGeneration.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchCandidateSimulation.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_kernels/SessionFacts.h"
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

// One thread: the incumbent's sample takes its place before the candidates'.
__global__ void SeedCandidateBestSamplesKernel(DeviceSample* candidateSamples, const DeviceSample* incumbentSample)
{
    if (blockIdx.x == 0 && threadIdx.x == 0) {
        candidateSamples[IncumbentSampleIndex] = *incumbentSample;
    }
}

// One thread per candidate slot. The tail inputs, the canonical flag, the
// shared eligible indices and the sparse storage serve the sparse encoding,
// which this generation does not write yet; the mutation records are not
// needed while every pass seeds its own engine.
__global__ void GenerateSearchCandidatesKernel(
    const CudaSearchInputEvent* windowInputs, u32 windowInputCount, u32 /*tailInputCount*/,
    const CudaSearchModifierConfiguration* modifiers, u32 modifierCount, const double* smoothWeights,
    const DeviceControlState* branchControls, u32 tickDurationMs, u64 firstCandidateId, u32 candidateCount,
    bool baseline, bool /*useLegacyMutationPipelineForTesting*/, bool /*canonicalInputs*/, SearchInputFlags flags,
    u32 windowEventCapacity, const u32* compactIndices, u32 compactInputCount, s32* compactValues,
    DeviceSample* candidateSamples, u32* /*mutationRecords*/, CudaSearchInputEvent* candidateInputs,
    CudaSearchInputEvent* inputScratchA, CudaSearchInputEvent* /*inputScratchB*/, u32* editIndexScratch,
    const u32* /*sharedEligibleIndices*/, u32 /*sharedEligibleCount*/,
    cuda::candidate_events::CoalescedEditStorage /*editStorage*/,
    cuda::sparse_candidate_events::Storage /*sparseStorage*/, u32* candidateWordsA, u32* candidateWordsB,
    u32* candidateStatuses, u8* candidateFlags, const volatile u32* cancellation)
{
    const u32 slot = blockIdx.x * blockDim.x + threadIdx.x;
    if (slot >= candidateCount) {
        return;
    }
    const SearchGenerationInputs in{windowInputs,  windowInputCount, modifiers,      modifierCount,
                                    smoothWeights, branchControls,   tickDurationMs, firstCandidateId,
                                    candidateCount, baseline,        flags,          windowEventCapacity,
                                    compactIndices, compactInputCount, cancellation};
    const SearchGenerationOutputs out{compactValues,  candidateSamples, candidateInputs, inputScratchA,
                                      editIndexScratch, candidateWordsA, candidateWordsB, candidateStatuses,
                                      candidateFlags};
    GenerateSearchCandidate(in, out, slot);
}

// The kernels simulate the slip-response car without the stunt rules; the
// other variants refuse every candidate, which also keeps their build small.
template <bool WithStunts, CudaHandlingSpecialization Handling>
inline constexpr bool SimulatesCandidates = !WithStunts && Handling == CudaHandlingSpecialization::Generic;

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
    if constexpr (SimulatesCandidates<WithStunts, Handling>) {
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

}  // namespace vantorel::simulation::gpu_kernels
