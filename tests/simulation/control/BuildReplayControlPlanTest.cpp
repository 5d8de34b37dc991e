/*
 * Checks how a control plan is laid out tick by tick from a replay's input events and, in some
 * cases, a ghost trajectory. The tests build events with Switch and Analog, pass them through
 * Timeline for validation, shape a request with InputOnly and compare the ticks that
 * BuildReplayControlPlan writes. Input times count around Base and plan times from the start of
 * the simulation, so with pre-start p the tick at time t samples input time Base - p + t. Refused
 * requests are checked for their result and for what they leave in the plan.
 */
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlInputEvents.h"

#include "format/replay/ReplayGhostTrajectory.h"
#include "format/replay/ReplayInputTimeline.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace build_replay_control_plan_test {

using namespace DodoFormat;

using Kind = ReplayInputActionKind;
using Result = ReplayControlPlanBuildResult;

// The input time at which the pre-start ends. It is well above zero, so event times such as Base -
// 50 stay valid in unsigned arithmetic.
constexpr u32 Base = 100000;

ReplayInputEvent Switch(u32 timeMs, Kind action, bool pressed = true)
{
    const ReplayInputSwitchState state = pressed ? ReplayInputSwitchState::Pressed : ReplayInputSwitchState::Released;
    return {timeMs, action, ReplayInputActionValue::Switch(state)};
}

// The tests use values from -65536 to 65536, the full deflections: 32768 steers 0.5. For gas,
// negative values accelerate and positive ones brake.
ReplayInputEvent Analog(u32 timeMs, Kind action, s32 value)
{
    return {timeMs, action, ReplayInputActionValue::Analog(value)};
}

using Events = std::vector<ReplayControlInputEvent>;

// A replay's checked events, as plans are laid from them.
Events Timeline(std::vector<ReplayInputEvent> events)
{
    ReplayInputTimeline timeline;
    EXPECT_EQ(ReplayInputTimeline::Create({}, {}, std::move(events), &timeline, ReplayInputProvenance::Unmarked),
              ReplayInputTimelineCreateResult::Success);
    return ControlInputEventsOf(timeline);
}

// A negative duration sets no fixed length, which works if the caller then adds a trajectory to
// bound the run and is refused otherwise. The pre-start comes on top of the duration: 20 and 20
// with the 10 ms period give 4 ticks.
ReplayControlPlanRequest InputOnly(const Events& timeline, s32 durationMs, u32 prestartMs = 0)
{
    ReplayControlPlanRequest request(timeline);
    request.controlTickMs = 10;
    request.validationDurationMs = durationMs;
    request.validationPrestartMs = prestartMs;
    request.inputTimeBaseMs = Base;
    return request;
}

// The controls of the single tick at 10 ms after the events, all at input time Base + 10.
ReplayVehicleControlState ControlsAfter(std::vector<ReplayInputEvent> events)
{
    const Events timeline = Timeline(std::move(events));
    ReplayControlPlan plan;
    EXPECT_EQ(BuildReplayControlPlan(InputOnly(timeline, 10), &plan), Result::Success);
    EXPECT_EQ(plan.ticks.size(), 1u);
    // An empty plan gives default controls, so a failed build is reported by the expectations
    // above instead of by an out-of-range access.
    return plan.ticks.empty() ? ReplayVehicleControlState{} : plan.ticks[0].controls;
}

TEST(BuildReplayControlPlan, InputOnlyLaysOneTickPerPeriodAndObservesTheLast)
{
    const Events timeline = Timeline({});
    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayControlPlan(InputOnly(timeline, 50), &plan), Result::Success);
    ASSERT_EQ(plan.ticks.size(), 5u);
    for (u32 i = 0; i < 5; ++i) {
        const ReplayControlTick& tick = plan.ticks[i];
        EXPECT_EQ(tick.timeMs, 10 * (i + 1));
        EXPECT_EQ(tick.periodMs, 10u);
        EXPECT_EQ(tick.observe, i == 4);
        EXPECT_FALSE(tick.comparisonTarget.has_value());
        // No events: analog steering loses the tie at 0, analog gas wins it with 0.
        EXPECT_EQ(tick.controls, ReplayVehicleControlState{});
        EXPECT_EQ(tick.actions, ReplayRaceTransitionActions{});
    }
    // The observed end counts as a target although no tick carries a ghost position.
    EXPECT_EQ(plan.comparisonTargetCount, 1u);
}

