/*
 * Checks the text FormatDebuggerInputScript writes for an input list, first against exact strings
 * and then by a round trip through ParseDebuggerInputScript and MergeDebuggerInputScript. Script
 * time zero is one 10 ms tick after the RaceRunning event, so an event's written time is its own
 * time less the race start less 10 ms.
 */
#include "inputs/InputEvents.h"
#include "inputs/script/DebuggerInputScript.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace format_debugger_input_script_test {

using namespace quenwick;
using namespace quenwick::test;
using A = InputAction;

TEST(FormatDebuggerInputScript, WritesTimesAfterTheFirstTickRoundedUp)
{
    // With the start at 100, the event at 110 gives 110 - 100 - 10 = 0.
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, 100), Steer(110, 500)}), "0.00 steer 500");
    // Here 5 ms are left over, which round up to the next 10 ms step.
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, 100), Steer(115, 500)}), "0.01 steer 500");
    // Between the start and the first tick the difference is -5 ms, which is written as 0.00 and
    // not dropped.
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, 100), Steer(105, 500)}), "0.00 steer 500");
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, 0), Gas(123460, -1)}), "123.45 gas -1");
}

TEST(FormatDebuggerInputScript, WritesEachCommandItExpresses)
{
    // The Respawn release at 70, the switch-kind Steer, the analog Brake, the second RaceRunning
    // and the default event give no line, so the text goes from 0.05 to 0.07. A NonCanonicalActive
    // switch is written as a press.
    const InputEventList events = {
        Press(A::RaceRunning, 0),
        Press(A::Accelerate, 10),
        Release(A::Accelerate, 20),
        Press(A::Brake, 30),
        Switch(A::SteerLeft, 40, SwitchState::NonCanonicalActive),
        Release(A::SteerRight, 50),
        Press(A::Respawn, 60),
        Release(A::Respawn, 70),
        Gas(80, 65536),
        Steer(90, -65536),
        Switch(A::Steer, 100, SwitchState::Pressed),
        Analog(A::Brake, 110, 3),
        Press(A::RaceRunning, 120),
        InputEvent{},
    };
    EXPECT_EQ(FormatDebuggerInputScript(events),
              "0.00 press up\n0.01 rel up\n0.02 press down\n0.03 press left\n0.04 rel right\n0.05 press enter\n"
              "0.07 gas 65536\n0.08 steer -65536");
}

TEST(FormatDebuggerInputScript, SkipsTheCountdownAndStopsAtTheFinish)
{
    // The list is out of order on purpose, as times decide and not positions. The finish at 40
    // comes before the race start and ends nothing, Accelerate at 50 is countdown, and the finish
    // at 500 cuts off Steer at 600. What is left is 300 - 100 - 10 = 190 ms.
    const InputEventList events = {Steer(600, 1), Press(A::FinishLine, 500), Press(A::Accelerate, 50),
                                   Press(A::RaceRunning, 100), Press(A::FinishLine, 40), Steer(300, 2)};
    EXPECT_EQ(FormatDebuggerInputScript(events), "0.19 steer 2");
}

TEST(FormatDebuggerInputScript, WritesZeroTimesWhenTheRaceStartsBeforeZero)
{
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, -100), Gas(500, 1)}), "0.00 gas 1");
}

TEST(FormatDebuggerInputScript, WithoutRaceRunningStartsAtZero)
{
    // The race start counts as 0, so the event at -10 is dropped and 30 - 10 gives 0.02.
    EXPECT_EQ(FormatDebuggerInputScript({Gas(-10, 1), Gas(30, 2)}), "0.02 gas 2");
    EXPECT_EQ(FormatDebuggerInputScript({}), "");
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, 0)}), "");
}

TEST(FormatDebuggerInputScript, RefusesAnalogValuesOutOfRange)
{
    EXPECT_THROW(FormatDebuggerInputScript({Steer(10, 65537)}), std::invalid_argument);
    try {
        FormatDebuggerInputScript({Gas(10, -65537)});
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "analog input state is outside [-65536, 65536]");
    }
    // Events the writer skips are not checked.
    EXPECT_EQ(FormatDebuggerInputScript({Press(A::RaceRunning, 100), Steer(10, 70000)}), "");
}

// Written, read and merged onto the same canonical inputs, a list on the
// 10 ms grid comes back as it was, with non-canonical switches pressed.
TEST(FormatDebuggerInputScript, ReadingAndMergingUndoWriting)
{
    constexpr A kActions[] = {A::Accelerate, A::Gas, A::Brake, A::Steer, A::SteerLeft, A::SteerRight, A::Respawn};
    // The fixed seed gives the same lists on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const std::int32_t raceStartMs = static_cast<std::int32_t>(random() % 4) * 10;
        InputEventList events = {Press(A::RaceRunning, raceStartMs)};
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            const A action = kActions[random() % 7];
            // Times begin one tick after the start, because anything earlier would be written as
            // 0.00 and read back at another time.
            const auto timeMs = raceStartMs + 10 + static_cast<std::int32_t>(random() % 50) * 10;
            if (action == A::Gas || action == A::Steer) {
                // The remainder is 0 to 131072, so the value covers -65536 to 65536 with both ends
                // included.
                events.push_back(Analog(action, timeMs, static_cast<std::int32_t>(random() % 131073) - 65536));
            } else if (action == A::Respawn) {
                // Only presses are drawn, since the writer leaves out a Respawn release and the
                // round trip would lose it.
                events.push_back(Press(action, timeMs));
            } else {
                events.push_back(Switch(action, timeMs, static_cast<SwitchState>(random() % 3)));
            }
        }
        // Random draws can be unsorted or repeat an action at one time. The last comparison is
        // exact, so the list is normalized before it is written.
        NormalizeInputEvents(events, 10);

        const std::string script = FormatDebuggerInputScript(events);
        const DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(script);
        ASSERT_FALSE(parsed.error) << script;
        // The script does not carry the race start, so the merge gets the same RaceRunning event
        // to place the times against.
        const DebuggerInputMergeResult merged =
            MergeDebuggerInputScript({Press(A::RaceRunning, raceStartMs)}, parsed.events, 10);
        ASSERT_FALSE(merged.error);
        EXPECT_EQ(merged.events, events) << script;
    }
}

}  // namespace format_debugger_input_script_test
