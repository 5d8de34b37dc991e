#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "support/sandbox/SandboxWithInputs.h"
#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace sandbox_window_plans_test {

using namespace sandboxtest;
using Action = PhysicsSandboxInputAction;

bool SameTick(const ReplayControlTick& left, const ReplayControlTick& right)
{
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    return left.periodMs == right.periodMs && left.timeMs == right.timeMs && left.observe == right.observe &&
           left.actions == right.actions && bits(left.controls.lowSpeedGateA) == bits(right.controls.lowSpeedGateA) &&
           bits(left.controls.lowSpeedGateB) == bits(right.controls.lowSpeedGateB) &&
           bits(left.controls.steering) == bits(right.controls.steering) && left.stuntsInput == right.stuntsInput &&
           left.comparisonTarget.has_value() == right.comparisonTarget.has_value();
}

// Inputs that touch every control, at times on and off the tick.
PhysicsSandboxInputEvents RandomEvents(std::mt19937& random, std::int32_t fromMs, std::int32_t toMs, int count)
{
    std::uniform_int_distribution<std::int32_t> time(fromMs, toMs);
    std::uniform_int_distribution<int> action(0, 7);
    std::uniform_int_distribution<std::int32_t> analog(-65536, 65536);
    std::vector<std::int32_t> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(time(random));
    }
    std::sort(times.begin(), times.end());
    PhysicsSandboxInputEvents events;
    for (const std::int32_t at : times) {
        switch (action(random)) {
        case 0: events.push_back(Analog(at, Action::Steer, analog(random))); break;
        case 1: events.push_back(Analog(at, Action::Gas, analog(random))); break;
        case 2: events.push_back(Switch(at, Action::Accelerate)); break;
        case 3: events.push_back(Switch(at, Action::Accelerate, PhysicsSandboxSwitchState::Released)); break;
        case 4: events.push_back(Switch(at, Action::Brake)); break;
        case 5: events.push_back(Switch(at, Action::SteerLeft)); break;
        case 6: events.push_back(Switch(at, Action::SteerLeft, PhysicsSandboxSwitchState::Released)); break;
        default: events.push_back(Switch(at, Action::Respawn)); break;
        }
    }
    return events;
}

// A window lays from the ticks before it only what they held: its ticks are
// those of a plan laid from the start through the replacement end over the
// new inputs, and every other tick stays the old plan's. Windows come one
// after another, as the search replaces them after a restore, and on top of
// each other, where an earlier window left later ticks as older inputs held
// them.
TEST(SandboxWindowPlans, AWindowLaysTheTicksThatAPlanFromTheStartLays)
{
    constexpr std::uint32_t Horizon = 20000;
    std::mt19937 random(42);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        PhysicsSandboxInputEvents baseline = {Switch(0, Action::RaceRunning)};
        const PhysicsSandboxInputEvents later = RandomEvents(random, 1, Horizon, 60);
        baseline.insert(baseline.end(), later.begin(), later.end());
        PhysicsSandbox sandbox = SandboxWithInputs(baseline, Horizon);
        PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
        const auto restoredInputs = impl.inputs;
        const auto restoredPlan = impl.controlPlan;
        for (int window = 0; window < 6; ++window) {
            SCOPED_TRACE(window);
            if (window % 3 == 0) {
                impl.inputs = restoredInputs;
                impl.controlPlan = restoredPlan;
            }
            const std::int64_t minimum = std::uniform_int_distribution<std::int64_t>(0, Horizon / 10 - 1)(random) * 10;
            const std::int64_t maximum =
                std::min<std::int64_t>(Horizon, minimum + std::uniform_int_distribution<std::int64_t>(0, 300)(random) * 10);
            const PhysicsSandboxInputEvents events = RandomEvents(
                random, static_cast<std::int32_t>(minimum), static_cast<std::int32_t>(maximum), 4);
            const ReplayControlPlan before = impl.controlPlan->Materialize().Expanded();
            ASSERT_TRUE(sandbox.ReplaceInputWindow(minimum, maximum, events));

            const detail::SandboxControlPlanStorage& plan = *impl.controlPlan;
            const std::size_t begin = plan.replacementBegin;
            const std::size_t end = begin + plan.replacement.TickCount();
            ASSERT_EQ(begin, impl.prestartTicks + static_cast<std::size_t>(minimum / 10) - 1);
            const std::int64_t endMs = static_cast<std::int64_t>(end * 10) - impl.options.prestartDurationMs;
            const auto laid = impl.BuildControlPlan(impl.inputs->MaterializeThrough(endMs), endMs);
            ASSERT_TRUE(laid);
            const ReplayControlPlan fromTheStart = laid.Value().Expanded();
            ASSERT_EQ(fromTheStart.ticks.size(), end);
            const ReplayControlPlan after = plan.Materialize().Expanded();
            ASSERT_EQ(after.ticks.size(), before.ticks.size());
            for (std::size_t i = 0; i < after.ticks.size(); ++i) {
                const ReplayControlTick& expected = i >= begin && i < end ? fromTheStart.ticks[i] : before.ticks[i];
                ASSERT_TRUE(SameTick(after.ticks[i], expected)) << "tick " << i;
                ASSERT_TRUE(SameTick(plan.Tick(i), expected)) << "tick " << i;
            }
        }
    }
}

// The largest canonical horizon holds the plan as runs of its few inputs,
// and a window near its end lays only its own ticks.
TEST(SandboxWindowPlans, TheLargestHorizonHoldsItsInputsNotItsTicks)
{
    constexpr std::uint32_t Horizon = vantorel::experimental::PhysicsSandboxMaximumHorizonMs(2600, 10);
    PhysicsSandbox sandbox =
        SandboxWithInputs({Switch(0, Action::RaceRunning), Switch(100, Action::Accelerate)}, Horizon);
    PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    EXPECT_EQ(impl.controlPlan->Size(), impl.prestartTicks + Horizon / 10);
    EXPECT_LE(impl.controlPlan->base->Runs().size(), 10u);

    // Events stay on the 31-bit input clock: the last ones are 100 s before the horizon.
    const std::int64_t minimum = 2147000000;
    ASSERT_TRUE(sandbox.ReplaceInputWindow(minimum, minimum + 1000,
                                           {Analog(static_cast<std::int32_t>(minimum), Action::Steer, 65536)}));
    const detail::SandboxControlPlanStorage& plan = *impl.controlPlan;
    // No later steering: the window's steering holds to the horizon.
    EXPECT_EQ(plan.replacement.TickCount(), (Horizon - minimum) / 10 + 1);
    EXPECT_LE(plan.replacement.Runs().size(), 3u);
    const ReplayControlTick last = plan.Tick(plan.Size() - 1);
    EXPECT_EQ(last.timeMs, impl.options.prestartDurationMs + Horizon);
    EXPECT_EQ(last.controls.steering, 1.0f);
    EXPECT_EQ(last.controls.lowSpeedGateA, 1.0f);
    EXPECT_EQ(plan.Tick(plan.replacementBegin - 1).controls.steering, 0.0f);
}

}  // namespace sandbox_window_plans_test
