/*
 * Pins down the canonical form of an input list and the functions that make, check, compare and
 * query it. In that form times are aligned to the tick and not negative, events are sorted by
 * time, values are canonical, and an action occurs at most once at one time. A tick of 0 turns off
 * the alignment and the lower limit on times but keeps the other rules. The two query functions at
 * the end also work on lists that are not in this form, and there the order within the list
 * decides between equal times.
 */
#include "inputs/InputEvents.h"
#include "inputs/events/InputEventList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace input_event_list_test {

using namespace quenwick;
using namespace quenwick::test;
using A = InputAction;

TEST(SnapTimeToTick, RoundsDownAndNeverBelowZero)
{
    struct Case {
        std::int64_t timeMs;
        std::uint32_t tickMs;
        std::int64_t snapped;
    };
    // With a tick of 10, 15 becomes 10, and both -5 and -25 become 0 instead of a negative
    // multiple. With a tick of 0 even -5 is returned unchanged. The largest 64-bit value must
    // round down without overflowing.
    const Case cases[] = {
        {15, 10, 10}, {-5, 10, 0}, {15, 0, 15}, {-5, 0, -5}, {0, 10, 0}, {20, 10, 20}, {-25, 10, 0},
        {std::numeric_limits<std::int64_t>::max(), 10, std::numeric_limits<std::int64_t>::max() / 10 * 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SnapTimeToTick(c.timeMs, c.tickMs), c.snapped) << c.timeMs << " ms, tick " << c.tickMs;
    }
}

TEST(ClampAnalogInput, KeepsBothEndsOfTheRange)
{
    EXPECT_EQ(ClampAnalogInput(-65536), -65536);
    EXPECT_EQ(ClampAnalogInput(65536), 65536);
    EXPECT_EQ(ClampAnalogInput(-65537), -65536);
    // The argument is 64 bits wide, so a huge value is clamped and not cut down to 32 bits first.
    EXPECT_EQ(ClampAnalogInput(std::numeric_limits<std::int64_t>::max()), 65536);
    EXPECT_EQ(ClampAnalogInput(12), 12);
}

TEST(SameInputEvent, ComparesOnlyWhatTheKindUses)
{
    EXPECT_TRUE(SameInputEvent(Press(A::Brake, 10), Press(A::Brake, 10)));
    // Both states count as active in SwitchStateAt, but they are still different events.
    EXPECT_FALSE(SameInputEvent(Press(A::Brake, 10), Switch(A::Brake, 10, SwitchState::NonCanonicalActive)));
    EXPECT_FALSE(SameInputEvent(Press(A::Brake, 10), Press(A::Brake, 20)));
    EXPECT_FALSE(SameInputEvent(Press(A::Brake, 10), Press(A::Accelerate, 10)));

    InputEvent leftover = Steer(10, 5);
    // An analog event does not use its switch state, so a leftover one must not count as a
    // difference.
    leftover.value.switchState = SwitchState::Pressed;
    EXPECT_TRUE(SameInputEvent(Steer(10, 5), leftover));
    EXPECT_FALSE(SameInputEvent(Steer(10, 5), Steer(10, 6)));

    // A default event has a kind that uses neither field, so both may differ.
    InputEvent none;
    InputEvent noneWithValues = none;
    noneWithValues.value.analog = 3;
    noneWithValues.value.switchState = SwitchState::Pressed;
    EXPECT_TRUE(SameInputEvent(none, noneWithValues));

    InputEvent unknownKind = none;
    unknownKind.value.kind = static_cast<InputValueKind>(7);
    // An unknown kind equals nothing, not even itself, since there is no telling which field
    // counts.
    EXPECT_FALSE(SameInputEvent(unknownKind, unknownKind));
}

TEST(NormalizeInputEvents, SnapsThenSortsKeepingTheOrderOfEqualTimes)
{
    // After snapping, the times are 20, 10 and 10. Gas and Accelerate now share time 10 and keep
    // their order from the list, although Accelerate was the earlier one before snapping.
    InputEventList events = {Gas(20, 100), Gas(15, 200), Press(A::Accelerate, 12)};
    NormalizeInputEvents(events, 10);
    EXPECT_EQ(events, (InputEventList{Gas(10, 200), Press(A::Accelerate, 10), Gas(20, 100)}));
}

TEST(NormalizeInputEvents, KeepsOneEventPerTimeAndActionWhereItFirstStood)
{
    // The later value wins but takes the place of the first: gas 300 replaces gas 100 and stays
    // ahead of the brake. At 20 the release replaces the press in the same way.
    InputEventList events = {Gas(10, 100), Press(A::Brake, 10), Gas(10, 300), Press(A::Brake, 20),
                             Release(A::Brake, 20)};
    NormalizeInputEvents(events, 10);
    EXPECT_EQ(events, (InputEventList{Gas(10, 300), Press(A::Brake, 10), Release(A::Brake, 20)}));
}

TEST(NormalizeInputEvents, BringsValuesIntoCanonicalForm)
{
    // One event breaks two rules at once: the time -20 becomes 0 and the non-canonical state
    // becomes Pressed.
    InputEventList events = {Switch(A::Accelerate, -20, SwitchState::NonCanonicalActive), Steer(30, 70000),
                             Steer(40, -70000)};
    NormalizeInputEvents(events, 10);
    EXPECT_EQ(events, (InputEventList{Press(A::Accelerate, 0), Steer(30, 65536), Steer(40, -65536)}));
    // Ties the two functions together: what one produces, the other must accept.
    EXPECT_TRUE(IsNormalizedInputEventList(events, 10));
}

