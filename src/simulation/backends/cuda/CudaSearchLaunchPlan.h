#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

namespace vantorel::simulation {

inline constexpr u32 CudaGenerationBlockSize = 128;

// The grids of one search batch: candidate generation in blocks of 128
// threads, simulation in blocks of 32.
struct CudaSearchLaunchShape {
    u32 generationBlocks = 0;
    u32 simulationBlocks = 0;
};

CudaSearchLaunchShape CudaSearchLaunchShapeFor(u32 candidateCount) noexcept;

// How many rounds of resident blocks the simulation grid needs; the largest
// value when the device holds none of them.
u64 CudaSimulationWaves(u32 simulationBlocks, u32 multiprocessorCount, u32 activeBlocksPerMultiprocessor) noexcept;

// The launch bound of the simulation variant with the fewest waves: 16
// unless 17, and then 24, needs strictly fewer.
u32 ChooseCudaSimulationMinimumBlocks(u32 simulationBlocks, u32 multiprocessorCount,
                                      const CudaKernelMetrics& throughput, const CudaKernelMetrics& tail,
                                      const CudaKernelMetrics& denseTail) noexcept;

// Velocity and stunt points are maximised; the other targets minimised.
bool CudaSearchEvaluatorMaximises(CudaSearchEvaluatorKind kind) noexcept;

// Whether the candidates take the stunt rules: the branch runs them and the
// target may read their points (the finish time does not).
bool CudaSearchRunsStuntRules(bool branchStuntsEnabled, CudaSearchEvaluatorKind evaluator) noexcept;

// Which of the registered simulation kernels fits a branch: the full state
// with stunts, or the physics state alone, plain when the ticks allow it.
enum class CudaSimulationStateType : u32 { Physics, Full };

struct CudaRegisteredSimulationVariant {
    CudaSimulationStateType state = CudaSimulationStateType::Physics;
    bool withStunts = false;
    bool plainTicks = false;

    bool operator==(const CudaRegisteredSimulationVariant&) const = default;
};

CudaRegisteredSimulationVariant ChooseCudaRegisteredSimulationVariant(bool branchStuntsEnabled,
                                                                      CudaSearchEvaluatorKind evaluator,
                                                                      bool plainTicks) noexcept;

}  // namespace vantorel::simulation
