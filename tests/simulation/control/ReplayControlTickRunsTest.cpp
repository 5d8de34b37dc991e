/*
 * Checks the control plan builders against a second, plain implementation that lays one tick after
 * another. Random requests go through BuildReplayControlPlan, whose ticks must equal the reference
 * ticks bit for bit, and through BuildReplayControlTickRuns, whose number of runs must stay within
 * a bound. A second test resumes laying in the middle of a plan and compares the tail with the
 * expanded whole. The last takes a horizon of over two hundred million ticks, which runs can hold
 * and a tick list must refuse.
 */
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlTickRuns.h"

#include "format/replay/ReplayGhostTrajectory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace replay_control_tick_runs_test {

using Action = ReplayControlInputAction;
using Result = ReplayControlPlanBuildResult;
using Events = std::vector<ReplayControlInputEvent>;

// Large enough that event times drawn from 400 ms before it stay positive in u32.
constexpr u32 Base = 100000;

// Equality of all that a tick carries. Floats are compared by their bits, so 0.0f and -0.0f count
// as different and a NaN equals a NaN of the same bits, which == would get wrong both ways.
bool SameTick(const ReplayControlTick& left, const ReplayControlTick& right)
{
    const auto bits = [](float value) { return std::bit_cast<u32>(value); };
    const auto sameTarget = [&] {
        // Presence is compared first, so the dereferences below happen only when both sides hold a
        // target.
        if (left.comparisonTarget.has_value() != right.comparisonTarget.has_value()) {
            return false;
        }
        return !left.comparisonTarget ||
               std::memcmp(&*left.comparisonTarget, &*right.comparisonTarget, sizeof(GmVec3)) == 0;
    };
    return left.periodMs == right.periodMs && left.timeMs == right.timeMs && left.observe == right.observe &&
           left.actions == right.actions && bits(left.controls.lowSpeedGateA) == bits(right.controls.lowSpeedGateA) &&
           bits(left.controls.lowSpeedGateB) == bits(right.controls.lowSpeedGateB) &&
           bits(left.controls.steering) == bits(right.controls.steering) && left.stuntsInput == right.stuntsInput &&
           sameTarget();
}

// The expected ticks, with the two counts that decide the expected result: the build is complete
// only when each of the targetCount targets fell exactly on a tick.
struct ReferencePlan {
    std::vector<ReplayControlTick> ticks;
    u32 matchedTargets = 0;
    std::size_t targetCount = 0;
};

