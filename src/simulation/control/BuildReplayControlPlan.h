#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/control/ReplayControlTickRuns.h"

#include <cstddef>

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
// it imply, as runs of equal ticks: memory and time follow the events and
// the targets, not the plan's length. Throws nothing. Before the ticks are
// laid a failure leaves the output untouched; after, it holds the ticks
// laid so far.
ReplayControlPlanBuildResult BuildReplayControlTickRuns(const ReplayControlPlanRequest& request,
                                                        ReplayControlTickRuns* out);

// Where laying picks up: the first tick to lay, and what laying held before it
// (ReplayControlTickRuns::StateBefore of a plan of the same request up to there).
struct ReplayControlResume {
    std::size_t firstTick = 0;
    ReplayControlLayingState state;
};

// The ticks from the resumed one on, exactly as laying the whole plan gives
// them; the output's tick 0 is the plan's tick resume.firstTick, and its
// target count counts the targets from there. Only the events that the
// resumed tick or a later one takes are read, so the request's events may
// start with them. Takes input-only requests; past tick 0, only those that
// sample their inputs in time order (InvalidRequest otherwise).
ReplayControlPlanBuildResult ResumeReplayControlTickRuns(const ReplayControlPlanRequest& request,
                                                         const ReplayControlResume& resume,
                                                         ReplayControlTickRuns* out);

// The most ticks a plan laid out one by one may hold: 2^24, 46 hours of
// 10 ms ticks in about 1.3 GB.
inline constexpr std::size_t MaxListedControlTicks = std::size_t{1} << 24;

// The plan as one list of ticks, for runs that read the whole list at once.
// A plan of more than MaxListedControlTicks ticks is refused with
// TickReservationFailed before its list is allocated.
ReplayControlPlanBuildResult BuildReplayControlPlan(const ReplayControlPlanRequest& request, ReplayControlPlan* out);
