/*
 * Checks the two overlay stores behind sandbox input, and the conversions that feed them. The
 * input storage keeps stored events beside their converted control events and lays an optional
 * window over them, picked by time. The control plan storage lays a replacement over a base plan,
 * picked by tick index. In both, the base stays as it was and the merged result is worked out when
 * it is asked for, so the tests compare each way of reading it across the seams between old and
 * new. The last tests cover values that must survive conversion both ways, and numbers that have
 * no counterpart.
 */
#include "validation/api/sandbox/SandboxInputConversion.h"
#include "validation/api/sandbox/SandboxInputStorage.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace sandbox_input_storage_test {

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

// Flattens events to time and value pairs, so that one comparison checks order, count and content
// together.
std::vector<s32> TimesAndValues(const PhysicsSandboxInputEvents& events)
{
    std::vector<s32> flat;
    for (const PhysicsSandboxInputEvent& event : events) {
        flat.push_back(event.timeMs);
        flat.push_back(event.value.analog);
    }
    return flat;
}

// Converts event by event with no regard to a window, which makes it the reference that the
// storage's own control events are compared with.
ControlInputEvents Converted(const PhysicsSandboxInputEvents& events)
{
    ControlInputEvents converted;
    for (const PhysicsSandboxInputEvent& event : events) {
        converted.push_back(ControlInputEventOf(event));
    }
    return converted;
}

SandboxInputStorage StorageOf(PhysicsSandboxInputEvents events)
{
    // The conversion has to come first, because the next line moves the events away. The result of
    // Full is dereferenced unchecked, so callers must pass events that it accepts.
    ControlInputEvents converted = Converted(events);
    return *SandboxInputStorage::Full(std::move(events), std::move(converted));
}

// Both window bounds are inclusive: 100 to 300 hides the base events with values 2 to 5, including
// the pair at 100 and the one exactly at 300. The events with values 1 and 6 remain on either
// side.
SandboxInputStorage Windowed()
{
    SandboxInputStorage storage =
        StorageOf({Steer(0, 1), Steer(100, 2), Steer(100, 3), Steer(200, 4), Steer(300, 5), Steer(400, 6)});
    const PhysicsSandboxInputEvents window = {Steer(150, 7), Steer(300, 8)};
    storage.window = SandboxInputWindow{100, 300, window, Converted(window)};
    return storage;
}

TEST(SandboxInputStorage, AWindowReplacesTheBaseEventsInItsBounds)
{
    const SandboxInputStorage storage = Windowed();
    EXPECT_EQ(TimesAndValues(storage.Materialize()), (std::vector<s32>{0, 1, 150, 7, 300, 8, 400, 6}));
    // Size counts the merged events, not the stored ones: 6 in the base, less 4 hidden, plus 2 in
    // the window.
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
    // The limit is inclusive, so 300 takes the window event at 300 while 299 stops at the one at
    // 150. A limit of 99 ends before the window, and -1 ends before every event.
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
    // Events that share a time are all taken at that limit, and stay in their stored order.
    const SandboxInputStorage unwindowed = StorageOf({Steer(0, 1), Steer(100, 2), Steer(100, 3)});
    EXPECT_EQ(TimesAndValues(unwindowed.MaterializeThrough(100)), (std::vector<s32>{0, 1, 100, 2, 100, 3}));
}

