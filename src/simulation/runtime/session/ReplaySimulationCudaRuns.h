#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"
#include "simulation/runtime/session/ReplaySimulationTimelineResult.h"

#include <optional>
#include <span>
#include <string>

class ReplaySimulationSession;

// The GPU backend's runs of a session: a timeline run on the device from the
// session's current state, whose final state then replaces the session's,
// and the stunt time penalty as a device command. Over any device, so that
// the session's side is proven on the CPU; the session passes the
// process's.
struct ReplayCudaRunDevice {
    vantorel::simulation::CudaTimelineDeviceApi& device;
    // The session's uploaded map and car; null while not ready.
    const void* scene = nullptr;
    const void* configuration = nullptr;
};

// What a GPU run leaves besides its result: the last GPU message, and the
// metrics of its device timeline when it ran one.
struct ReplayCudaRunReport {
    std::string diagnostic;
    std::optional<vantorel::simulation::CudaTimelineExecutionMetrics> metrics;
};

// The ticks from the started session's state, encoded with the seed and the
// control cursor as candidate 0. The session's state changes only after
// the device's final state has passed the session's restore checks. The
// respawn count reported is the run's.
ReplaySimulationTimelineResult RunReplayTimelineOnCudaDevice(ReplaySimulationSession& session,
                                                             const ReplayCudaRunDevice& device,
                                                             std::span<const ReplayControlTick> ticks,
                                                             u32 validationSeed, u64 controlCursor,
                                                             ReplayCudaRunReport& report);

// No value without a run that scores stunts, or when the device command or
// the restore of its result fails (the report says which).
std::optional<u32> ApplyReplayStuntTimePenaltyOnCudaDevice(ReplaySimulationSession& session,
                                                           vantorel::simulation::CudaTimelineDeviceApi& device,
                                                           u32 overtimeMs, ReplayCudaRunReport& report);
