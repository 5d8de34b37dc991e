#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"

#include <optional>

namespace DodoFormat {
class ReplayGhostTrajectory;
class ReplayInputTimeline;
}  // namespace DodoFormat

// What a control plan is built from. The timeline and the trajectory are
// borrowed and must outlive the build.
struct ReplayControlPlanRequest {
    explicit ReplayControlPlanRequest(const DodoFormat::ReplayInputTimeline& timeline) : inputTimeline(timeline) {}

    // Neither a trajectory nor leading samples, and a fixed run length: the
    // plan is observed once, at its end.
    bool IsInputOnlyValidation() const
    {
        return trajectory == nullptr && requestedSamples == 0 && validationDurationMs >= 0;
    }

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
    const DodoFormat::ReplayInputTimeline& inputTimeline;
};