TEST(BuildReplayControlPlan, AFinalTimeOffThePeriodMatchesNoTarget)
{
    const Events timeline = Timeline({});
    ReplayControlPlan plan;
    // Ticks fall at 10, 20, 30 and 40 ms; the next would be at 50, past the end at 45, so the
    // final target is left unmatched. The ticks laid up to then stay in the plan.
    EXPECT_EQ(BuildReplayControlPlan(InputOnly(timeline, 45), &plan), Result::MissingComparisonTarget);
    EXPECT_EQ(plan.ticks.size(), 4u);
}

TEST(BuildReplayControlPlan, RefusesRequestsItCannotServe)
{
    const Events timeline = Timeline({});
    ReplayGhostTrajectory empty;
    ReplayGhostTrajectory two;
    ASSERT_EQ(ReplayGhostTrajectory::Create(100, std::vector<GmVec3>(2), &two),
              ReplayGhostTrajectoryCreateResult::Success);

    ReplayControlPlan plan;
    // A marker value: finding it unchanged after the calls shows that refused requests leave the
    // count alone.
    plan.comparisonTargetCount = 99;
    ReplayControlPlanRequest zeroPeriod = InputOnly(timeline, 50);
    zeroPeriod.controlTickMs = 0;
    ReplayControlPlanRequest noTrajectory = InputOnly(timeline, 50);
    noTrajectory.requestedSamples = 1;
    ReplayControlPlanRequest emptyTrajectory = InputOnly(timeline, 50);
    emptyTrajectory.trajectory = &empty;
    emptyTrajectory.requestedSamples = 1;
    ReplayControlPlanRequest noSamples = InputOnly(timeline, 50);
    noSamples.trajectory = &two;
    ReplayControlPlanRequest tooManySamples = InputOnly(timeline, 50);
    tooManySamples.trajectory = &two;
    tooManySamples.requestedSamples = 3;
    // With neither a duration nor a trajectory there is nothing to end the run.
    ReplayControlPlanRequest openEnded = InputOnly(timeline, -1);
    for (const ReplayControlPlanRequest* request :
         {&zeroPeriod, &noTrajectory, &emptyTrajectory, &noSamples, &tooManySamples, &openEnded}) {
        EXPECT_EQ(BuildReplayControlPlan(*request, &plan), Result::InvalidRequest);
    }
    EXPECT_EQ(BuildReplayControlPlan(InputOnly(timeline, 50), nullptr), Result::InvalidRequest);
    EXPECT_EQ(plan.comparisonTargetCount, 99u);
}

TEST(BuildReplayControlPlan, TargetsBeyond31BitsAreRefusedBeforeAnyTick)
{
    const Events timeline = Timeline({});
    ReplayGhostTrajectory two;
    ASSERT_EQ(ReplayGhostTrajectory::Create(100, std::vector<GmVec3>(2), &two),
              ReplayGhostTrajectoryCreateResult::Success);
    // The pre-start is 2147483632 and the second sample lies 100 ms later, at 2147483732, past the
    // limit of 2147483647.
    ReplayControlPlanRequest request = InputOnly(timeline, -1, 0x7FFFFFF0u);
    request.trajectory = &two;
    request.requestedSamples = 2;
    ReplayControlPlan plan;
    plan.comparisonTargetCount = 99;
    EXPECT_EQ(BuildReplayControlPlan(request, &plan), Result::TargetTimeOutOfRange);
    EXPECT_EQ(plan.comparisonTargetCount, 99u);

    // The pre-start and the duration together pass 2^31 - 1.
    EXPECT_EQ(BuildReplayControlPlan(InputOnly(timeline, 0x7FFFFFFF, 1), &plan), Result::TargetTimeOutOfRange);
}

