#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"

namespace vantorel::simulation {

std::array<void*, CudaSimulationKernelParameterCount> CudaSimulationKernelParameters(
    CudaSimulationKernelArguments& a) noexcept
{
    return {&a.deviceScene,
            &a.deviceStaticConfiguration,
            &a.branchState,
            &a.branchControls,
            &a.baselineTicks,
            &a.baselineTickCount,
            &a.evaluator,
            &a.conditionProgram,
            &a.conditionInstructionCount,
            &a.lastImprovementTimeSeconds,
            &a.lastRestartTimeSeconds,
            &a.currentTimeSeconds,
            &a.tickDurationMs,
            &a.prestartDurationMs,
            &a.branchTimeMs,
            &a.mutableBoundaryMs,
            &a.evaluationStartTimeMs,
            &a.evaluationTickCount,
            &a.firstCandidateId,
            &a.candidateCount,
            &a.baseline,
            &a.windowEventCapacity,
            &a.candidateSamples,
            &a.refinementStates,
            &a.refinementIndices,
            &a.windowInputs,
            &a.windowInputCount,
            &a.candidateInputs,
            &a.compactValues,
            &a.compactOffsets,
            &a.compactInputCount,
            &a.flags,
            &a.editStorage,
            &a.sparseStorage,
            &a.candidateWordsA,
            &a.candidateStatuses,
            &a.candidateFlags,
            &a.collision,
            &a.cancellation};
}

cuda::candidate_events::CoalescedEditStorage CudaCoalescedEditStorageFor(void* storage, u32 candidateCount,
                                                                         u32 editCapacity, u32 coalescedInputCount,
                                                                         bool narrow) noexcept
{
    cuda::candidate_events::CoalescedEditStorage edits;
    if (storage == nullptr) {
        return edits;
    }
    auto* base = static_cast<u8*>(storage);
    const u64 n = candidateCount;
    const u64 words = 4 * n * editCapacity;
    const auto at = [&](u64 offset) -> void* { return base + offset; };
    // Slots are numbered from 1 as the kernels know them.
    const auto slot = [&](std::size_t number, u64 offset) { edits.slots[number - 1] = at(offset); };
    slot(1, 0);
    slot(2, 4 * n);
    if (!narrow) {
        for (std::size_t array = 0; array < 5; ++array) {
            slot(3 + array, 8 * n + array * words);
        }
        slot(8, 8 * n + 5 * words);
    } else {
        slot(9, 8 * n);
        slot(4, 8 * n + words);
        slot(10, 8 * n + 2 * words);
        const u64 aligned = (8 * n + 2 * words + n * editCapacity + 3) / 4 * 4;
        slot(7, aligned);
        slot(11, aligned + words);
    }
    edits.candidateCount = candidateCount;
    edits.editCapacity = editCapacity;
    edits.coalescedInputCount = coalescedInputCount;
    return edits;
}

}  // namespace vantorel::simulation
