/*
 * Checks how finish times and recorded inputs are moved to the race clock, where 0 is the start.
 * ApplySandboxFinish takes an optional estimate in nanoseconds, an optional time in milliseconds
 * and the countdown length, and writes both finish fields of the view. The finish test passes one
 * view through a run of calls, so each call must also replace what the last one left. Recorded
 * events are shifted by 100000 ms instead, while the canonical list is a lone RaceRunning press at
 * 0.
 */
#include "validation/api/sandbox/SandboxFinishTime.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sandbox_finish_test {

using namespace vantorel;
using namespace vantorel::detail;
using experimental::PhysicsSandboxStateView;

TEST(SandboxFinish, AFinishIsShownOnTheRaceClock)
{
    PhysicsSandboxStateView view;
    ApplySandboxFinish(std::nullopt, 43870u, 2600, view);
    EXPECT_EQ(view.finishTimeMs, 41270u);
    EXPECT_FALSE(view.finishTime);

    // The estimate wins over the millisecond argument: 43880 would show 41280, but 43870000000 ns
    // less 2600 ms is 41270000000 ns, shown as 41270.
    ApplySandboxFinish(FinishTimeEstimate{43869999999ull, 43870000000ull, 43870000000ull}, 43880u, 2600, view);
    ASSERT_TRUE(view.finishTime);
    EXPECT_EQ(view.finishTime->lowerBoundNs, 41269999999ull);
    EXPECT_EQ(view.finishTime->upperBoundNs, 41270000000ull);
    EXPECT_EQ(view.finishTime->estimatedNs, 41270000000ull);
    EXPECT_TRUE(view.finishTime->IsValid());
    EXPECT_EQ(view.finishTimeMs, 41270u);

    // A finish inside the countdown is shown at race time 0.
    ApplySandboxFinish(FinishTimeEstimate{2000000000ull, 2000000001ull, 2000000001ull}, std::nullopt, 2600, view);
    EXPECT_EQ(view.finishTime->lowerBoundNs, 0u);
    EXPECT_EQ(view.finishTimeMs, 0u);
    ApplySandboxFinish(std::nullopt, 1000u, 2600, view);
    EXPECT_EQ(view.finishTimeMs, 0u);

    // With neither input the view must drop the 0 left by the call above, since 0 is a real finish
    // time.
    ApplySandboxFinish(std::nullopt, std::nullopt, 2600, view);
    EXPECT_FALSE(view.finishTimeMs);
    EXPECT_FALSE(view.finishTime);
}

TEST(SandboxEventsOfReplay, RecordedTimesMoveToTheRaceClock)
{
    using DodoFormat::ReplayInputActionKind;
    using DodoFormat::ReplayInputActionValue;
    const std::vector<DodoFormat::ReplayInputEvent> recorded = {
        {99000, ReplayInputActionKind::Brake,
         ReplayInputActionValue::Switch(DodoFormat::ReplayInputSwitchState::Pressed)},
        {100000, ReplayInputActionKind::RaceRunning,
         ReplayInputActionValue::Switch(DodoFormat::ReplayInputSwitchState::Pressed)},
        {101230, ReplayInputActionKind::Steer, ReplayInputActionValue::Analog(-300)},
    };
    const auto events = SandboxEventsOfReplay(recorded);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 3u);
    // 99000 less 100000 stays negative: inputs before the start keep their time, unlike a finish,
    // which stops at 0.
    EXPECT_EQ((*events)[0].timeMs, -1000);
    EXPECT_EQ((*events)[1].timeMs, 0);
    EXPECT_EQ((*events)[2].timeMs, 1230);
    EXPECT_EQ((*events)[2].action, experimental::PhysicsSandboxInputAction::Steer);
    EXPECT_EQ((*events)[2].value.analog, -300);

    // 4294967295 less 100000 is still above the signed 32-bit maximum of 2147483647, so the
    // conversion gives no list instead of a wrapped time.
    EXPECT_FALSE(SandboxEventsOfReplay({{0xFFFFFFFFu, ReplayInputActionKind::Brake,
                                         ReplayInputActionValue::Switch(DodoFormat::ReplayInputSwitchState::Pressed)}}));

    const experimental::PhysicsSandboxInputEvents canonical = CanonicalSandboxEvents();
    ASSERT_EQ(canonical.size(), 1u);
    EXPECT_EQ(canonical[0].timeMs, 0);
    EXPECT_EQ(canonical[0].action, experimental::PhysicsSandboxInputAction::RaceRunning);
    EXPECT_EQ(canonical[0].value.switchState, experimental::PhysicsSandboxSwitchState::Pressed);
}

}  // namespace sandbox_finish_test