TEST(BuildReplayControlPlan, TrajectoryTargetsCarryTheGhostPositions)
{
    const Events timeline = Timeline({});
    ReplayGhostTrajectory ghost;
    // Samples 20 ms apart, shifted by the 10 ms pre-start, lie at 10, 30 and 50 ms, which are
    // ticks 0, 2 and 4. With the open duration, the last sample sets the length of the run.
    ASSERT_EQ(ReplayGhostTrajectory::Create(20, {GmVec3{0, 0, 0}, GmVec3{1, 2, 3}, GmVec3{4, 5, 6}}, &ghost),
              ReplayGhostTrajectoryCreateResult::Success);
    ReplayControlPlanRequest request = InputOnly(timeline, -1, 10);
    request.trajectory = &ghost;
    request.requestedSamples = 3;

    // Sample 0 lies at the pre-start, 10 ms: the first tick matches it.
    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayControlPlan(request, &plan), Result::Success);
    ASSERT_EQ(plan.ticks.size(), 5u);
    EXPECT_EQ(plan.comparisonTargetCount, 3u);
    const bool observed[] = {true, false, true, false, true};
    for (std::size_t i = 0; i < plan.ticks.size(); ++i) {
        EXPECT_EQ(plan.ticks[i].observe, observed[i]) << i;
        EXPECT_EQ(plan.ticks[i].comparisonTarget.has_value(), observed[i]) << i;
    }
    EXPECT_EQ(plan.ticks[2].comparisonTarget->y, 2.0f);
    EXPECT_EQ(plan.ticks[4].comparisonTarget->z, 6.0f);

    // Without a pre-start, sample 0 falls at time 0, before the first tick.
    request.validationPrestartMs = 0;
    // The samples now lie at 0, 20 and 40 ms and the first tick is at 10, so two of the three are
    // matched and the count reports those two.
    EXPECT_EQ(BuildReplayControlPlan(request, &plan), Result::MissingComparisonTarget);
    EXPECT_EQ(plan.comparisonTargetCount, 2u);

    // A fixed duration extends the run and forces an observation at its end.
    request.validationPrestartMs = 10;
    request.validationDurationMs = 80;
    ASSERT_EQ(BuildReplayControlPlan(request, &plan), Result::Success);
    // The end is 10 + 80 = 90 ms, hence 9 ticks. The samples stop at 50 ms, so the last tick is
    // observed without a position and the one at 70 ms is not observed at all.
    ASSERT_EQ(plan.ticks.size(), 9u);
    EXPECT_TRUE(plan.ticks[8].observe);
    EXPECT_FALSE(plan.ticks[8].comparisonTarget.has_value());
    EXPECT_FALSE(plan.ticks[6].observe);
}

TEST(BuildReplayControlPlan, TheTrailingTickRepeatsTheControlsUnobserved)
{
    // The start and the brake take effect in the tick at 10 ms and the finish in the one at 30 ms;
    // the trailing tick is then added at 40 ms.
    const Events timeline = Timeline({Switch(Base + 10, Kind::RaceRunning), Switch(Base + 10, Kind::Brake),
                                                   Switch(Base + 30, Kind::FinishLine)});
    ReplayControlPlanRequest request = InputOnly(timeline, 30);
    request.enableRaceSimulationAfterMs = 0;
    request.appendUnobservedTrailingTick = true;
    request.baseActions.enableStuntsSimulation = true;
    request.baseActions.stuntsTimeLimitMs = 45000;
    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayControlPlan(request, &plan), Result::Success);
    ASSERT_EQ(plan.ticks.size(), 4u);
    const ReplayControlTick& last = plan.ticks[2];
    const ReplayControlTick& trailing = plan.ticks[3];
    EXPECT_TRUE(last.observe);
    EXPECT_TRUE(last.actions.finishRace);
    EXPECT_EQ(trailing.timeMs, 40u);
    EXPECT_FALSE(trailing.observe);
    // One-time actions must not repeat, or the race would finish or reset a second time. Lasting
    // settings such as the race simulation switch and the stunts limit carry over.
    EXPECT_FALSE(trailing.actions.finishRace);
    EXPECT_FALSE(trailing.actions.establishRaceSpawn);
    EXPECT_FALSE(trailing.actions.resetAtRaceStart);
    EXPECT_TRUE(trailing.actions.enableRaceSimulation);
    EXPECT_TRUE(trailing.actions.enableStuntsSimulation);
    EXPECT_EQ(trailing.actions.stuntsTimeLimitMs, 45000u);
    EXPECT_EQ(trailing.controls, last.controls);
    EXPECT_EQ(trailing.stuntsInput, last.stuntsInput);
    EXPECT_EQ(plan.comparisonTargetCount, 1u);

    // The first tick both establishes the spawn (threshold 0) and starts the race.
    EXPECT_TRUE(plan.ticks[0].actions.establishRaceSpawn);
    EXPECT_TRUE(plan.ticks[0].actions.resetAtRaceStart);
    EXPECT_FALSE(plan.ticks[1].actions.establishRaceSpawn);
    EXPECT_FALSE(plan.ticks[1].actions.resetAtRaceStart);
}