// The plan laid the plain way, one tick after the other, for requests whose
// targets are in order and within 31 bits.
ReferencePlan LaidTickByTick(const ReplayControlPlanRequest& request)
{
    // A time at which the plan must have a tick. Without a trajectory the position stays empty,
    // yet the target must still be met.
    struct Target {
        s64 timeMs;
        std::optional<GmVec3> position;
    };
    std::vector<Target> targets;
    if (request.IsInputOnlyValidation()) {
        // Widening to s64 before adding keeps the sum of the unsigned pre-start and the signed
        // duration exact.
        targets.push_back({s64{request.validationPrestartMs} + request.validationDurationMs, std::nullopt});
    } else {
        for (u32 i = 0; i < request.requestedSamples; ++i) {
            targets.push_back({s64{request.validationPrestartMs} + static_cast<s64>(request.trajectory->SampleTimeMs(i)),
                               request.trajectory->PositionAt(i)});
        }
    }
    // A negative duration means no final observation, and the plan then ends with its last target.
    // Otherwise it runs to the later of the two times.
    std::optional<s64> finalObservation;
    s64 finalTime = targets.back().timeMs;
    if (request.validationDurationMs >= 0) {
        finalObservation = s64{request.validationPrestartMs} + request.validationDurationMs;
        finalTime = std::max(finalTime, *finalObservation);
    }
    // The spawn has its own threshold and falls back on that of the race simulation. With neither
    // set, no tick has the spawn added.
    const std::optional<s32> spawnAt =
        request.establishRaceSpawnAtMs ? request.establishRaceSpawnAtMs : request.enableRaceSimulationAfterMs;
    ReferencePlan plan;
    plan.targetCount = targets.size();
    ReplayHeldInputState held;
    std::size_t nextEvent = 0;
    std::size_t nextTarget = 0;
    bool spawned = false;
    bool reset = false;
    bool wasRunning = false;
    // The first tick is at one period, not at zero, and the last is the greatest multiple of the
    // period within finalTime: with a period of 7 and a final time of 100 it is at 98.
    for (s64 t = request.controlTickMs; t <= finalTime; t += request.controlTickMs) {
        // Unsigned arithmetic wraps on purpose. With a base of 30 and a pre-start of 2600, the
        // tick at 10 samples 30 - 2600 + 10, which is 4294964736, so it takes all the events at
        // once. From t = 2570 on the samples start again at 0, but events already taken are not
        // taken twice.
        const u32 sample = request.inputTimeBaseMs - request.validationPrestartMs + static_cast<u32>(t);
        u32 respawns = 0;
        bool finishing = false;
        while (nextEvent < request.inputEvents.size() && request.inputEvents[nextEvent].timeMs <= sample) {
            const ReplayControlInputEvent& event = request.inputEvents[nextEvent++];
            // Counted before the event is applied, so it is the state left by earlier events that
            // decides. A respawn listed after the race start counts even within the same tick; one
            // listed before it does not.
            respawns += event.action == Action::Respawn && event.active && held.RaceRunning() ? 1 : 0;
            // Only a canonical press finishes the race; an event that is merely active does not.
            finishing = finishing || (event.action == Action::FinishLine && event.canonicalPress);
            held.Apply(event);
        }
        // Targets that fell between two ticks are passed over and stay unmatched: with a period of
        // 10, one at 15 is dropped at t = 20. The last target is never passed over, but it too
        // matches only at its exact time.
        while (nextTarget + 1 < targets.size() && targets[nextTarget].timeMs < t) {
            ++nextTarget;
        }
        const Target* endpoint = nullptr;
        if (nextTarget < targets.size() && targets[nextTarget].timeMs == t) {
            endpoint = &targets[nextTarget++];
        }
        ReplayControlTick tick;
        tick.periodMs = request.controlTickMs;
        tick.timeMs = static_cast<u32>(t);
        // An empty finalObservation compares unequal to any time, so it marks no tick.
        tick.observe = endpoint != nullptr || finalObservation == t;
        tick.actions = request.baseActions;
        // Overwrites whatever the base actions say, while the other base flags carry over to each
        // tick.
        tick.actions.finishRace = finishing;
        // Added once, at the first tick at or past the threshold. Thresholds of 0 and -10
        // therefore both fire on the very first tick. A base action that already asks for the
        // spawn keeps it on every tick laid here.
        if (!spawned && spawnAt && t >= *spawnAt) {
            tick.actions.establishRaceSpawn = spawned = true;
        }
        // Before this threshold the respawn count of the base actions stands; from it on, the
        // count of this tick's own events replaces it, even with 0. Respawns taken earlier are not
        // carried forward.
        if (request.enableRaceSimulationAfterMs && t >= *request.enableRaceSimulationAfterMs) {
            tick.actions.enableRaceSimulation = true;
            tick.actions.respawnAtCheckpointCount = respawns;
            // The reset comes at most once, on a change from not running to running as seen
            // between ticks. If the race was already running when the threshold is reached,
            // nothing resets until it stops and starts again.
            if (!reset && !wasRunning && held.RaceRunning()) {
                tick.actions.resetAtRaceStart = reset = true;
            }
        }
        // Updated on every tick, also before the threshold, and only after the check above, which
        // needs the state at the end of the previous tick.
        wasRunning = held.RaceRunning();
        tick.controls = held.Controls();
        tick.stuntsInput = held.StuntInput(request.validationPrestartMs, request.inputTimeBaseMs);
        // A target without a position counts as matched too, which is how a request without a
        // trajectory can succeed.
        if (endpoint != nullptr) {
            tick.comparisonTarget = endpoint->position;
            ++plan.matchedTargets;
        }
        plan.ticks.push_back(tick);
    }
    // The trailing tick repeats the last one a period later with the same held controls. What must
    // happen only once is cleared so that it does not happen again; enableRaceSimulation is kept.
    if (request.appendUnobservedTrailingTick && !plan.ticks.empty()) {
        ReplayControlTick trailing = plan.ticks.back();
        trailing.timeMs += trailing.periodMs;
        trailing.observe = false;
        trailing.comparisonTarget.reset();
        trailing.actions.establishRaceSpawn = trailing.actions.resetAtRaceStart = trailing.actions.finishRace = false;
        trailing.actions.respawnAtCheckpointCount = 0;
        plan.ticks.push_back(trailing);
    }
    return plan;
}

