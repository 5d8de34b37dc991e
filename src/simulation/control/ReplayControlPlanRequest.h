#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/control/ReplayControlTick.h"

#include <optional>
#include <span>

namespace DodoFormat {
class ReplayGhostTrajectory;
}  // namespace DodoFormat

// What a control plan is built from. The events and the trajectory are
// borrowed and must outlive the build.
struct ReplayControlPlanRequest {
    explicit ReplayControlPlanRequest(std::span<const ReplayControlInputEvent> events) : inputEvents(events) {}

    // Neither a trajectory nor leading samples, and a fixed run length: the
    // plan is observed once, at its end.
    bool IsInputOnlyValidation() const
    {
        return trajectory == nullptr && requestedSamples == 0 && validationDurationMs >= 0;
    }

    // Whether the input time that a tick samples grows with the tick's time
    // over every plan the request can give, as it does unless the pre-start
    // reaches back before the input clock's start; only then can laying
    // resume at a later tick from what it held.
    bool SamplesInputsInTimeOrder() const;

    // The tick period; 0 is refused.
    u32 controlTickMs = 0;
    // Leading ghost samples to compare against.
    u32 requestedSamples = 0;
    // Run length after the pre-start; negative: no fixed end.
    s32 validationDurationMs = 0;
    // Pre-start length in simulation time.
    u32 validationPrestartMs = 0;
    // The input time of the race start.
    u32 inputTimeBaseMs = 0;
    // Copied into every tick before its own transitions.
    ReplayRaceTransitionActions baseActions;
    // The simulation time from which the race simulation runs.
    std::optional<s32> enableRaceSimulationAfterMs;
    // When the race spawn is taken; enableRaceSimulationAfterMs when absent.
    std::optional<s32> establishRaceSpawnAtMs;
    // One more, unobserved tick after the last.
    bool appendUnobservedTrailingTick = false;
    // Ghost samples to compare with; none when null.
    const DodoFormat::ReplayGhostTrajectory* trajectory = nullptr;
    // On the input clock, in time order.
    std::span<const ReplayControlInputEvent> inputEvents;
};
