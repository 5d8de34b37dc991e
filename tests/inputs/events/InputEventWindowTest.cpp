/*
 * Checks how a window replaces a time range of an input list with events of its own, and that the
 * counting functions give the same numbers as building the list. Both bounds of a window belong to
 * its range. All tests share one base list, which they only read.
 */
#include "inputs/InputEvents.h"
#include "inputs/events/InputEventList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace input_event_window_test {

using namespace quenwick;
using namespace quenwick::test;
using A = InputAction;

// Sorted, with two events at 10 and two at 40, so a bound at either time has to take or leave
// both. The two steers at 40 are kept apart by their values.
const InputEventList kBase = {Press(A::RaceRunning, 0), Steer(10, 1), Gas(10, 2), Steer(20, 3), Steer(40, 4),
                              Steer(40, 5), Steer(60, 6)};

TEST(ApplyInputWindow, AnEmptyWindowRemovesItsRange)
{
    // Takes out five events, including both at 10 and both at 40.
    const InputEventList applied = ApplyInputWindow(kBase, {10, 40, {}});
    EXPECT_EQ(applied, (InputEventList{Press(A::RaceRunning, 0), Steer(60, 6)}));
}

TEST(ApplyInputWindow, ARangeWithoutEventsInsertsBeforeTheNextEvent)
{
    // Nothing lies between 25 and 35, so nothing is removed and the gas goes in between the steers
    // at 20 and 40.
    const InputEventList applied = ApplyInputWindow(kBase, {25, 35, {Gas(30, 9)}});
    EXPECT_EQ(applied, (InputEventList{Press(A::RaceRunning, 0), Steer(10, 1), Gas(10, 2), Steer(20, 3), Gas(30, 9),
                                       Steer(40, 4), Steer(40, 5), Steer(60, 6)}));
}

TEST(ApplyInputWindow, InsertsTheWindowEventsAsTheyAre)
{
    // Neither sorted nor normalised: the caller owns their order.
    const InputEventList applied = ApplyInputWindow(kBase, {40, 100, {Steer(50, 70000), Steer(45, 1)}});
    EXPECT_EQ(applied, (InputEventList{Press(A::RaceRunning, 0), Steer(10, 1), Gas(10, 2), Steer(20, 3),
                                       Steer(50, 70000), Steer(45, 1)}));
}

// The counting paths skip building the list; they must agree with building it.
TEST(InputWindowCounts, AgreeWithTheBuiltList)
{
    const std::vector<InputEventList> windowEvents = {
        {}, {Steer(10, 1)}, {Steer(10, 1), Gas(10, 2)}, {Steer(20, 3), Steer(40, 4)}, {Gas(40, 7), Gas(50, 8), Gas(50, 9)},
    };
    const std::int64_t bounds[] = {-10, 0, 10, 15, 20, 40, 60, 70};
    for (const std::int64_t minimum : bounds) {
        // Each bound is paired with each other one, so reversed ranges such as 70..-10 occur as
        // well, and the counts must agree there too. With five event lists this makes 8 * 8 * 5 =
        // 320 windows.
        for (const std::int64_t maximum : bounds) {
            for (const InputEventList& events : windowEvents) {
                const InputEventWindow window{minimum, maximum, events};
                const InputEventList applied = ApplyInputWindow(kBase, window);
                EXPECT_EQ(AppliedInputWindowSize(kBase, window), applied.size()) << minimum << ".." << maximum;
                EXPECT_EQ(CountInputWindowChanges(kBase, window), CountInputEventChanges(kBase, applied))
                    << minimum << ".." << maximum << ", " << events.size() << " events";
            }
        }
    }
}

TEST(InputWindowCounts, ReplacingAnEventByItselfChangesNothing)
{
    EXPECT_EQ(CountInputWindowChanges(kBase, {20, 30, {Steer(20, 3)}}), 0U);
    // Only Steer(20, 3) lies in the range, so a new value changes one position and leaves the
    // length alone.
    EXPECT_EQ(CountInputWindowChanges(kBase, {20, 30, {Steer(20, 4)}}), 1U);
    // Removing the first of seven events shifts the six behind it.
    EXPECT_EQ(CountInputWindowChanges(kBase, {0, 0, {}}), 7U);
}

}  // namespace input_event_window_test