ReplayControlInputEvent Event(u32 timeMs, Action action, bool active, bool canonical, s32 analog)
{
    return {timeMs, action, active, canonical, analog};
}

// Inputs of every action at times around the race start, some sharing a
// time, some before the input clock's start, some past the plan.
Events RandomEvents(std::mt19937& random, std::size_t count)
{
    std::uniform_int_distribution<int> action(0, 9);
    std::uniform_int_distribution<u32> step(0, 40);
    std::uniform_int_distribution<s32> analog(-65536, 65536);
    std::uniform_int_distribution<int> state(0, 2);
    Events events;
    u32 time = Base - 400 + step(random) * 3;
    for (std::size_t i = 0; i < count; ++i) {
        // About one event in five shares the time of the one before it. The second draw can also
        // give 0, and times never go back, which taking events in list order relies on.
        time += step(random) < 8 ? 0 : step(random);
        const auto kind = static_cast<Action>(action(random));
        if (kind == Action::Gas || kind == Action::Steer) {
            events.push_back(Event(time, kind, false, false, analog(random)));
        } else if (kind == Action::Unmapped) {
            events.push_back(Event(time, kind, false, false, 0));
        } else {
            // 0 is a release, 1 a canonical press and 2 an active event that is not canonical, the
            // case that tells the finish rule from plain activity.
            const int held = state(random);
            events.push_back(Event(time, kind, held != 0, held == 1, 0));
        }
    }
    return events;
}

// A request together with what it is made from. The events are declared first because the request
// is initialised from them, and the request can point at the ghost, so Randomize fills the struct
// in place and it has to stay where it is while the request is used.
struct RandomRequest {
    Events events;
    DodoFormat::ReplayGhostTrajectory ghost;
    ReplayControlPlanRequest request{events};
};

// Requests as the sandbox and the replay validation make them, and odd ones:
// periods off the grid of the events, pre-starts that reach before the
// input clock, thresholds anywhere, ghosts with samples on and off the ticks.
void Randomize(RandomRequest& made, std::mt19937& random)
{
    // Indexes the six-entry tables below, so each table must keep six entries. Repeated entries
    // give a value more weight.
    std::uniform_int_distribution<int> pick(0, 5);
    made.events = RandomEvents(random, std::uniform_int_distribution<std::size_t>(0, 60)(random));
    ReplayControlPlanRequest& request = made.request;
    // Starts again from the events just drawn, before any field is set.
    request = ReplayControlPlanRequest(made.events);
    const u32 periods[] = {10, 10, 7, 3, 25, 10};
    const u32 prestarts[] = {0, 20, 100, 2600, 50, 37};
    // A base below the pre-start puts the first ticks' samples past the end
    // of the input clock.
    const u32 bases[] = {Base, Base, Base, Base, 30, 10};
    request.controlTickMs = periods[pick(random)];
    request.validationPrestartMs = prestarts[pick(random)];
    request.inputTimeBaseMs = bases[pick(random)];
    // Multiples of 10, and 0 is possible. Without a pre-start, a duration of 0 leaves a plan with
    // no ticks at all.
    request.validationDurationMs = std::uniform_int_distribution<s32>(0, 900)(random) / 10 * 10;
    const std::optional<s32> thresholds[] = {std::nullopt, 0, 20, 50, -10, 300};
    request.enableRaceSimulationAfterMs = thresholds[pick(random)];
    request.establishRaceSpawnAtMs = thresholds[pick(random)];
    request.appendUnobservedTrailingTick = pick(random) < 3;
    request.baseActions.enableStuntsSimulation = pick(random) == 0;
    request.baseActions.respawnAtCheckpointCount = pick(random) == 0 ? 3 : 0;
    request.baseActions.establishRaceSpawn = pick(random) == 0;
    if (pick(random) < 2) {
        std::vector<GmVec3> positions(std::uniform_int_distribution<std::size_t>(1, 12)(random));
        for (std::size_t i = 0; i < positions.size(); ++i) {
            positions[i] = GmVec3{static_cast<float>(i), 0.5f, -static_cast<float>(i)};
        }
        const u32 samplePeriods[] = {10, 20, 15, 7, 50, 100};
        // ASSERT_EQ can only be used in a function returning void, one reason the request is
        // filled through a reference.
        ASSERT_EQ(DodoFormat::ReplayGhostTrajectory::Create(samplePeriods[pick(random)], positions, &made.ghost),
                  DodoFormat::ReplayGhostTrajectoryCreateResult::Success);
        request.trajectory = &made.ghost;
        request.requestedSamples = static_cast<u32>(positions.size());
        // Half of the ghost requests have no final observation, so that their plan ends with the
        // last sample.
        request.validationDurationMs = pick(random) < 3 ? -1 : request.validationDurationMs;
    }
}

