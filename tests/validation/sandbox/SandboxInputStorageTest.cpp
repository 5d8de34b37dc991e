#include "validation/api/sandbox/SandboxInputConversion.h"
#include "validation/api/sandbox/SandboxInputStorage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vantorel::detail;
using vantorel::experimental::PhysicsSandboxInputAction;
using vantorel::experimental::PhysicsSandboxInputValue;
using vantorel::experimental::PhysicsSandboxInputValueKind;
using vantorel::experimental::PhysicsSandboxSwitchState;

PhysicsSandboxInputEvent Steer(s32 timeMs, s32 value)
{
    PhysicsSandboxInputEvent event;
    event.timeMs = timeMs;
    event.action = PhysicsSandboxInputAction::Steer;
    event.value.kind = PhysicsSandboxInputValueKind::Analog;
    event.value.analog = value;
    return event;
}

std::vector<s32> TimesAndValues(const PhysicsSandboxInputEvents& events)
{
    std::vector<s32> flat;
    for (const PhysicsSandboxInputEvent& event : events) {
        flat.push_back(event.timeMs);
        flat.push_back(event.value.analog);
    }
    return flat;
}

SandboxInputStorage Windowed()
{
    SandboxInputStorage storage = *SandboxInputStorage::Full({Steer(0, 1), Steer(100, 2), Steer(100, 3),
                                                               Steer(200, 4), Steer(300, 5), Steer(400, 6)});
    storage.window = SandboxInputWindow{100, 300, {Steer(150, 7), Steer(300, 8)}};
    return storage;
}

TEST(SandboxInputStorage, AWindowReplacesTheBaseEventsInItsBounds)
{
    const SandboxInputStorage storage = Windowed();
    EXPECT_EQ(TimesAndValues(storage.Materialize()), (std::vector<s32>{0, 1, 150, 7, 300, 8, 400, 6}));
    EXPECT_EQ(storage.Size(), 4u);
    EXPECT_EQ(SandboxInputStorage{}.Size(), 0u);
    EXPECT_TRUE(SandboxInputStorage{}.Materialize().empty());
}

TEST(SandboxInputStorage, MaterializesThroughALimit)
{
    const SandboxInputStorage storage = Windowed();
    struct Case {
        s64 limit;
        std::vector<s32> expected;
    };
    const Case cases[] = {
        {-1, {}},
        {99, {0, 1}},
        {150, {0, 1, 150, 7}},
        {299, {0, 1, 150, 7}},
        {300, {0, 1, 150, 7, 300, 8}},
        {1000, {0, 1, 150, 7, 300, 8, 400, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimesAndValues(storage.MaterializeThrough(c.limit)), c.expected) << c.limit;
    }
    const SandboxInputStorage unwindowed = *SandboxInputStorage::Full({Steer(0, 1), Steer(100, 2), Steer(100, 3)});
    EXPECT_EQ(TimesAndValues(unwindowed.MaterializeThrough(100)), (std::vector<s32>{0, 1, 100, 2, 100, 3}));
}

TEST(SandboxControlPlanStorage, TakesTheReplacementOverItsRange)
{
    ReplayControlPlan plan;
    for (u32 i = 0; i < 5; ++i) {
        ReplayControlTick tick;
        tick.timeMs = (i + 1) * 10;
        plan.ticks.push_back(tick);
    }
    SandboxControlPlanStorage storage = *SandboxControlPlanStorage::Full(plan);
    storage.replacementBegin = 2;
    ReplayControlTick replaced;
    replaced.timeMs = 999;
    storage.replacement = {replaced, replaced};
    EXPECT_EQ(storage.Size(), 5u);
    std::vector<u32> times;
    for (const ReplayControlTick& tick : storage.Materialize().ticks) {
        times.push_back(tick.timeMs);
    }
    EXPECT_EQ(times, (std::vector<u32>{10, 20, 999, 999, 50}));
    const std::vector<ReplayControlTick> range = storage.CopyRange(1, 3);
    ASSERT_EQ(range.size(), 3u);
    EXPECT_EQ(range[0].timeMs, 20u);
    EXPECT_EQ(range[2].timeMs, 999u);
    EXPECT_EQ(storage.Tick(4).timeMs, 50u);
    EXPECT_EQ(SandboxControlPlanStorage{}.Size(), 0u);
}

TEST(SandboxInputConversion, ActionsAndValuesRoundTrip)
{
    for (u32 number = 0; number <= 9; ++number) {
        const auto action = static_cast<DodoFormat::ReplayInputActionKind>(number);
        EXPECT_EQ(FromSandboxAction(ToSandboxAction(action)), action);
    }
    EXPECT_EQ(ToSandboxAction(static_cast<DodoFormat::ReplayInputActionKind>(10)), PhysicsSandboxInputAction::Unmapped);
    EXPECT_EQ(FromSandboxAction(static_cast<PhysicsSandboxInputAction>(200)), DodoFormat::ReplayInputActionKind::Unmapped);

    using DodoFormat::ReplayInputActionValue;
    using DodoFormat::ReplayInputSwitchState;
    for (const ReplayInputActionValue& value :
         {ReplayInputActionValue::None(), ReplayInputActionValue::Analog(-65536),
          ReplayInputActionValue::Switch(ReplayInputSwitchState::Released),
          ReplayInputActionValue::Switch(ReplayInputSwitchState::Pressed),
          ReplayInputActionValue::Switch(ReplayInputSwitchState::NonCanonicalActive)}) {
        EXPECT_EQ(FromSandboxValue(ToSandboxValue(value)), value);
    }
    PhysicsSandboxInputValue odd;
    odd.kind = PhysicsSandboxInputValueKind::Switch;
    odd.switchState = static_cast<PhysicsSandboxSwitchState>(7);
    EXPECT_EQ(FromSandboxValue(odd), ReplayInputActionValue::None());
}

TEST(SandboxInputConversion, SameEventsCompareEveryField)
{
    PhysicsSandboxInputEvent left = Steer(10, 0);
    PhysicsSandboxInputEvent right = left;
    EXPECT_TRUE(SameInputEvent(left, right));
    // A field the kind does not use still counts.
    right.value.switchState = PhysicsSandboxSwitchState::Pressed;
    EXPECT_FALSE(SameInputEvent(left, right));
}

}  // namespace