TEST(BuildReplayControlPlan, ATrailingTickPast31BitsIsRefused)
{
    const Events timeline = Timeline({});
    // The two times add up to exactly 2147483647, which is still accepted. One period reaches it,
    // giving a single tick, and a trailing tick one period later would lie at 4294967294.
    ReplayControlPlanRequest request = InputOnly(timeline, 0x7FFFFFFF - 9, 9);
    request.controlTickMs = 0x7FFFFFFF;
    request.appendUnobservedTrailingTick = true;
    ReplayControlPlan plan;
    EXPECT_EQ(BuildReplayControlPlan(request, &plan), Result::TargetTimeOutOfRange);
    // The refusal comes after the regular ticks are laid, so that one tick stays in the plan.
    EXPECT_EQ(plan.ticks.size(), 1u);
}

TEST(BuildReplayControlPlan, SteeringTakesTheNewestInputAndTheTieRule)
{
    // The input with the later time decides. On equal times a held key beats the analog value,
    // while against a released key the analog value needs a magnitude of at least 656 (656 / 65536
    // is just over 0.01); 655 gives 0.
    const struct {
        const char* name;
        std::vector<ReplayInputEvent> events;
        float steering;
    } cases[] = {
        {"left and analog at one time: the held key wins",
         {Switch(Base + 5, Kind::SteerLeft), Analog(Base + 5, Kind::Steer, 30000)}, -1.0f},
        {"analog after the key", {Switch(Base + 5, Kind::SteerLeft), Analog(Base + 6, Kind::Steer, 32768)}, 0.5f},
        {"key after the analog", {Analog(Base + 5, Kind::Steer, 32768), Switch(Base + 6, Kind::SteerRight)}, 1.0f},
        {"656 tied with a released key", {Switch(Base + 5, Kind::SteerLeft, false), Analog(Base + 5, Kind::Steer, 656)},
         656.0f / 65536.0f},
        {"655 tied with a released key", {Switch(Base + 5, Kind::SteerLeft, false), Analog(Base + 5, Kind::Steer, 655)},
         0.0f},
        {"-656 tied", {Switch(Base + 5, Kind::SteerRight, false), Analog(Base + 5, Kind::Steer, -656)},
         -656.0f / 65536.0f},
        {"both keys: left wins", {Switch(Base + 5, Kind::SteerRight), Switch(Base + 6, Kind::SteerLeft)}, -1.0f},
        {"right alone", {Switch(Base + 5, Kind::SteerRight)}, 1.0f},
        {"full analog left", {Analog(Base + 5, Kind::Steer, -65536)}, -1.0f},
        {"one step of analog", {Analog(Base + 5, Kind::Steer, -1)}, -1.0f / 65536.0f},
    };
    for (const auto& c : cases) {
        const ReplayVehicleControlState controls = ControlsAfter(c.events);
        // Bits are compared because -0.0 equals 0.0 as a float; the analog result must be the
        // exact quotient by 65536.
        EXPECT_EQ(std::bit_cast<u32>(controls.steering), std::bit_cast<u32>(c.steering)) << c.name;
    }
}

