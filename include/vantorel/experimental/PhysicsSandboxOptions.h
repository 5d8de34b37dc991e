#pragma once

#include "vantorel/simulation/SimulationBackend.h"

#include <cstdint>
#include <optional>

namespace vantorel::experimental {

enum class PhysicsSandboxTimelineMode : std::uint8_t {
    // The inputs recorded in the replay; the horizon is their duration.
    RecordedReplay = 0,
    // One input, the race-running switch pressed at 0 ms, and a horizon the
    // caller gives and may change; standalone maps load too.
    Canonical = 1,
};

struct PhysicsSandboxOptions {
    // Fixed for the sandbox's life.
    SimulationBackend backend = SimulationBackend::Reference;
    std::uint32_t tickDurationMs = 10;
    // The countdown simulated before race time 0; a multiple of the tick.
    std::uint32_t prestartDurationMs = 2600;
    PhysicsSandboxTimelineMode timelineMode = PhysicsSandboxTimelineMode::RecordedReplay;
    // Race time the control plan reaches: required in Canonical mode,
    // forbidden in RecordedReplay mode.
    std::optional<std::uint32_t> simulationHorizonMs;
    // With the Cuda backend, prepare the session's GPU search code at load.
    bool prepareCudaSearchSpecialization = false;
};

}  // namespace vantorel::experimental