// Runs of equal ticks give, tick for tick, what laying every tick gives.
TEST(ReplayControlTickRuns, HoldTheTicksThatLayingEachTickGives)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        RandomRequest made;
        Randomize(made, random);
        const ReferencePlan expected = LaidTickByTick(made.request);
        ReplayControlPlan plan;
        const Result built = BuildReplayControlPlan(made.request, &plan);
        // A trailing tick needs a tick to repeat, so an empty plan that asks for one is incomplete
        // as well. Ticks and counts are compared below even when the result is
        // MissingComparisonTarget.
        const bool complete = expected.matchedTargets == expected.targetCount &&
                              (!made.request.appendUnobservedTrailingTick || !expected.ticks.empty());
        EXPECT_EQ(built, complete ? Result::Success : Result::MissingComparisonTarget);
        EXPECT_EQ(plan.comparisonTargetCount, expected.matchedTargets);
        ASSERT_EQ(plan.ticks.size(), expected.ticks.size());
        for (std::size_t i = 0; i < plan.ticks.size(); ++i) {
            ASSERT_TRUE(SameTick(plan.ticks[i], expected.ticks[i])) << "tick " << i;
        }
        // The bound grows with the changes and not with the ticks: 60 events and 12 targets allow
        // 2 * (60 + 12 + 4) = 152 runs, or 153 with a trailing tick.
        ReplayControlTickRuns runs;
        BuildReplayControlTickRuns(made.request, &runs);
        // A run per change at most: one for the tick that takes the change,
        // one for those after it.
        EXPECT_LE(runs.Runs().size(),
                  2 * (made.events.size() + expected.targetCount + 4) + (made.request.appendUnobservedTrailingTick ? 1 : 0));
    }
}

// Laying resumed at any tick, from what laying held before it and only the
// events not yet taken, gives the ticks of the whole plan from there.
TEST(ReplayControlTickRuns, ResumeAtAnyTickAsTheWholePlanLaysIt)
{
    std::mt19937 random(7);
    int resumed = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        RandomRequest made;
        Randomize(made, random);
        ReplayControlPlanRequest& request = made.request;
        // Resuming is tested on requests without a ghost, whose one target is the end of the plan.
        request.trajectory = nullptr;
        request.requestedSamples = 0;
        ReplayControlTickRuns whole;
        // Many draws have an end that no tick meets: a pre-start of 37 and a duration of 100 end
        // at 137, which 10 ms ticks step over. Those rounds are skipped.
        if (BuildReplayControlTickRuns(request, &whole) != Result::Success) {
            continue;
        }
        const ReplayControlPlan ticks = whole.Expanded();
        // Any tick up to the observed last; a trailing one comes after the target.
        const std::size_t laid = whole.TickCount() - (request.appendUnobservedTrailingTick ? 2 : 1);
        // The range includes laid itself. In a plan of 50 ticks with a trailing one, laid is 48,
        // the index of the observed last tick.
        const std::size_t firstTick = std::uniform_int_distribution<std::size_t>(0, laid)(random);
        // Which events were already taken is told below from a single sample time. That works only
        // while samples rise from tick to tick, so a resume past the first tick must be refused
        // when they do not.
        if (firstTick > 0 && !request.SamplesInputsInTimeOrder()) {
            ReplayControlTickRuns refused;
            EXPECT_EQ(ResumeReplayControlTickRuns(request, {firstTick, *whole.StateBefore(firstTick)}, &refused),
                      Result::InvalidRequest);
            continue;
        }
        // The events that the ticks before the resumed one took are left out.
        const u32 taken = request.inputTimeBaseMs - request.validationPrestartMs +
                          static_cast<u32>(firstTick * request.controlTickMs);
        // The tick of index i is at (i + 1) periods, so firstTick periods is the time of the last
        // tick before the resumed one: index 5 with a period of 10 gives 50. Resuming at 0 follows
        // no tick, so all events are kept, early ones included.
        Events later;
        for (const ReplayControlInputEvent& event : made.events) {
            if (firstTick == 0 || event.timeMs > taken) {
                later.push_back(event);
            }
        }
        request.inputEvents = later;
        ReplayControlTickRuns tail;
        ASSERT_EQ(ResumeReplayControlTickRuns(request, {firstTick, *whole.StateBefore(firstTick)}, &tail),
                  Result::Success);
        ASSERT_EQ(tail.TickCount(), whole.TickCount() - firstTick);
        // The tail counts its ticks from zero, but their times stay those of the whole plan, which
        // SameTick checks.
        for (std::size_t i = 0; i < tail.TickCount(); ++i) {
            ASSERT_TRUE(SameTick(tail.Tick(i), ticks.ticks[firstTick + i])) << "tick " << firstTick + i;
        }
        ++resumed;
    }
    // Guards against a test that passes because nearly all of its 200 rounds were skipped.
    EXPECT_GT(resumed, 50);
}

