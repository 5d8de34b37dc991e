#include "simulation/control/BuildReplayControlPlan.h"

#include "engine/core/math/FiniteValues.h"
#include "format/replay/ReplayGhostTrajectory.h"
#include "format/replay/ReplayInputTimeline.h"
#include "simulation/control/ReplayHeldInputState.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace build_replay_control_plan_detail {

using DodoFormat::ReplayGhostTrajectory;
using DodoFormat::ReplayInputActionKind;
using DodoFormat::ReplayInputEvent;

constexpr s64 MaxTimeMs = std::numeric_limits<s32>::max();

// A simulation time at which the run is observed.
struct ReplayControlTarget {
    s32 timeMs = 0;
    std::optional<GmVec3> position;
};

// Pre-start plus an offset, refused beyond 31 bits.
std::optional<s32> SimulationTime(u32 validationPrestartMs, s64 offsetMs)
{
    const s64 time = static_cast<s64>(validationPrestartMs) + offsetMs;
    if (time > MaxTimeMs) {
        return std::nullopt;
    }
    return static_cast<s32>(time);
}

bool HasUsableTrajectory(const ReplayControlPlanRequest& request)
{
    const ReplayGhostTrajectory* trajectory = request.trajectory;
    return trajectory != nullptr && !trajectory->Empty() && request.requestedSamples != 0 &&
           request.requestedSamples <= trajectory->SampleCount();
}

