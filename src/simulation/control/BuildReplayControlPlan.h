#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "simulation/control/ReplayControlTick.h"

// The values are fixed: the replay validation maps them to its own reasons.
enum class ReplayControlPlanBuildResult : u32 {
    Success = 0,
    InvalidRequest = 1,
    TargetAllocationFailed = 2,
    TargetTimeOutOfRange = 3,
    NonFiniteTarget = 4,
    TickReservationFailed = 5,
    TickAllocationFailed = 6,
    MissingComparisonTarget = 7,
    MissingOutput = 8,
};

// Lays one tick per period from the first period to the last observation,
// each with the controls and race transitions that the input events up to
// it imply. Throws nothing. Before the ticks are laid a failure leaves the
// output untouched; after, it holds the ticks laid so far.
ReplayControlPlanBuildResult BuildReplayControlPlan(const ReplayControlPlanRequest& request, ReplayControlPlan* out);