// The converted events between two times are the stored events there, one
// for one, with or without a window.
TEST(SandboxInputStorage, MaterializesItsControlEventsBetweenTwoTimes)
{
    const SandboxInputStorage windowed = Windowed();
    const SandboxInputStorage unwindowed = StorageOf({Steer(0, 1), Steer(100, 2), Steer(100, 3), Steer(400, 6)});
    // The lower bound is exclusive, so a range from 0 would miss the event at 0. The lowest s64
    // leaves the start open.
    const s64 none = std::numeric_limits<s64>::min();
    // The pairs put each end before, on and after the window's bounds of 100 and 300. The last
    // pair runs backwards and must give an empty list.
    const std::pair<s64, s64> ranges[] = {{none, 1000}, {none, -1}, {0, 299}, {99, 300}, {100, 150}, {150, 400},
                                          {299, 1000}, {300, 1000}, {400, 1000}, {200, 100}};
    for (const SandboxInputStorage* storage : {&windowed, &unwindowed}) {
        const PhysicsSandboxInputEvents all = storage->Materialize();
        for (const auto& [after, limit] : ranges) {
            PhysicsSandboxInputEvents expected;
            // The expected events come from a plain filter over the whole merged list, so a range
            // that skips or repeats an event at a seam shows up as a difference.
            for (const PhysicsSandboxInputEvent& event : all) {
                if (event.timeMs > after && event.timeMs <= limit) {
                    expected.push_back(event);
                }
            }
            EXPECT_EQ(storage->MaterializeControlBetween(after, limit), Converted(expected)) << after << " " << limit;
        }
        EXPECT_EQ(storage->MaterializeControl(), Converted(all));
    }
}

ReplayControlTick Tick(u32 timeMs, float steering)
{
    ReplayControlTick tick;
    tick.periodMs = 10;
    tick.timeMs = timeMs;
    tick.controls.steering = steering;
    return tick;
}

TEST(SandboxControlPlanStorage, TakesTheReplacementOverItsRange)
{
    ReplayControlTickRuns plan;
    for (u32 i = 0; i < 5; ++i) {
        plan.Append(Tick((i + 1) * 10, 0.0f), false, {});
    }
    // Ticks that differ only by the steady 10 ms step share one run, so five ticks are held as a
    // single entry.
    ASSERT_EQ(plan.Runs().size(), 1u);
    SandboxControlPlanStorage storage = *SandboxControlPlanStorage::Full(plan);
    // This is a tick index, not a time. Index 2 is the tick at 30 ms, so the two replacement ticks
    // cover indices 2 and 3, and index 4 at 50 ms comes from the base again.
    storage.replacementBegin = 2;
    storage.replacement.Append(Tick(30, 0.5f), true, {});
    storage.replacement.Append(Tick(40, 0.5f), false, {});
    EXPECT_EQ(storage.Size(), 5u);
    std::vector<u32> times;
    std::vector<float> steering;
    const ReplayControlTickRuns materialized = storage.Materialize();
    ASSERT_EQ(materialized.TickCount(), 5u);
    for (const ReplayControlTick& tick : materialized.Expanded().ticks) {
        times.push_back(tick.timeMs);
        steering.push_back(tick.controls.steering);
    }
    EXPECT_EQ(times, (std::vector<u32>{10, 20, 30, 40, 50}));
    EXPECT_EQ(steering, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, 0.0f}));
    // The copy starts in the base and crosses into the replacement: the ticks at 20, 30 and 40 ms,
    // with steering 0, 0.5 and 0.5.
    const std::vector<ReplayControlTick> range = storage.CopyRange(1, 3);
    ASSERT_EQ(range.size(), 3u);
    EXPECT_EQ(range[0].controls.steering, 0.0f);
    EXPECT_EQ(range[2].timeMs, 40u);
    EXPECT_EQ(range[2].controls.steering, 0.5f);
    EXPECT_EQ(storage.Tick(4).timeMs, 50u);
    EXPECT_EQ(storage.Tick(3).controls.steering, 0.5f);
    EXPECT_EQ(SandboxControlPlanStorage{}.Size(), 0u);
}

TEST(SandboxInputConversion, ActionsAndValuesRoundTrip)
{
    for (u32 number = 0; number <= 9; ++number) {
        const auto action = static_cast<DodoFormat::ReplayInputActionKind>(number);
        EXPECT_EQ(FromSandboxAction(ToSandboxAction(action)), action);
    }
    // A number outside the mapped actions becomes Unmapped in both directions and is not cast
    // through.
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
    // The kind alone does not settle the result: a Switch whose state is the number 7 converts to
    // None, with no state made up for it.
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

}  // namespace sandbox_input_storage_test
