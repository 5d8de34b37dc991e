#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A timeline batch: candidates, each from its own state through its own
// control ticks, with their outcomes, observations, metrics and a winner.
namespace vantorel::simulation {

enum class CudaTimelineStatus : u32 {
    Success = 0,
    InvalidArgument = 1,
    SchemaMismatch = 2,
    CapacityExceeded = 3,
    Cancelled = 4,
    DeviceFailure = 5,
    UnsupportedPhysicsTransition = 6,
};

// "success", "invalid_argument", ...; "unknown" outside the table.
const char* CudaTimelineStatusName(CudaTimelineStatus status) noexcept;

struct CudaCandidateTimelineInput {
    CudaCandidateState initialState;
    std::vector<CudaControlTick> ticks;
};

struct CudaCandidateTimelineOutput {
    CudaTimelineStatus status = CudaTimelineStatus::InvalidArgument;
    // None failed.
    u32 failureTick = 0xFFFFFFFFu;
    u32 failureDetail = 0;
    u32 executedTickCount = 0;
    u32 executedRespawnCount = 0;
    CudaCandidateState finalState;
    std::vector<CudaTimelineObservation> observations;
};

struct CudaTimelineExecutionMetrics {
    u64 candidateCount = 0;
    u64 tickCount = 0;
    u64 observationCapacity = 0;
    u64 hostToDeviceBytes = 0;
    u64 deviceToHostBytes = 0;
    u64 peakDeviceBytes = 0;
    double allocationMilliseconds = 0.0;
    double transferMilliseconds = 0.0;
    double kernelMilliseconds = 0.0;
    double synchronizationMilliseconds = 0.0;
};

struct CudaTimelineBatchResult {
    CudaTimelineStatus status = CudaTimelineStatus::InvalidArgument;
    // One per input candidate, in the same order.
    std::vector<CudaCandidateTimelineOutput> candidates;
    CudaTimelineExecutionMetrics metrics;
    // Into candidates.
    std::optional<std::size_t> winnerCandidateIndex;
    // The winner's final candidate id.
    std::optional<u32> winnerCandidateId;
    std::string diagnostic;
};

// The best successful output: stunt score in stunts runs, completion, laps,
// checkpoint events, finish estimate, last prepare time, last finite
// comparison distance, respawns, then the smaller candidate id; ties keep
// the earlier index. None when no output succeeded.
std::optional<std::size_t> SelectCudaTimelineWinner(std::span<const CudaCandidateTimelineOutput> outputs) noexcept;

// The device scene and static configuration are the addresses of the
// uploaded images; a cancellation asked for here reaches the kernels once,
// before they start. Without GPU support: DeviceFailure, nothing examined.
// Defined with the GPU backend (simulation/backends/cuda).
CudaTimelineBatchResult ExecuteCudaTimelineBatch(const void* deviceScene, const void* deviceStaticConfiguration,
                                                 std::span<const CudaCandidateTimelineInput> candidates,
                                                 bool cancellationRequested = false) noexcept;

}  // namespace vantorel::simulation
