#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

#include <array>

namespace vantorel::simulation {

// The simulation kernel's parameters in their order, as one launch passes
// them; the state pointers are of the variant's state type.
struct CudaSimulationKernelArguments {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    const void* branchState = nullptr;
    const cuda_search_detail::DeviceControlState* branchControls = nullptr;
    const CudaControlTick* baselineTicks = nullptr;
    u32 baselineTickCount = 0;
    const CudaSearchEvaluatorConfiguration* evaluator = nullptr;
    const CudaSearchConditionInstruction* conditionProgram = nullptr;
    u32 conditionInstructionCount = 0;
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
    double currentTimeSeconds = 0.0;
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    s64 branchTimeMs = 0;
    s64 mutableBoundaryMs = 0;
    s64 evaluationStartTimeMs = 0;
    u32 evaluationTickCount = 0;
    u64 firstCandidateId = 0;
    u32 candidateCount = 0;
    bool baseline = false;
    u32 windowEventCapacity = 0;
    cuda_search_detail::DeviceSample* candidateSamples = nullptr;
    void* refinementStates = nullptr;
    u32* refinementIndices = nullptr;
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    const s32* compactValues = nullptr;
    const u32* compactOffsets = nullptr;
    u32 compactInputCount = 0;
    cuda_search_detail::SearchInputFlags flags;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    const u32* candidateWordsA = nullptr;
    u32* candidateStatuses = nullptr;
    const u8* candidateFlags = nullptr;
    cuda_search_detail::SearchCollisionScratch collision;
    const volatile u32* cancellation = nullptr;
};

inline constexpr std::size_t CudaSimulationKernelParameterCount = 39;

// The address of every parameter in order, as a driver launch takes them.
std::array<void*, CudaSimulationKernelParameterCount> CudaSimulationKernelParameters(
    CudaSimulationKernelArguments& arguments) noexcept;

// The coalesced edits of a batch of candidateCount laid over storage: the
// two per-candidate arrays, then the wide or the narrow edit arrays.
cuda::candidate_events::CoalescedEditStorage CudaCoalescedEditStorageFor(void* storage, u32 candidateCount,
                                                                         u32 editCapacity, u32 coalescedInputCount,
                                                                         bool narrow) noexcept;

}  // namespace vantorel::simulation
