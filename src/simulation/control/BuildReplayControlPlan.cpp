/*
 * Turns input events and observation times into control ticks, one per period, stored as runs of
 * equal ticks. A request is checked first, its observation times are gathered as targets, and
 * PlanLaying then goes from change to change, taking events, matching targets and setting one-shot
 * race actions. The event index, the target cursor and the once-per-run flags only move forward,
 * so ticks must be laid in ascending time. The public functions differ in where laying begins and
 * in whether the runs are expanded into a list at the end.
 */
#include "simulation/control/BuildReplayControlPlan.h"

#include "engine/core/math/FiniteValues.h"
#include "format/replay/ReplayGhostTrajectory.h"
#include "simulation/control/ReplayHeldInputState.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace build_replay_control_plan_detail {

using DodoFormat::ReplayGhostTrajectory;
using Action = ReplayControlInputAction;

constexpr s64 MaxTimeMs = std::numeric_limits<s32>::max();
constexpr u64 InputClockSpan = u64{1} << 32;
// Runs reserved up front at most, about 11 MB.
constexpr std::size_t MaxReservedRuns = std::size_t{1} << 16;

// A simulation time at which the run is observed.
struct ReplayControlTarget {
    s32 timeMs = 0;
    std::optional<GmVec3> position;
};

// Pre-start plus an offset, refused beyond 31 bits.
std::optional<s32> SimulationTime(u32 validationPrestartMs, s64 offsetMs)
{
    // Widened before adding, so a large pre-start cannot wrap: 4294967295 + 10 gives 4294967305
    // and is refused, where a 32-bit sum would give 9.
    const s64 time = static_cast<s64>(validationPrestartMs) + offsetMs;
    if (time > MaxTimeMs) {
        return std::nullopt;
    }
    return static_cast<s32>(time);
}

bool HasUsableTrajectory(const ReplayControlPlanRequest& request)
{
    const ReplayGhostTrajectory* trajectory = request.trajectory;
    // Refusing zero samples here is what gives LayTickRuns a last target to read.
    return trajectory != nullptr && !trajectory->Empty() && request.requestedSamples != 0 &&
           request.requestedSamples <= trajectory->SampleCount();
}