TEST(BuildReplayControlPlan, GatesTakeTheNewestInputAndTheGasThreshold)
{
    // Gate A opens for acceleration and gate B for braking. Gas acts from a magnitude of 19661, as
    // 0.3 * 65536 is 19660.8. Both keys open both gates, whereas a newer gas value replaces the
    // key, so gas 0 after a held accelerator closes gate A.
    const struct {
        const char* name;
        std::vector<ReplayInputEvent> events;
        float gateA;
        float gateB;
    } cases[] = {
        {"gas -19661 accelerates", {Analog(Base + 5, Kind::Gas, -19661)}, 1.0f, 0.0f},
        {"gas -19660 is idle", {Analog(Base + 5, Kind::Gas, -19660)}, 0.0f, 0.0f},
        {"gas 19661 brakes", {Analog(Base + 5, Kind::Gas, 19661)}, 0.0f, 1.0f},
        {"gas 19660 is idle", {Analog(Base + 5, Kind::Gas, 19660)}, 0.0f, 0.0f},
        {"both keys", {Switch(Base + 5, Kind::Accelerate), Switch(Base + 6, Kind::Brake)}, 1.0f, 1.0f},
        {"held key wins a tie", {Switch(Base + 5, Kind::Brake), Analog(Base + 5, Kind::Gas, -65536)}, 0.0f, 1.0f},
        {"released keys lose a tie", {Switch(Base + 5, Kind::Brake, false), Analog(Base + 5, Kind::Gas, -65536)}, 1.0f,
         0.0f},
        {"gas after the key", {Switch(Base + 5, Kind::Accelerate), Analog(Base + 6, Kind::Gas, 0)}, 0.0f, 0.0f},
        {"key after the gas", {Analog(Base + 5, Kind::Gas, 65536), Switch(Base + 6, Kind::Accelerate)}, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const ReplayVehicleControlState controls = ControlsAfter(c.events);
        EXPECT_EQ(controls.lowSpeedGateA, c.gateA) << c.name;
        EXPECT_EQ(controls.lowSpeedGateB, c.gateB) << c.name;
    }
}

TEST(BuildReplayControlPlan, EventsApplyAtTheirSampleTime)
{
    // Pre-start 20: the tick at t samples input time Base - 20 + t.
    const Events timeline = Timeline({Switch(Base - 10, Kind::Accelerate), Switch(Base + 1, Kind::Brake)});
    ReplayControlPlan plan;
    // An event whose time equals the sample counts: the accelerator at Base - 10 is on in the
    // first tick. The brake at Base + 1 misses the sample at Base and first shows at Base + 10,
    // the third tick.
    ASSERT_EQ(BuildReplayControlPlan(InputOnly(timeline, 20, 20), &plan), Result::Success);
    ASSERT_EQ(plan.ticks.size(), 4u);
    const float brake[] = {0.0f, 0.0f, 1.0f, 1.0f};  // samples Base - 10, Base, Base + 10, Base + 20
    for (std::size_t i = 0; i < plan.ticks.size(); ++i) {
        EXPECT_EQ(plan.ticks[i].controls.lowSpeedGateA, 1.0f) << i;
        EXPECT_EQ(plan.ticks[i].controls.lowSpeedGateB, brake[i]) << i;
    }
}

TEST(BuildReplayControlPlan, RespawnsCountOnlyWhileTheRaceRunsAndAfterTheThreshold)
{
    const Events timeline = Timeline({
        Switch(Base + 5, Kind::Respawn),      // race not running yet: dropped
        Switch(Base + 6, Kind::RaceRunning),  // the race starts in the first tick
        Switch(Base + 15, Kind::Respawn),
        Switch(Base + 16, Kind::Respawn, false),
        Switch(Base + 17, Kind::Respawn),
        Switch(Base + 25, Kind::Respawn),
    });
    ReplayControlPlanRequest request = InputOnly(timeline, 40);
    // Presses at Base + 15 and Base + 17 belong to the tick at 20 ms, below this threshold of 30,
    // so they are not counted, then or later. The press at Base + 25 belongs to the tick at 30 ms,
    // which already counts, as the threshold is inclusive.
    request.enableRaceSimulationAfterMs = 30;
    request.establishRaceSpawnAtMs = 20;
    request.baseActions.respawnAtCheckpointCount = 7;
    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayControlPlan(request, &plan), Result::Success);
    ASSERT_EQ(plan.ticks.size(), 4u);
    // Before the threshold the base value stays and the race simulation is off.
    EXPECT_EQ(plan.ticks[1].actions.respawnAtCheckpointCount, 7u);
    EXPECT_FALSE(plan.ticks[1].actions.enableRaceSimulation);
    EXPECT_TRUE(plan.ticks[1].actions.establishRaceSpawn);
    EXPECT_TRUE(plan.ticks[2].actions.enableRaceSimulation);
    EXPECT_EQ(plan.ticks[2].actions.respawnAtCheckpointCount, 1u);
    // The count is per tick: with no press in this one it is 0, neither the earlier 1 nor the base
    // value 7.
    EXPECT_EQ(plan.ticks[3].actions.respawnAtCheckpointCount, 0u);
    // The race was already running before the threshold: no tick resets it.
    for (const ReplayControlTick& tick : plan.ticks) {
        EXPECT_FALSE(tick.actions.resetAtRaceStart);
    }
}

