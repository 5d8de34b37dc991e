#pragma once

#include "engine/core/Types.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <functional>
#include <optional>

// The collision substep of the finishing tick in which the race became
// completed.
struct ReplayFinishSubstep {
    // The time of the finishing tick, which is the simulation time at which
    // its step ends.
    u32 tickTimeMs = 0;
    // Carried along; the refinement does not read it.
    u32 tickPeriodMs = 0;
    // Elapsed time within the tick at which the substep starts.
    double substepStartSeconds = 0.0;
    float substepDurationSeconds = 0.0f;
};

// Runs the substep from its exact start state for the given duration and
// tells whether the race is then completed. Each call starts again from the
// same state; a longer duration that finishes is assumed for every duration
// beyond a finishing one.
using ReplayFinishProbe = std::function<bool(float durationSeconds)>;

// The finish instant to the nanosecond by bisection over the substep, counted
// from the tick's time plus the substep's start. Nothing when the inputs are
// unusable, when the whole substep does not finish the race, or when no
// one-nanosecond bracket results.
std::optional<vantorel::FinishTimeEstimate> RefineReplayFinishTime(const ReplayFinishSubstep& substep,
                                                                   const ReplayFinishProbe& probe);
