#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

#include <span>

namespace vantorel::simulation {

// A timeline batch on the given device: the candidates' states, ticks and
// observation slots in one array each, the timeline kernel, the finish
// refinement for candidates that completed the race without an estimate,
// the outputs, the winner and the metrics. Every device buffer and event
// lives only inside the call. ExecuteCudaTimelineBatch runs it on the
// process's device.
CudaTimelineBatchResult ExecuteCudaTimelineBatchOn(CudaTimelineDeviceApi& device, const void* deviceScene,
                                                   const void* deviceStaticConfiguration,
                                                   std::span<const CudaCandidateTimelineInput> candidates,
                                                   bool cancellationRequested) noexcept;

// Adds one candidate's ticks and observed ticks to a batch's running totals;
// when either would pass the batch's limit (100,000,000 ticks, 10,000,000
// observed ticks) it leaves them and returns the limit's diagnostic.
const char* CountCudaTimelineCandidate(u64 tickCount, u64 observedCount, u64& ticks, u64& observed) noexcept;

}  // namespace vantorel::simulation