TEST(BuildReplayControlPlan, ARespawnBeforeTheRaceStartsInTheSameTickIsNotCounted)
{
    const Events timeline = Timeline({Switch(Base + 3, Kind::Respawn), Switch(Base + 4, Kind::RaceRunning),
                                                   Switch(Base + 5, Kind::Respawn)});
    ReplayControlPlanRequest request = InputOnly(timeline, 10);
    request.enableRaceSimulationAfterMs = 0;
    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayControlPlan(request, &plan), Result::Success);
    // Events inside one tick are applied in time order: the press at Base + 3 precedes the start
    // and is dropped, the one at Base + 5 counts.
    EXPECT_EQ(plan.ticks[0].actions.respawnAtCheckpointCount, 1u);
}

TEST(BuildReplayControlPlan, TheRaceStartResetComesOnceOnTheFirstStartAfterTheThreshold)
{
    const Events timeline = Timeline({Switch(Base + 25, Kind::RaceRunning),
                                                   Switch(Base + 35, Kind::RaceRunning, false),
                                                   Switch(Base + 45, Kind::RaceRunning)});
    ReplayControlPlanRequest request = InputOnly(timeline, 50);
    request.enableRaceSimulationAfterMs = 20;
    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayControlPlan(request, &plan), Result::Success);
    // The start at Base + 25 lands in the tick at 30 ms, index 2. The race stops and starts again
    // at Base + 45, in the tick at 50 ms, but no second reset follows.
    const bool reset[] = {false, false, true, false, false};
    for (std::size_t i = 0; i < plan.ticks.size(); ++i) {
        EXPECT_EQ(plan.ticks[i].actions.resetAtRaceStart, reset[i]) << i;
    }
    // Spawn threshold taken from the race simulation threshold.
    EXPECT_FALSE(plan.ticks[0].actions.establishRaceSpawn);
    EXPECT_TRUE(plan.ticks[1].actions.establishRaceSpawn);
    EXPECT_FALSE(plan.ticks[2].actions.establishRaceSpawn);
}

TEST(BuildReplayControlPlan, StuntInputTimesAreInSimulationTime)
{
    const Events timeline = Timeline({Switch(Base - 50, Kind::SteerLeft), Switch(Base - 15, Kind::Brake),
                                                   Analog(Base + 5, Kind::Gas, 0),
                                                   Switch(Base + 7, Kind::RaceRunning)});
    ReplayControlPlan plan;
    // Pre-start 20: input time Base - 20 is simulation time 0.
    ASSERT_EQ(BuildReplayControlPlan(InputOnly(timeline, 10, 20), &plan), Result::Success);
    // Each time is the event time minus (Base - 20): the brake at Base - 15 gives 5 and the gas at
    // Base + 5 gives 25, even though its value is 0.
    const ReplayStuntInputState& stunts = plan.ticks.back().stuntsInput;
    const auto at = [&](ReplayStuntInputAction action) { return stunts.lastChangeTimeMs[static_cast<u32>(action)]; };
    // Base - 50 would come out as -30, so the time is held at 0.
    EXPECT_EQ(at(ReplayStuntInputAction::SteerLeft), 0u);
    EXPECT_EQ(at(ReplayStuntInputAction::Brake), 5u);
    EXPECT_EQ(at(ReplayStuntInputAction::Gas), 25u);
    // Actions without an event read 0 too, so 0 does not tell an unused action from one changed at
    // or before the start.
    EXPECT_EQ(at(ReplayStuntInputAction::Steer), 0u);
    EXPECT_EQ(at(ReplayStuntInputAction::Accelerate), 0u);
}

}  // namespace build_replay_control_plan_test
