/*
 * Sizes a batch's launches in blocks and chooses which simulation kernel runs them. The block
 * count feeds an estimate of waves, meaning rounds of resident blocks, and the bound with the
 * fewest waves wins. Separately, the evaluator and the branch's stunt setting decide the state
 * type.
 */
#include "simulation/backends/cuda/CudaSearchLaunchPlan.h"

namespace vantorel::simulation {

namespace cuda_search_launch_plan_detail {

u32 BlocksFor(u32 count, u32 blockSize) noexcept
{
    // Rounds up: 33 candidates in blocks of 32 give 64 / 32 = 2, and 0 gives 0. The sum is widened
    // so that counts near the u32 limit do not wrap.
    return static_cast<u32>((static_cast<u64>(count) + blockSize - 1) / blockSize);
}

}  // namespace cuda_search_launch_plan_detail

CudaSearchLaunchShape CudaSearchLaunchShapeFor(u32 candidateCount) noexcept
{
    using cuda_search_launch_plan_detail::BlocksFor;
    return {BlocksFor(candidateCount, CudaGenerationBlockSize), BlocksFor(candidateCount, CudaSimulationBlockSize)};
}

u64 CudaSimulationWaves(u32 simulationBlocks, u32 multiprocessorCount, u32 activeBlocksPerMultiprocessor) noexcept
{
    const u64 resident = static_cast<u64>(multiprocessorCount) * activeBlocksPerMultiprocessor;
    // A kernel with no resident blocks gets the largest count, so it loses to any usable one and
    // the division by zero is avoided.
    if (resident == 0) {
        return ~u64{0};
    }
    return (static_cast<u64>(simulationBlocks) + resident - 1) / resident;
}

u32 ChooseCudaSimulationMinimumBlocks(u32 simulationBlocks, u32 multiprocessorCount,
                                      const CudaKernelMetrics& throughput, const CudaKernelMetrics& tail,
                                      const CudaKernelMetrics& denseTail) noexcept
{
    u32 chosen = CudaThroughputMinimumBlocks;
    u64 waves = CudaSimulationWaves(simulationBlocks, multiprocessorCount, throughput.activeBlocksPerMultiprocessor);
    const u64 tailWaves = CudaSimulationWaves(simulationBlocks, multiprocessorCount, tail.activeBlocksPerMultiprocessor);
    // Strictly fewer waves are required, so ties keep the earlier choice. With 100 blocks on 10
    // multiprocessors, 4, 5 and 6 active blocks give 3, 2 and 2 waves, and the tail is chosen.
    if (tailWaves < waves) {
        chosen = CudaTailMinimumBlocks;
        waves = tailWaves;
    }
    if (CudaSimulationWaves(simulationBlocks, multiprocessorCount, denseTail.activeBlocksPerMultiprocessor) < waves) {
        chosen = CudaDenseTailMinimumBlocks;
    }
    return chosen;
}

bool CudaSearchEvaluatorMaximises(CudaSearchEvaluatorKind kind) noexcept
{
    return kind == CudaSearchEvaluatorKind::Velocity || kind == CudaSearchEvaluatorKind::StuntPoints;
}

bool CudaSearchRunsStuntRules(bool branchStuntsEnabled, CudaSearchEvaluatorKind evaluator) noexcept
{
    return branchStuntsEnabled && evaluator != CudaSearchEvaluatorKind::FinishTime;
}

CudaRegisteredSimulationVariant ChooseCudaRegisteredSimulationVariant(bool branchStuntsEnabled,
                                                                      CudaSearchEvaluatorKind evaluator,
                                                                      bool plainTicks) noexcept
{
    if (CudaSearchRunsStuntRules(branchStuntsEnabled, evaluator)) {
        // plainTicks is dropped here because the stub lookup knows the full state only without it.
        return {CudaSimulationStateType::Full, true, false};
    }
    return {CudaSimulationStateType::Physics, false, plainTicks};
}

}  // namespace vantorel::simulation
