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

// The largest Canonical horizon for a countdown and a tick: the run's clock,
// a signed 32-bit count of ms, must reach past the countdown and the horizon
// by one tick. 0 when not even the countdown fits.
constexpr std::uint32_t PhysicsSandboxMaximumHorizonMs(std::uint32_t prestartDurationMs, std::uint32_t tickDurationMs)
{
    constexpr std::uint32_t clockLimitMs = 2147483647;
    if (tickDurationMs == 0 || prestartDurationMs > clockLimitMs - tickDurationMs) {
        return 0;
    }
    const std::uint32_t roomMs = clockLimitMs - prestartDurationMs - tickDurationMs;
    return roomMs - roomMs % tickDurationMs;
}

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