bool IsServable(const ReplayControlPlanRequest& request)
{
    return request.controlTickMs != 0 && (request.IsInputOnlyValidation() || HasUsableTrajectory(request));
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
            // Checked before the cast: a value above the s64 range would turn negative and slip
            // under SimulationTime's upper limit.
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
        // Equal times pass here, but MatchAt serves one target per tick, so a duplicate ends as
        // MissingComparisonTarget once the ticks are laid.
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
        // Only an exact hit counts: with a period of 10, a target at 25 lies between two ticks and
        // is not matched. A hit moves the cursor on, so a target is handed out once.
        if (next_ < targets_.size() && targets_[next_].timeMs == t) {
            return &targets_[next_++];
        }
        return nullptr;
    }

    // The time of the first target still ahead after tick time t.
    std::optional<s64> NextTimeAfter(s64 t) const
    {
        for (std::size_t i = next_; i < targets_.size(); ++i) {
            if (targets_[i].timeMs > t) {
                return targets_[i].timeMs;
            }
        }
        return std::nullopt;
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

// Adds what is due at t to the request's base actions. It also updates run, so a second call for
// the same t would lose the spawn or the reset.
ReplayRaceTransitionActions TickActions(const ReplayControlPlanRequest& request, s64 t, bool finishing,
                                        u32 respawnCount, bool raceRunning, RunTransitions& run)
{
    ReplayRaceTransitionActions actions = request.baseActions;
    actions.finishRace = finishing;
    // At or after, not equal: with a period of 10, a spawn time of 2005 has no tick of its own and
    // is served at 2010.
    if (!run.spawnEstablished && run.raceSpawnAtMs && t >= *run.raceSpawnAtMs) {
        actions.establishRaceSpawn = true;
        run.spawnEstablished = true;
    }
    if (request.enableRaceSimulationAfterMs && t >= *request.enableRaceSimulationAfterMs) {
        actions.enableRaceSimulation = true;
        actions.respawnAtCheckpointCount = respawnCount;
        // The race must start running on this very tick. With the threshold at 2000, a race turned
        // on at 2000 resets there, but one already running at 1990 does not, because
        // wasRaceRunning is set by then.
        if (!run.raceStartResetDone && !run.wasRaceRunning && raceRunning) {
            actions.resetAtRaceStart = true;
            run.raceStartResetDone = true;
        }
    }
    run.wasRaceRunning = raceRunning;
    return actions;
}

// Keeps the last tick's held controls and clears what belongs to a single tick, so that a spawn,
// reset, finish, respawn or comparison is not asked for twice.
ReplayControlTick TrailingTick(const ReplayControlTick& last)
{
    ReplayControlTick tick = last;
    tick.timeMs += tick.periodMs;
    tick.observe = false;
    tick.comparisonTarget.reset();
    tick.actions.establishRaceSpawn = false;
    tick.actions.resetAtRaceStart = false;
    tick.actions.finishRace = false;
    tick.actions.respawnAtCheckpointCount = 0;
    return tick;
}

// The first multiple of the period at or after a positive time.
s64 TickTimeAtOrAfter(s64 time, s64 period)
{
    // With a period of 10, 21 becomes 30 / 10 * 10 = 30, and 30 becomes 39 / 10 * 10 = 30.
    return (time + period - 1) / period * period;
}

// Lays the ticks of one request in order. Between two ticks at which
// anything changes (an event taken, a target, the spawn, the race
// threshold, the final observation) every tick equals the one after the
// change but for its time, so only those two are laid and the rest repeat.
class PlanLaying {
public:
    PlanLaying(const ReplayControlPlanRequest& request, const std::vector<ReplayControlTarget>& targets,
               std::optional<s64> finalObservationTime, ReplayControlTickRuns& out)
        : request_(request), period_(request.controlTickMs), targetCursor_(targets),
          finalObservationTime_(finalObservationTime), out_(out)
    {
        run_.raceSpawnAtMs = request.establishRaceSpawnAtMs ? request.establishRaceSpawnAtMs
                                                            : request.enableRaceSimulationAfterMs;
    }

    // Continues after tick firstTick - 1, with what laying held there.
    void ResumeAt(const ReplayControlResume& resume)
    {
        if (resume.firstTick == 0) {
            return;
        }
        // Tick 0 lies at one period, not at time 0. For firstTick 5 and a period of 10, the tick
        // before is at 50 and laying goes on at 60.
        const s64 previous = static_cast<s64>(resume.firstTick) * period_;
        held_ = resume.state.held;
        // The other flags follow from the time and the held inputs and are rebuilt below; whether
        // the reset has happened does not, so the state carries it.
        run_.raceStartResetDone = resume.state.raceStartResetDone;
        run_.wasRaceRunning = held_.RaceRunning();
        run_.spawnEstablished = run_.raceSpawnAtMs && previous >= *run_.raceSpawnAtMs;
        const std::span<const ReplayControlInputEvent> events = request_.inputEvents;
        const u32 taken = SampleTime(previous);
        // LayTick takes events up to and including its sample time, so the first strictly later
        // one is next. The search needs ascending event times; it gives 0 if the list holds only
        // events still to come.
        nextEvent_ = static_cast<std::size_t>(
            std::upper_bound(events.begin(), events.end(), taken,
                             [](u32 time, const ReplayControlInputEvent& event) { return time < event.timeMs; }) -
            events.begin());
        firstTime_ = previous + period_;
    }

    void LayThrough(s64 finalTime)
    {
        // The first tick time past finalTime: for 25 and a period of 10, 25 - 5 + 10 = 30.
        const s64 end = finalTime - finalTime % period_ + period_;
        for (s64 t = firstTime_; t <= finalTime;) {
            const Laid laid = LayTick(t);
            out_.Append(laid.tick, laid.tookInput, State());
            const s64 next = NextChange(t, end);
            // The tick at t may carry one-shot actions or a target, so the tick after it is the
            // pattern to repeat. For t = 10, next = 60 and a period of 10, ticks 10 and 20 are
            // laid, and 20 is repeated 50 / 10 - 2 = 3 times, for 30, 40 and 50.
            if (next > t + period_) {
                // The order in which these arguments are evaluated does not matter: this tick
                // takes no event and cannot start a reset, so State() is the same before and after
                // it.
                out_.Append(LayTick(t + period_).tick, false, State());
                out_.RepeatLast(static_cast<std::size_t>((next - t) / period_ - 2));
            }
            t = next;
        }
    }

private:
    struct Laid {
        ReplayControlTick tick;
        bool tookInput = false;
    };

    // The input time a tick samples, modulo 2^32.
    u32 SampleTime(s64 t) const
    {
        // The tick at the pre-start samples exactly the time base. With base 100000 and pre-start
        // 2000, tick time 10 samples 98010; with base 1000 and pre-start 3000 it wraps to
        // 4294965306.
        return request_.inputTimeBaseMs - request_.validationPrestartMs + static_cast<u32>(t);
    }

    ReplayControlLayingState State() const { return ReplayControlLayingState{held_, run_.raceStartResetDone}; }

    // Events are applied before actions and controls are read, so a tick shows the inputs up to
    // and including its sample time. Each call advances the event index, the cursor and the
    // transitions.
    Laid LayTick(s64 t)
    {
        const std::span<const ReplayControlInputEvent> events = request_.inputEvents;
        const u32 sampleTime = SampleTime(t);
        u32 respawnCount = 0;
        bool finishing = false;
        const std::size_t firstEvent = nextEvent_;
        for (; nextEvent_ < events.size() && events[nextEvent_].timeMs <= sampleTime; ++nextEvent_) {
            const ReplayControlInputEvent& event = events[nextEvent_];
            // Judged by the race state that the events before it left, so their order within one
            // tick matters.
            if (event.action == Action::Respawn && event.active && held_.RaceRunning()) {
                ++respawnCount;
            }
            if (event.action == Action::FinishLine && event.canonicalPress) {
                finishing = true;
            }
            held_.Apply(event);
        }

        const ReplayControlTarget* endpoint = targetCursor_.MatchAt(t);
        Laid laid;
        laid.tookInput = nextEvent_ != firstEvent;
        ReplayControlTick& tick = laid.tick;
        tick.periodMs = request_.controlTickMs;
        tick.timeMs = static_cast<u32>(t);
        tick.observe = endpoint != nullptr || (finalObservationTime_ && t == *finalObservationTime_);
        tick.actions = TickActions(request_, t, finishing, respawnCount, held_.RaceRunning(), run_);
        tick.controls = held_.Controls();
        tick.stuntsInput = held_.StuntInput(request_.validationPrestartMs, request_.inputTimeBaseMs);
        if (endpoint != nullptr) {
            tick.comparisonTarget = endpoint->position;
            // Counted even when the target has no position, as in input-only requests, because
            // LayTickRuns compares this count with the number of targets.
            out_.CountComparisonTarget();
        }
        return laid;
    }

    // The first tick time after t whose tick sampling reaches the event.
    s64 EventTickTime(u32 eventTime, s64 t) const
    {
        // The sample time grows with the tick time, and drops back once
        // when it passes the end of the input clock.
        const u64 offset = static_cast<u32>(request_.inputTimeBaseMs - request_.validationPrestartMs);
        if (offset + static_cast<u64>(t) < InputClockSpan) {
            // The event is still pending at t, so it lies after offset + t and the difference is
            // positive. With offset 98000 and a period of 10, an event at 98025 gives 25, hence
            // tick time 30.
            const s64 before = TickTimeAtOrAfter(static_cast<s64>(eventTime - offset), period_);
            // Rounding up can step over the end of the clock. With offset 4294965296 and a period
            // of 10, an event at 4294967295 gives 1999 and tick time 2000, which samples 0 and
            // does not reach it.
            if (offset + static_cast<u64>(before) < InputClockSpan) {
                return before;
            }
        }
        // Past the wrap the sample time is offset + t - 2^32, solved here for t; NextChange rounds
        // it up to a tick.
        return static_cast<s64>(eventTime + InputClockSpan - offset);
    }

    // The next tick time after t at which a tick may differ from the one
    // before it but for its time; end when none comes before it.
    s64 NextChange(s64 t, s64 end) const
    {
        s64 next = end;
        // The lower bound t + 1 rounds up to the next tick at least, as t is itself a multiple of
        // the period; this keeps LayThrough moving forward.
        const auto consider = [&](s64 time) { next = std::min(next, TickTimeAtOrAfter(std::max(time, t + 1), period_)); };
        if (nextEvent_ < request_.inputEvents.size()) {
            consider(EventTickTime(request_.inputEvents[nextEvent_].timeMs, t));
        }
        if (const std::optional<s64> target = targetCursor_.NextTimeAfter(t)) {
            consider(*target);
        }
        if (!run_.spawnEstablished && run_.raceSpawnAtMs) {
            consider(*run_.raceSpawnAtMs);
        }
        if (request_.enableRaceSimulationAfterMs && t < *request_.enableRaceSimulationAfterMs) {
            consider(*request_.enableRaceSimulationAfterMs);
        }
        if (finalObservationTime_ && t < *finalObservationTime_) {
            consider(*finalObservationTime_);
        }
        return next;
    }

    const ReplayControlPlanRequest& request_;
    const s64 period_;
    TargetCursor targetCursor_;
    const std::optional<s64> finalObservationTime_;
    ReplayControlTickRuns& out_;
    ReplayHeldInputState held_;
    RunTransitions run_;
    std::size_t nextEvent_ = 0;
    // Relies on period_ being declared above, and so initialized first.
    s64 firstTime_ = period_;
};

// Starts with the output cleared; the targets are never empty.
ReplayControlPlanBuildResult LayTickRuns(const ReplayControlPlanRequest& request,
                                         const std::vector<ReplayControlTarget>& targets,
                                         const ReplayControlResume& resume, ReplayControlTickRuns& out)
{
    out.Clear();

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

    // A run per change, as far as there are ticks: the ticks after a change
    // mostly join its run. More runs grow the list.
    const s64 period = request.controlTickMs;
    const std::size_t changes = request.inputEvents.size() + targets.size() + 4;
    const std::size_t ticks = static_cast<std::size_t>(finalTime / period + 1);
    try {
        // 1000 events and one target give 1005 changes, and a final time of 60000 at a period of
        // 10 gives 6001 ticks, so 1005 runs are reserved.
        out.Reserve(std::min({changes, ticks + 1, MaxReservedRuns}));
    } catch (const std::bad_alloc&) {
        return ReplayControlPlanBuildResult::TickReservationFailed;
    }

    try {
        PlanLaying laying(request, targets, finalObservationTime, out);
        laying.ResumeAt(resume);
        laying.LayThrough(finalTime);
        if (request.appendUnobservedTrailingTick) {
            if (out.Empty()) {
                return ReplayControlPlanBuildResult::MissingComparisonTarget;
            }
            const ReplayControlTick last = out.Tick(out.TickCount() - 1);
            // The earlier range checks did not include this extra period, which could carry the
            // time beyond 31 bits.
            if (last.periodMs > MaxTimeMs || last.timeMs > MaxTimeMs - last.periodMs) {
                return ReplayControlPlanBuildResult::TargetTimeOutOfRange;
            }
            out.Append(TrailingTick(last), false, *out.StateBefore(out.TickCount()));
        }
    } catch (const std::bad_alloc&) {
        return ReplayControlPlanBuildResult::TickAllocationFailed;
    }
    // Fewer matches than targets mean that a target fell between ticks, shared its time with
    // another or lay before the first tick laid.
    return out.ComparisonTargetCount() == targets.size() ? ReplayControlPlanBuildResult::Success
                                                         : ReplayControlPlanBuildResult::MissingComparisonTarget;
}

struct BuiltRuns {
    ReplayControlPlanBuildResult result = ReplayControlPlanBuildResult::Success;
    // Whether the output was cleared and ticks were laid into it.
    bool laid = false;
};

BuiltRuns BuildRuns(const ReplayControlPlanRequest& request, const ReplayControlResume& resume,
                    ReplayControlTickRuns* out)
{
    if (out == nullptr || !IsServable(request)) {
        return {ReplayControlPlanBuildResult::InvalidRequest};
    }
    std::vector<ReplayControlTarget> targets;
    const ReplayControlPlanBuildResult collected = CollectTargets(request, targets);
    if (collected != ReplayControlPlanBuildResult::Success) {
        return {collected};
    }
    // Marked as laid even when LayTickRuns fails, since it clears the output before anything else.
    return {LayTickRuns(request, targets, resume, *out), true};
}

}  // namespace build_replay_control_plan_detail

