/*
 * Checks how a sandbox accepts, refuses and applies changes to its input timeline: replacing the
 * whole list, replacing a window, moving the horizon and advancing. The tests start from a sandbox
 * that has inputs and a control plan but no running simulation, then compare what the public calls
 * return with the state held by the implementation. Passing time is imitated by writing the cursor
 * directly, since that cursor decides which inputs count as past. Windowed edits are verified by
 * materializing the resulting plan and comparing it tick by tick with a plan built from the full
 * event list.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "support/sandbox/SandboxWithInputs.h"
#include "validation/api/sandbox/SandboxInputConversion.h"
#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace physics_sandbox_inputs_test {

using namespace sandboxtest;
using Code = PhysicsSandboxErrorCode;
using Action = PhysicsSandboxInputAction;

// Race time in milliseconds. The tests run on a 10 ms tick grid, so this gives 500 ticks after the
// countdown.
constexpr std::uint32_t Horizon = 5000;

const PhysicsSandboxInputEvent RaceStart = Switch(0, Action::RaceRunning);

// The returned sandbox has its cursor at the end of the countdown. Race time 0 is therefore the
// current time, and an event at a negative time already lies in the past.
PhysicsSandbox Loaded(PhysicsSandboxInputEvents events, std::uint32_t horizonMs = Horizon)
{
    return SandboxWithInputs(std::move(events), horizonMs);
}

// Gives the tests direct access to state that the public calls do not expose. The reference is
// only good while the sandbox lives.
PhysicsSandbox::Impl& ImplOf(PhysicsSandbox& sandbox)
{
    return *PhysicsSandboxAccess::Get(sandbox);
}

// Moves the current time without simulating anything, which is enough for the checks that compare
// an edit with the cursor. The cursor counts ticks from the start of the countdown, so race time
// 500 becomes prestartTicks + 50. The time must not be negative, because the cast to an unsigned
// type would wrap it to a huge tick index.
void AdvanceCursorTo(PhysicsSandbox& sandbox, std::int32_t raceTimeMs)
{
    PhysicsSandbox::Impl& impl = ImplOf(sandbox);
    impl.cursor = impl.prestartTicks + static_cast<std::size_t>(raceTimeMs) / impl.options.tickDurationMs;
}

// The observation mark is left out: a partial plan marks its own last tick,
// which says where a run is observed, not what it simulates.
bool SameTick(const ReplayControlTick& left, const ReplayControlTick& right)
{
    // The floats are compared by bit pattern, so 0.0 and -0.0 count as different and two identical
    // NaNs count as equal. A plain == would get both of these the other way round.
    return left.periodMs == right.periodMs && left.timeMs == right.timeMs &&
           left.actions == right.actions && left.stuntsInput == right.stuntsInput &&
           std::bit_cast<std::uint32_t>(left.controls.lowSpeedGateA) ==
               std::bit_cast<std::uint32_t>(right.controls.lowSpeedGateA) &&
           std::bit_cast<std::uint32_t>(left.controls.lowSpeedGateB) ==
               std::bit_cast<std::uint32_t>(right.controls.lowSpeedGateB) &&
           std::bit_cast<std::uint32_t>(left.controls.steering) == std::bit_cast<std::uint32_t>(right.controls.steering);
}

// The windowed plan, materialized, equals the plan of the whole inputs built at once.
void ExpectPlanAsIfBuiltWhole(PhysicsSandbox& sandbox)
{
    PhysicsSandbox::Impl& impl = ImplOf(sandbox);
    // Materialize merges the replaced ticks into the base plan, and Expanded turns the runs into
    // single ticks that can be compared by index.
    const ReplayControlPlan windowed = impl.controlPlan->Materialize().Expanded();
    // Built from the inputs the sandbox holds now, so the comparison also fails if the stored
    // events and the windowed plan have drifted apart.
    PhysicsSandboxResult<ReplayControlTickRuns> whole = impl.BuildControlPlan(impl.inputs->Materialize(), std::nullopt);
    ASSERT_TRUE(whole);
    const ReplayControlPlan wholeTicks = whole.Value().Expanded();
    // The sizes must match before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(windowed.ticks.size(), wholeTicks.ticks.size());
    for (std::size_t i = 0; i < windowed.ticks.size(); ++i) {
        ASSERT_TRUE(SameTick(windowed.ticks[i], wholeTicks.ticks[i])) << "tick " << i;
    }
}

// Number of plan ticks from the start of the countdown up to the given race time. With 10 ms
// ticks, 5000 ms gives prestartTicks + 500.
std::size_t TicksThroughRaceTime(const PhysicsSandbox::Impl& impl, std::int64_t raceTimeMs)
{
    return impl.prestartTicks + static_cast<std::size_t>(raceTimeMs / impl.options.tickDurationMs);
}

TEST(SandboxInputs, ACanonicalLoadReplacesItsSingleRaceStart)
{
    PhysicsSandbox sandbox = Loaded({RaceStart});
    const auto inputs = sandbox.ReadInputs();
    ASSERT_TRUE(inputs);
    ASSERT_EQ(inputs.Value().size(), 1u);
    EXPECT_TRUE(detail::SameInputEvent(inputs.Value()[0], RaceStart));

    // Two events may share a time, as steering and accelerate do at 100. The returned count is the
    // size of the whole new list, race start included.
    const auto replaced = sandbox.ReplaceInputs({RaceStart, Analog(100, Action::Steer, 30000),
                                                 Switch(100, Action::Accelerate), Analog(900, Action::Steer, -5)});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced.Value(), 4u);
    EXPECT_EQ(sandbox.ReadInputs().Value().size(), 4u);
    // The plan covers the countdown and the horizon.
    EXPECT_EQ(ImplOf(sandbox).controlPlan->Size(), TicksThroughRaceTime(ImplOf(sandbox), Horizon));
}

TEST(SandboxInputs, PastInputsAreImmutable)
{
    PhysicsSandbox sandbox = Loaded({RaceStart, Analog(490, Action::Steer, 100), Analog(500, Action::Steer, 200)});
    // Puts the current time exactly on the second steering event, so the event at 490 is past and
    // the one at 500 is not.
    AdvanceCursorTo(sandbox, 500);
    const auto before = ImplOf(sandbox).inputs;

    // A past event is protected against a changed value here and against being dropped in the next
    // call.
    ExpectFailure(sandbox.ReplaceInputs({RaceStart, Analog(490, Action::Steer, 101), Analog(500, Action::Steer, 200)}),
                  Code::InvalidRequest, "past sandbox inputs are immutable");
    ExpectFailure(sandbox.ReplaceInputs({RaceStart, Analog(500, Action::Steer, 200)}), Code::InvalidRequest,
                  "past sandbox inputs are immutable");
    // A refused replacement must leave the stored inputs as they were.
    EXPECT_EQ(ImplOf(sandbox).inputs, before);

    // The list repeats the past event at 490 unchanged and alters only the one at 500. An event at
    // the current time can still be edited, so the past ends just before the cursor.
    EXPECT_TRUE(sandbox.ReplaceInputs({RaceStart, Analog(490, Action::Steer, 100), Analog(500, Action::Steer, -1)}));
}

TEST(SandboxInputs, EventsThatMakeNoControlTicksAreRefused)
{
    struct Case {
        const char* name;
        PhysicsSandboxInputEvent event;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"analog above the range", Analog(10, Action::Steer, 65537), "sandbox input is out of range"},
        {"analog below the range", Analog(10, Action::Gas, -65537), "sandbox input is out of range"},
        {"steering with a switch", Switch(10, Action::Steer), "sandbox input timeline is invalid"},
        {"accelerate with an analog value", Analog(10, Action::Accelerate, 1), "sandbox input timeline is invalid"},
        {"beyond the replay's input clock", Switch(PhysicsSandboxLatestInputTimeMs + 1, Action::Brake),
         "sandbox input is out of range"},
        {"at the signed limit", Switch(2147483647, Action::Brake), "sandbox input is out of range"},
    };
    // A fresh sandbox for each case keeps one refusal from affecting the next. The size of 1
    // afterwards shows that the race start survived and the refused event was not stored.
    for (const Case& c : cases) {
        PhysicsSandbox sandbox = Loaded({RaceStart});
        ExpectFailure(sandbox.ReplaceInputs({RaceStart, c.event}), Code::InvalidRequest, c.diagnostic);
        EXPECT_EQ(sandbox.ReadInputs().Value().size(), 1u) << c.name;
    }
    PhysicsSandbox sandbox = Loaded({RaceStart});
    // Each event is valid by itself, and only the order, 200 before 100, makes the list invalid.
    ExpectFailure(sandbox.ReplaceInputs({RaceStart, Analog(200, Action::Steer, 1), Analog(100, Action::Steer, 1)}),
                  Code::InvalidRequest, "sandbox input timeline is invalid");
    // The analog limits are inclusive: 65536 and -65536 pass, while 65537 and -65537 are refused
    // in the cases above.
    EXPECT_TRUE(sandbox.ReplaceInputs({RaceStart, Analog(100, Action::Steer, 65536), Analog(200, Action::Gas, -65536)}));
    // The latest input time itself is accepted, and one millisecond more is refused in the cases
    // above.
    EXPECT_TRUE(sandbox.ReplaceInputs({RaceStart, Switch(PhysicsSandboxLatestInputTimeMs, Action::Brake)}));

    // Times before the countdown's start fall off the input clock. Only a
    // recorded replay brings such events: past events cannot be added later.
    const PhysicsSandbox::Impl& impl = ImplOf(sandbox);
    ExpectFailure(impl.BuildControlPlan({Switch(-100001, Action::Brake), RaceStart}, std::nullopt),
                  Code::InvalidRequest, "sandbox input is out of range");
    // One millisecond later than the refused event, so -100000 is the earliest time the plan
    // accepts.
    EXPECT_TRUE(impl.BuildControlPlan({Switch(-100000, Action::Brake), RaceStart}, std::nullopt));
    // The same kind of early event is refused for another reason through the public call: the
    // cursor already stands at race time 0, so -10 is past.
    ExpectFailure(sandbox.ReplaceInputs({Switch(-10, Action::Brake), RaceStart}), Code::InvalidRequest,
                  "past sandbox inputs are immutable");
    // One value just below zero and one just above the largest signed 32-bit number, to test both
    // ends of the duration range.
    for (const std::int64_t duration : {std::int64_t{-1}, std::int64_t{2147483648}}) {
        ExpectFailure(impl.BuildControlPlan({RaceStart}, duration), Code::InvalidRequest,
                      "sandbox control duration is out of range");
    }
}

TEST(SandboxInputWindow, ChecksItsBoundsAndEvents)
{
    struct Case {
        const char* name;
        std::int64_t minimum;
        std::int64_t maximum;
        PhysicsSandboxInputEvents events;
        const char* diagnostic;
    };
    // A window needs both bounds on the 10 ms grid, with 0 <= minimum <= maximum <= horizon. Its
    // events must lie inside the bounds, be in time order and carry valid analog values.
    const Case cases[] = {
        {"minimum off the tick grid", 15, 100, {}, "invalid sandbox input window"},
        {"maximum off the tick grid", 10, 105, {}, "invalid sandbox input window"},
        {"negative minimum", -10, 100, {}, "invalid sandbox input window"},
        {"maximum below minimum", 100, 90, {}, "invalid sandbox input window"},
        {"maximum above the horizon", 100, Horizon + 10, {}, "invalid sandbox input window"},
        {"an event outside", 100, 200, {Analog(210, Action::Steer, 1)},
         "sandbox input window contains an event outside its bounds"},
        {"events out of order", 100, 200, {Analog(150, Action::Steer, 1), Analog(140, Action::Steer, 1)},
         "sandbox input window is not time ordered"},
        {"an invalid analog value", 100, 200, {Analog(150, Action::Steer, 70000)},
         "sandbox input window contains an invalid analog value"},
    };
    for (const Case& c : cases) {
        PhysicsSandbox sandbox = Loaded({RaceStart});
        // Copies taken before the call, so the checks after it can show that a refused window
        // changed neither the inputs nor the plan.
        const auto inputs = ImplOf(sandbox).inputs;
        const auto plan = ImplOf(sandbox).controlPlan;
        ExpectFailure(sandbox.ReplaceInputWindow(c.minimum, c.maximum, c.events), Code::InvalidRequest, c.diagnostic);
        EXPECT_EQ(ImplOf(sandbox).inputs, inputs) << c.name;
        EXPECT_EQ(ImplOf(sandbox).controlPlan, plan) << c.name;
    }
    PhysicsSandbox sandbox = Loaded({RaceStart});
    AdvanceCursorTo(sandbox, 500);
    // The window carries no events and would remove none, yet it is refused because its minimum
    // lies before the current time of 500. Starting at 500 is allowed.
    ExpectFailure(sandbox.ReplaceInputWindow(490, 600, {}), Code::InvalidRequest, "past sandbox inputs are immutable");
    EXPECT_TRUE(sandbox.ReplaceInputWindow(500, 600, {}));
}

TEST(SandboxInputWindow, AnEmptyWindowRemovesTheBaseEventsInItsBounds)
{
    PhysicsSandbox sandbox = Loaded({RaceStart, Analog(100, Action::Steer, 1), Analog(200, Action::Steer, 2),
                                     Analog(300, Action::Steer, 3)});
    // Both bounds are inclusive, so the events at exactly 100 and 200 go. The returned 2 is the
    // number of events left, the race start and the one at 300.
    const auto count = sandbox.ReplaceInputWindow(100, 200, {});
    ASSERT_TRUE(count);
    EXPECT_EQ(count.Value(), 2u);
    const auto inputs = sandbox.ReadInputs();
    ASSERT_EQ(inputs.Value().size(), 2u);
    EXPECT_EQ(inputs.Value()[1].timeMs, 300);
    ExpectPlanAsIfBuiltWhole(sandbox);
}

TEST(SandboxInputWindow, ReplacesTicksUntilTheNextEventOfEachControlItTouches)
{
    struct Case {
        const char* name;
        PhysicsSandboxInputEvents baseline;
        PhysicsSandboxInputEvents window;
        std::int64_t replacedThroughMs;
        // Digital steering marks no control, so a window that moves it
        // leaves later ticks as the old inputs held them.
        bool equalsWholeRebuild = true;
    };
    // The edited window is 1000 to 2000 in each case. For every marked control that it touches,
    // the replaced ticks must run on to that control's next event in the baseline, because the old
    // ticks still hold the previous value. In the first case the next steering event is at 2345,
    // so the last replaced tick is 2340. The brake at 2500 plays no part, as the window does not
    // touch it.
    const Case cases[] = {
        {"steering up to the next steering event",
         {RaceStart, Analog(1500, Action::Steer, 1), Analog(2345, Action::Steer, 2), Switch(2500, Action::Brake)},
         {Analog(1200, Action::Steer, 9)},
         2340},
        {"steering without a later event reaches the horizon",
         {RaceStart, Analog(1500, Action::Steer, 1), Switch(2500, Action::Brake)},
         {Analog(1200, Action::Steer, 9)},
         Horizon},
        {"only other actions end at the maximum",
         {RaceStart, Switch(1500, Action::SteerLeft), Analog(2345, Action::Steer, 2)},
         {Switch(1200, Action::SteerRight), Switch(1300, Action::Respawn)},
         2000,
         false},
        {"the latest of the touched controls",
         {RaceStart, Analog(2345, Action::Steer, 2), Switch(3000, Action::Accelerate),
          Switch(4000, Action::Brake)},
         {Switch(1200, Action::Accelerate), Analog(1300, Action::Steer, 4)},
         3000},
    };
    for (const Case& c : cases) {
        PhysicsSandbox sandbox = Loaded(c.baseline);
        ASSERT_TRUE(sandbox.ReplaceInputWindow(1000, 2000, c.window)) << c.name;
        const PhysicsSandbox::Impl& impl = ImplOf(sandbox);
        // Looks at the stored form, where the replaced ticks are kept apart from the base plan.
        const detail::SandboxControlPlanStorage& plan = *impl.controlPlan;
        ASSERT_FALSE(plan.replacement.Empty()) << c.name;
        // Plan ticks are timed from the start of the countdown, so race time 1000 appears as the
        // countdown's duration plus 1000.
        EXPECT_EQ(plan.replacement.Tick(0).timeMs, impl.options.prestartDurationMs + 1000u) << c.name;
        EXPECT_EQ(plan.replacement.Tick(plan.replacement.TickCount() - 1).timeMs,
                  impl.options.prestartDurationMs + c.replacedThroughMs)
            << c.name;
        // Replacing ticks must not lengthen or shorten the plan, which still covers the countdown
        // and the horizon.
        EXPECT_EQ(plan.Size(), TicksThroughRaceTime(impl, Horizon)) << c.name;
        if (c.equalsWholeRebuild) {
            ExpectPlanAsIfBuiltWhole(sandbox);
        }
    }
}

TEST(SandboxInputWindow, TwoWindowsEqualOneReplacementOfTheCombinedList)
{
    const PhysicsSandboxInputEvents baseline = {RaceStart, Analog(500, Action::Steer, 1), Analog(1500, Action::Steer, 2),
                                                Switch(2500, Action::Accelerate), Analog(3500, Action::Steer, 3)};
    PhysicsSandbox windowed = Loaded(baseline);
    ASSERT_TRUE(windowed.ReplaceInputWindow(1000, 2000, {Analog(1100, Action::Steer, 7)}));
    // The second window works on the result of the first. It removes the accelerate at 2500 and
    // adds a brake at 2400, while the steering at 1100 from the first window stays.
    const auto count = windowed.ReplaceInputWindow(2400, 3000, {Switch(2400, Action::Brake)});
    ASSERT_TRUE(count);

    // The list expected after both windows: the steering at 1500 and the accelerate at 2500 are
    // gone, leaving five events.
    const PhysicsSandboxInputEvents combined = {RaceStart, Analog(500, Action::Steer, 1), Analog(1100, Action::Steer, 7),
                                                Switch(2400, Action::Brake), Analog(3500, Action::Steer, 3)};
    PhysicsSandbox replaced = Loaded(baseline);
    ASSERT_TRUE(replaced.ReplaceInputs(combined));

    const auto windowedInputs = windowed.ReadInputs().Value();
    const auto replacedInputs = replaced.ReadInputs().Value();
    EXPECT_EQ(count.Value(), windowedInputs.size());
    ASSERT_EQ(windowedInputs.size(), replacedInputs.size());
    for (std::size_t i = 0; i < windowedInputs.size(); ++i) {
        EXPECT_TRUE(detail::SameInputEvent(windowedInputs[i], replacedInputs[i])) << i;
    }
    ExpectPlanAsIfBuiltWhole(windowed);
}

TEST(SandboxHorizon, OnlyACanonicalSandboxChangesItsHorizonAndNotBeforeTheCurrentTime)
{
    PhysicsSandbox sandbox = Loaded({RaceStart});
    AdvanceCursorTo(sandbox, 500);
    // 0 and 490 are on the tick grid but before the current time of 500, 505 is later but off the
    // grid, and 5 is both too early and off the grid.
    for (const std::uint32_t refused : {0u, 5u, 490u, 505u}) {
        ExpectFailure(sandbox.SetSimulationHorizonMs(refused), Code::InvalidRequest,
                      "invalid canonical simulation horizon");
    }
    // Accepted: the plan is rebuilt; reading the state needs a running simulation.
    ExpectFailure(sandbox.SetSimulationHorizonMs(500), Code::InvalidSandbox, "sandbox has no loaded scenario");
    // The call reports a failure, yet the new horizon is already in place. It has to agree in all
    // three fields and in the plan.
    const PhysicsSandbox::Impl& impl = ImplOf(sandbox);
    EXPECT_EQ(impl.simulationHorizonMs, 500u);
    EXPECT_EQ(impl.options.simulationHorizonMs, 500u);
    EXPECT_EQ(impl.inputMetadata.durationMs, 500u);
    // The horizon now equals the current time, so the plan ends at the cursor and even a single
    // tick is refused.
    EXPECT_EQ(impl.controlPlan->Size(), impl.cursor);
    ExpectFailure(sandbox.AdvanceTicks(1), Code::InvalidRequest, "invalid sandbox tick advance");

    PhysicsSandbox recorded = Loaded({RaceStart});
    // The mode is switched after loading, so the refusal of an otherwise valid horizon comes from
    // the mode alone.
    ImplOf(recorded).options.timelineMode = PhysicsSandboxTimelineMode::RecordedReplay;
    ExpectFailure(recorded.SetSimulationHorizonMs(1000), Code::InvalidRequest, "invalid canonical simulation horizon");
}

TEST(SandboxAdvance, StaysWithinTheControlPlan)
{
    PhysicsSandbox sandbox = Loaded({RaceStart}, 1000);
    ExpectFailure(sandbox.AdvanceTicks(0), Code::InvalidRequest, "invalid sandbox tick advance");
    // A horizon of 1000 ms leaves 100 ticks after the countdown, so 101 is the first count that
    // runs past the plan.
    ExpectFailure(sandbox.AdvanceTicks(101), Code::InvalidRequest, "invalid sandbox tick advance");
    EXPECT_EQ(ImplOf(sandbox).cursor, ImplOf(sandbox).prestartTicks);
    // From inside a deterministic scope no sandbox advances.
    {
        // The scope lasts until the closing brace. It must be established, or the refusal below
        // would prove nothing.
        dodo::simulation::DeterministicExecutionScope outer;
        ASSERT_TRUE(outer.Established());
        // 100 ticks fit the plan exactly, so the request passes the range check and fails only
        // because of the enclosing scope.
        ExpectFailure(sandbox.AdvanceTicks(100), Code::SimulationFailed, "deterministic execution mode is unavailable");
    }
    EXPECT_EQ(ImplOf(sandbox).cursor, ImplOf(sandbox).prestartTicks);
}

}  // namespace physics_sandbox_inputs_test