TEST(NormalizeInputEvents, WithTickZeroLeavesTimesAlone)
{
    // The negative time survives and sorts first, so a tick of 0 still orders the list.
    InputEventList events = {Gas(15, 1), Gas(-5, 2)};
    NormalizeInputEvents(events, 0);
    EXPECT_EQ(events, (InputEventList{Gas(-5, 2), Gas(15, 1)}));
}

TEST(ReplaceInputSuffix, SplicesTheNormalisedCandidateTailOntoTheBase)
{
    const InputEventList base = {Press(A::Accelerate, 0), Steer(100, 5), Steer(200, 6)};
    // The boundary is compared before snapping: 95 stays out, 105 snaps to 100.
    InputEventList candidate = {Steer(95, 1), Steer(105, 7), Gas(150, 70000)};
    // The first argument is both the candidate and the result. From the base only the event before
    // 100 remains; its steers at 100 and 200 give way to the candidate's tail, whose gas of 70000
    // is clamped to 65536.
    ReplaceInputSuffix(candidate, base, 10, 100);
    EXPECT_EQ(candidate, (InputEventList{Press(A::Accelerate, 0), Steer(100, 7), Gas(150, 65536)}));
}

TEST(CountInputEventChanges, CountsLengthDifferenceAndDifferingPositions)
{
    const InputEventList two = {Press(A::Accelerate, 0), Steer(10, 1)};
    EXPECT_EQ(CountInputEventChanges({}, two), 2U);
    EXPECT_EQ(CountInputEventChanges(two, {}), 2U);
    EXPECT_EQ(CountInputEventChanges(two, two), 0U);
    // One differing event at position 1 plus one extra event at the end make 2.
    EXPECT_EQ(CountInputEventChanges(two, {Press(A::Accelerate, 0), Steer(10, 2), Gas(20, 1)}), 2U);
}

TEST(IsNormalizedInputEventList, RejectsEachBreachOfCanonicalForm)
{
    struct Case {
        const char* name;
        InputEventList events;
        std::uint32_t tickMs;
        bool normalized;
    };
    // Each refused case breaks a single rule. The negative time -10 is aligned, for example, and
    // the unsorted list uses tick 0. The repeated steer has a gas event between its two
    // occurrences, so comparing neighbours alone would miss it.
    const Case cases[] = {
        {"empty", {}, 10, true},
        {"canonical", {Press(A::RaceRunning, 0), Steer(0, 5), Steer(10, -65536)}, 10, true},
        {"negative time", {Steer(-10, 0)}, 10, false},
        {"negative time, tick 0", {Steer(-10, 0)}, 0, true},
        {"unaligned", {Steer(15, 0)}, 10, false},
        {"unaligned, tick 0", {Steer(15, 0)}, 0, true},
        {"unsorted", {Steer(20, 0), Gas(10, 0)}, 0, false},
        {"analog out of range", {Steer(10, 65537)}, 10, false},
        {"non-canonical switch", {Switch(A::Brake, 10, SwitchState::NonCanonicalActive)}, 10, false},
        {"repeated action at one time", {Steer(10, 1), Gas(10, 1), Steer(10, 2)}, 10, false},
        {"same action at two times", {Steer(10, 1), Steer(20, 1)}, 10, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNormalizedInputEventList(c.events, c.tickMs), c.normalized) << c.name;
    }
}

TEST(SteeringValueAt, TakesTheLatestAnalogSteerAtOrBeforeTheTime)
{
    // Deliberately unsorted. The SteerLeft press and the switch event on Steer must not count as
    // steering values.
    const InputEventList events = {Steer(30, 9), Steer(10, 1), Steer(10, 2), Press(A::SteerLeft, 20),
                                   Switch(A::Steer, 25, SwitchState::Pressed)};
    // Before the first steer the value is 0.
    EXPECT_EQ(SteeringValueAt(events, 5), 0);
    // Two steers share time 10, and the later one in the list wins.
    EXPECT_EQ(SteeringValueAt(events, 10), 2);
    EXPECT_EQ(SteeringValueAt(events, 29), 2);
    EXPECT_EQ(SteeringValueAt(events, 30), 9);
}

TEST(SwitchStateAt, TakesTheLatestSwitchOfTheAction)
{
    // At 20 the release stands before the press, so the brake stays pressed. The analog brake
    // event at 40 is no switch and must not change the state.
    const InputEventList events = {Press(A::Brake, 10), Release(A::Brake, 20), Press(A::Brake, 20),
                                   Switch(A::Brake, 30, SwitchState::NonCanonicalActive), Release(A::Accelerate, 40),
                                   Analog(A::Brake, 40, 0)};
    EXPECT_FALSE(SwitchStateAt(events, A::Brake, 0));
    EXPECT_TRUE(SwitchStateAt(events, A::Brake, 10));
    EXPECT_TRUE(SwitchStateAt(events, A::Brake, 20));
    // The latest switch event is the one at 30, and its non-canonical state counts as pressed.
    EXPECT_TRUE(SwitchStateAt(events, A::Brake, 45));
    EXPECT_FALSE(SwitchStateAt(events, A::Accelerate, 45));
}

}  // namespace input_event_list_test