bool ReplayControlPlanRequest::SamplesInputsInTimeOrder() const
{
    // Tick times stay below 2^31: the sample time never passes the end of
    // the input clock when its offset leaves that much room.
    const u32 offset = inputTimeBaseMs - validationPrestartMs;
    // Base 100000 and pre-start 2000 give 98000 and pass; base 1000 and pre-start 3000 wrap to
    // 4294965296 and do not.
    return offset <= (u32{1} << 31);
}

ReplayControlPlanBuildResult BuildReplayControlTickRuns(const ReplayControlPlanRequest& request,
                                                        ReplayControlTickRuns* out)
{
    return build_replay_control_plan_detail::BuildRuns(request, ReplayControlResume{}, out).result;
}

ReplayControlPlanBuildResult ResumeReplayControlTickRuns(const ReplayControlPlanRequest& request,
                                                         const ReplayControlResume& resume,
                                                         ReplayControlTickRuns* out)
{
    // ResumeAt finds its place among the events by sample time alone, which holds only while
    // sample times do not drop back. From tick 0 nothing is searched, so that order is not
    // required.
    if (!request.IsInputOnlyValidation() || (resume.firstTick > 0 && !request.SamplesInputsInTimeOrder())) {
        return ReplayControlPlanBuildResult::InvalidRequest;
    }
    return build_replay_control_plan_detail::BuildRuns(request, resume, out).result;
}

ReplayControlPlanBuildResult BuildReplayControlPlan(const ReplayControlPlanRequest& request, ReplayControlPlan* out)
{
    if (out == nullptr) {
        return ReplayControlPlanBuildResult::InvalidRequest;
    }
    ReplayControlTickRuns runs;
    const build_replay_control_plan_detail::BuiltRuns built =
        build_replay_control_plan_detail::BuildRuns(request, ReplayControlResume{}, &runs);
    if (!built.laid) {
        return built.result;
    }
    // Cleared before the size check and the expansion, so a refusal or a failed allocation leaves
    // an empty list and not the caller's old ticks.
    out->ticks.clear();
    out->comparisonTargetCount = runs.ComparisonTargetCount();
    if (runs.TickCount() > MaxListedControlTicks) {
        // Laid, but too long to list: no tick of it is.
        return built.result == ReplayControlPlanBuildResult::Success ? ReplayControlPlanBuildResult::TickReservationFailed
                                                                     : built.result;
    }
    try {
        *out = runs.Expanded();
    } catch (const std::bad_alloc&) {
        return ReplayControlPlanBuildResult::TickReservationFailed;
    }
    return built.result;
}
