#pragma once

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"
#include "vantorel/experimental/PhysicsSandboxStateView.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel::experimental {

// What one GPU search batch cost: device memory, per-kernel times and the
// simulation kernel's launch shape.
struct PhysicsSandboxCudaSearchMetrics {
    std::uint64_t residentDeviceBytes = 0;
    std::uint64_t mutationDeviceBytes = 0;
    std::uint64_t candidateInputDeviceBytes = 0;
    std::uint64_t mutationScratchDeviceBytes = 0;
    std::uint64_t winnerSelectionDeviceBytes = 0;
    std::uint64_t hostToDeviceBytes = 0;
    std::uint64_t deviceToHostBytes = 0;
    double kernelMilliseconds = 0.0;
    double scoreInitializationKernelMilliseconds = 0.0;
    double mutationKernelMilliseconds = 0.0;
    double simulationKernelMilliseconds = 0.0;
    double finishRefinementKernelMilliseconds = 0.0;
    double winnerKernelMilliseconds = 0.0;
    double winnerReductionKernelMilliseconds = 0.0;
    double winnerStateCaptureKernelMilliseconds = 0.0;
    double finalizationKernelMilliseconds = 0.0;
    std::uint32_t simulationThreadsPerBlock = 0;
    std::uint32_t simulationRegistersPerThread = 0;
    std::uint64_t simulationLocalBytesPerThread = 0;
    std::uint32_t simulationActiveBlocksPerMultiprocessor = 0;
    double simulationTheoreticalOccupancy = 0.0;
};

// The baseline or one batch of a GPU search session, with its best run.
struct PhysicsSandboxCudaSearchBatch {
    std::uint64_t firstCandidateId = 0;
    std::uint32_t candidateCount = 0;
    std::uint32_t evaluatedCandidateCount = 0;
    std::uint64_t evaluatorCalls = 0;
    std::uint64_t totalMutationCount = 0;
    std::uint64_t mutationImprovementCount = 0;
    bool cancelled = false;
    bool bestChanged = false;
    bool bestValid = false;
    bool bestIsMutation = false;
    // Only for a best that came from a mutation.
    std::optional<std::uint64_t> bestCandidateId;
    std::uint64_t bestMutationCount = 0;
    std::uint32_t bestEvaluationTick = 0;
    double bestScore = 0.0;
    double bestTimeMs = 0.0;
    double bestDetail0 = 0.0;
    double bestDetail1 = 0.0;
    // Default when no state was captured.
    PhysicsSandboxStateView bestState;
    std::vector<PhysicsSandboxInputEvent> bestInputs;
    std::optional<PhysicsSandboxState> bestSnapshot;
    PhysicsSandboxCudaSearchMetrics metrics;
};

}  // namespace vantorel::experimental