// The longest plan a sandbox can ask for, 2^31 - 1 ms of 10 ms ticks: held
// as a few runs; listed tick by tick it is refused before any allocation.
TEST(ReplayControlTickRuns, APlanOfTheLongestHorizonCostsItsEvents)
{
    const Events events = {Event(Base, Action::RaceRunning, true, true, 0),
                           Event(Base + 5000, Action::Accelerate, true, true, 0),
                           Event(Base + 2000000000, Action::Steer, false, false, -32768)};
    ReplayControlPlanRequest request(events);
    request.controlTickMs = 10;
    request.validationPrestartMs = 2600;
    request.inputTimeBaseMs = Base;
    // Pre-start and duration add up to 2147481040 ms, which is 214748104 ticks of 10 ms and still
    // below 2^31.
    request.validationDurationMs = 2147481040 - 2600;
    request.enableRaceSimulationAfterMs = 2600;
    request.establishRaceSpawnAtMs = 0;
    ReplayControlTickRuns runs;
    ASSERT_EQ(BuildReplayControlTickRuns(request, &runs), Result::Success);
    EXPECT_EQ(runs.TickCount(), 214748104u);
    EXPECT_LE(runs.Runs().size(), 12u);
    const ReplayControlTick last = runs.Tick(runs.TickCount() - 1);
    EXPECT_EQ(last.timeMs, 2147481040u);
    EXPECT_TRUE(last.observe);
    // Accelerate is still held from the second event, and the analog value -32768 out of 65536
    // gives a steering of -0.5.
    EXPECT_EQ(last.controls.lowSpeedGateA, 1.0f);
    EXPECT_EQ(last.controls.steering, -0.5f);
    // The steering event's tick: input time base - pre-start + t reaches it.
    EXPECT_EQ(runs.Tick((2000000000 + 2600) / 10 - 2).controls.steering, 0.0f);
    // Index 200000259 is the tick at 2000002600 ms. Its sample is 100000 - 2600 + 2000002600 =
    // 2000100000, exactly the time of the steering event, while the tick before samples 10 ms too
    // early.
    EXPECT_EQ(runs.Tick((2000000000 + 2600) / 10 - 1).controls.steering, -0.5f);

    // Filled beforehand so that the refusal can be seen: the old ticks must be gone, and a
    // capacity still at 3 shows that no larger block was reserved.
    ReplayControlPlan listed;
    listed.ticks.resize(3);
    EXPECT_EQ(BuildReplayControlPlan(request, &listed), Result::TickReservationFailed);
    EXPECT_TRUE(listed.ticks.empty());
    EXPECT_EQ(listed.ticks.capacity(), 3u);
}

}  // namespace replay_control_tick_runs_test