ReplayControlPlanBuildResult CollectTargets(const ReplayControlPlanRequest& request,
                                            std::vector<ReplayControlTarget>& targets)
{
    const bool inputOnly = request.IsInputOnlyValidation();
    try {
        targets.resize(inputOnly ? 1 : request.requestedSamples);
    } catch (const std::bad_alloc&) {
        return ReplayControlPlanBuildResult::TargetAllocationFailed;
    }
    if (inputOnly) {
        const auto time = SimulationTime(request.validationPrestartMs, request.validationDurationMs);
        if (!time) {
            return ReplayControlPlanBuildResult::TargetTimeOutOfRange;
        }
        targets[0].timeMs = *time;
    } else {
        for (u32 i = 0; i < request.requestedSamples; ++i) {
            const u64 sampleTime = request.trajectory->SampleTimeMs(i);
            const auto time = sampleTime > static_cast<u64>(MaxTimeMs)
                                  ? std::nullopt
                                  : SimulationTime(request.validationPrestartMs, static_cast<s64>(sampleTime));
            if (!time) {
                return ReplayControlPlanBuildResult::TargetTimeOutOfRange;
            }
            targets[i] = ReplayControlTarget{*time, request.trajectory->PositionAt(i)};
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (i > 0 && targets[i].timeMs < targets[i - 1].timeMs) {
            return ReplayControlPlanBuildResult::TargetTimeOutOfRange;
        }
        if (targets[i].position && !FiniteValues::IsFinite(*targets[i].position)) {
            return ReplayControlPlanBuildResult::NonFiniteTarget;
        }
    }
    return ReplayControlPlanBuildResult::Success;
}

// Walks the targets once, in step with the ticks.
class TargetCursor {
public:
    explicit TargetCursor(const std::vector<ReplayControlTarget>& targets) : targets_(targets) {}

    // The target observed at tick time t, if any. Targets left behind (two at
    // one time, or one before the first tick) are never matched.
    const ReplayControlTarget* MatchAt(s64 t)
    {
        while (next_ + 1 < targets_.size() && targets_[next_].timeMs < t) {
            ++next_;
        }
        if (next_ < targets_.size() && targets_[next_].timeMs == t) {
            return &targets_[next_++];
        }
        return nullptr;
    }

private:
    const std::vector<ReplayControlTarget>& targets_;
    std::size_t next_ = 0;
};

// The transitions that happen once per run, remembered across ticks.
struct RunTransitions {
    std::optional<s32> raceSpawnAtMs;
    bool spawnEstablished = false;
    bool raceStartResetDone = false;
    bool wasRaceRunning = false;
};

ReplayRaceTransitionActions TickActions(const ReplayControlPlanRequest& request, s64 t, bool finishing,
                                        u32 respawnCount, bool raceRunning, RunTransitions& run)
{
    ReplayRaceTransitionActions actions = request.baseActions;
    actions.finishRace = finishing;
    if (!run.spawnEstablished && run.raceSpawnAtMs && t >= *run.raceSpawnAtMs) {
        actions.establishRaceSpawn = true;
        run.spawnEstablished = true;
    }
    if (request.enableRaceSimulationAfterMs && t >= *request.enableRaceSimulationAfterMs) {
        actions.enableRaceSimulation = true;
        actions.respawnAtCheckpointCount = respawnCount;
        if (!run.raceStartResetDone && !run.wasRaceRunning && raceRunning) {
            actions.resetAtRaceStart = true;
            run.raceStartResetDone = true;
        }
    }
    run.wasRaceRunning = raceRunning;
    return actions;
}

ReplayControlPlanBuildResult AppendTrailingTick(ReplayControlPlan& plan)
{
    if (plan.ticks.empty()) {
        return ReplayControlPlanBuildResult::MissingComparisonTarget;
    }
    ReplayControlTick tick = plan.ticks.back();
    if (tick.periodMs > MaxTimeMs || tick.timeMs > MaxTimeMs - tick.periodMs) {
        return ReplayControlPlanBuildResult::TargetTimeOutOfRange;
    }
    tick.timeMs += tick.periodMs;
    tick.observe = false;
    tick.comparisonTarget.reset();
    tick.actions.establishRaceSpawn = false;
    tick.actions.resetAtRaceStart = false;
    tick.actions.finishRace = false;
    tick.actions.respawnAtCheckpointCount = 0;
    try {
        plan.ticks.push_back(tick);
    } catch (const std::bad_alloc&) {
        return ReplayControlPlanBuildResult::TickAllocationFailed;
    }
    return ReplayControlPlanBuildResult::Success;
}

ReplayControlPlanBuildResult LayTicks(const ReplayControlPlanRequest& request,
                                      const std::vector<ReplayControlTarget>& targets, ReplayControlPlan* out)
{
    if (out == nullptr || targets.empty()) {
        return ReplayControlPlanBuildResult::MissingOutput;
    }
    out->ticks.clear();
    out->comparisonTargetCount = 0;

    s64 finalTime = targets.back().timeMs;
    std::optional<s64> finalObservationTime;
    if (request.validationDurationMs >= 0) {
        const auto time = SimulationTime(request.validationPrestartMs, request.validationDurationMs);
        if (!time) {
            return ReplayControlPlanBuildResult::TargetTimeOutOfRange;
        }
        finalObservationTime = *time;
        finalTime = std::max<s64>(finalTime, *time);
    }
    RunTransitions run;
    run.raceSpawnAtMs = request.establishRaceSpawnAtMs ? request.establishRaceSpawnAtMs
                                                       : request.enableRaceSimulationAfterMs;

    const s64 period = request.controlTickMs;
    try {
        out->ticks.reserve(finalTime < 0 ? 1 : static_cast<std::size_t>(finalTime / period + 1));
    } catch (const std::bad_alloc&) {
        return ReplayControlPlanBuildResult::TickReservationFailed;
    }

    const std::vector<ReplayInputEvent>& events = request.inputTimeline.Events();
    std::size_t nextEvent = 0;
    ReplayHeldInputState held;
    TargetCursor targetCursor(targets);
    for (s64 t = period; t <= finalTime; t += period) {
        const u32 sampleTime = request.inputTimeBaseMs - request.validationPrestartMs + static_cast<u32>(t);
        u32 respawnCount = 0;
        bool finishing = false;
        for (; nextEvent < events.size() && events[nextEvent].timeMs <= sampleTime; ++nextEvent) {
            const ReplayInputEvent& event = events[nextEvent];
            if (event.action == ReplayInputActionKind::Respawn && event.value.IsActive() && held.RaceRunning()) {
                ++respawnCount;
            }
            if (event.action == ReplayInputActionKind::FinishLine && event.value.IsCanonicalPress()) {
                finishing = true;
            }
            held.Apply(event);
        }

        const ReplayControlTarget* endpoint = targetCursor.MatchAt(t);
        ReplayControlTick tick;
        tick.periodMs = request.controlTickMs;
        tick.timeMs = static_cast<u32>(t);
        tick.observe = endpoint != nullptr || (finalObservationTime && t == *finalObservationTime);
        tick.actions = TickActions(request, t, finishing, respawnCount, held.RaceRunning(), run);
        tick.controls = held.Controls();
        tick.stuntsInput = held.StuntInput(request.validationPrestartMs, request.inputTimeBaseMs);
        if (endpoint != nullptr) {
            tick.comparisonTarget = endpoint->position;
            ++out->comparisonTargetCount;
        }
        try {
            out->ticks.push_back(tick);
        } catch (const std::bad_alloc&) {
            return ReplayControlPlanBuildResult::TickAllocationFailed;
        }
    }

    if (request.appendUnobservedTrailingTick) {
        const ReplayControlPlanBuildResult trailing = AppendTrailingTick(*out);
        if (trailing != ReplayControlPlanBuildResult::Success) {
            return trailing;
        }
    }
    return out->comparisonTargetCount == targets.size() ? ReplayControlPlanBuildResult::Success
                                                        : ReplayControlPlanBuildResult::MissingComparisonTarget;
}

}  // namespace build_replay_control_plan_detail

ReplayControlPlanBuildResult BuildReplayControlPlan(const ReplayControlPlanRequest& request, ReplayControlPlan* out)
{
    using namespace build_replay_control_plan_detail;
    if (out == nullptr || request.controlTickMs == 0 ||
        (!request.IsInputOnlyValidation() && !HasUsableTrajectory(request))) {
        return ReplayControlPlanBuildResult::InvalidRequest;
    }
    std::vector<ReplayControlTarget> targets;
    const ReplayControlPlanBuildResult collected = CollectTargets(request, targets);
    if (collected != ReplayControlPlanBuildResult::Success) {
        return collected;
    }
    return LayTicks(request, targets, out);
}
