/*
 * Checks how MergeDebuggerInputScript lays parsed script events over a canonical input list, and
 * that CheckDebuggerInputScript reports the same errors. Script text goes through the parser
 * first, and the merge then puts each event at race start plus one tick plus script time. A time
 * that does not fit yields an error naming the script line, which the parsed event carries with
 * it.
 */
#include "inputs/InputEvents.h"
#include "inputs/script/DebuggerInputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merge_debugger_input_script_test {

using namespace quenwick;
using namespace quenwick::test;
using A = InputAction;

// A parse error marks the test as failed but does not end it, since the ASSERT macros cannot be
// used in a function that returns a value.
std::vector<DebuggerInputScriptEvent> Script(const std::string& text)
{
    DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(text);
    EXPECT_FALSE(parsed.error) << *parsed.error;
    return parsed.events;
}

// The race starts at 0, so with a 10 ms tick a placed time is the script time plus 10.
const InputEventList kCanonical = {Press(A::RaceRunning, 0)};

TEST(MergeDebuggerInputScript, PlacesScriptTimesOneTickAfterTheRaceStart)
{
    // For the second line, 0 + 10 + 1230 puts the steer at 1240.
    const DebuggerInputMergeResult merged =
        MergeDebuggerInputScript(kCanonical, Script("0.00 press up\n1.23 steer -65536\n2.50 rel up\n"), 10);
    ASSERT_FALSE(merged.error);
    EXPECT_EQ(merged.events, (InputEventList{Press(A::RaceRunning, 0), Press(A::Accelerate, 10),
                                             Steer(1240, -65536), Release(A::Accelerate, 2510)}));
}

TEST(MergeDebuggerInputScript, ReplacesTheScenariosDrivingFromTheRaceStartOn)
{
    // Only the time is set, so this event has no driving action and has to survive the merge.
    InputEvent unmapped;
    unmapped.timeMs = 400;
    const InputEventList canonical = {Press(A::Accelerate, -500), Press(A::RaceRunning, 100), Steer(100, 3),
                                      Press(A::Brake, 200), unmapped, Press(A::FinishLine, 5000),
                                      Press(A::Respawn, 300)};
    const DebuggerInputMergeResult merged = MergeDebuggerInputScript(canonical, Script("0.10 gas 7"), 10);
    ASSERT_FALSE(merged.error);
    // Driving events from 100 on are gone, including the Steer at the very time of the start,
    // while Accelerate before it stays. The unmapped event and the finish are not driving and stay
    // too. The script's gas lands at 100 + 10 + 100 = 210.
    EXPECT_EQ(merged.events, (InputEventList{Press(A::Accelerate, -500), Press(A::RaceRunning, 100), Gas(210, 7),
                                             unmapped, Press(A::FinishLine, 5000)}));
}

TEST(MergeDebuggerInputScript, TheLaterLineWinsAtOneTimeAndAction)
{
    // Steer 9 replaces steer 5 at the same time, but gas there is another action and stays. The
    // press comes out first although its line is second, as the result is ordered by time.
    const DebuggerInputMergeResult merged =
        MergeDebuggerInputScript(kCanonical, Script("1.00 steer 5\n0.50 press up\n1.00 steer 9\n1.0 gas 1"), 10);
    ASSERT_FALSE(merged.error);
    EXPECT_EQ(merged.events,
              (InputEventList{Press(A::RaceRunning, 0), Press(A::Accelerate, 510), Steer(1010, 9), Gas(1010, 1)}));
}

TEST(MergeDebuggerInputScript, UsesRaceStartZeroWithoutARaceRunningEvent)
{
    const DebuggerInputMergeResult merged = MergeDebuggerInputScript({Press(A::Brake, -10)}, Script("0 gas 1"), 10);
    ASSERT_FALSE(merged.error);
    EXPECT_EQ(merged.events, (InputEventList{Press(A::Brake, -10), Gas(10, 1)}));
}

TEST(MergeDebuggerInputScript, RefusesTimesTheTimelineCannotHold)
{
    struct Case {
        InputEventList canonical;
        std::string script;
        std::uint32_t tickMs;
        std::string message;
    };
    // A tick of 0 and a negative race start are refused whatever the script time. The others are
    // too late: 2147383640 + 10 already passes the latest input time, and 9223372036854775.99 s is
    // more milliseconds than a signed 64-bit number holds. Messages write the time with two
    // decimals, so "0" is told as 0.00.
    const Case cases[] = {
        {kCanonical, "\n1.23 gas 1", 0, "Line 2: input time 1.23 s cannot be represented on the simulation timeline."},
        {{Press(A::RaceRunning, -10)}, "0 gas 1", 10,
         "Line 1: input time 0.00 s cannot be represented on the simulation timeline."},
        {kCanonical, "2147383.64 gas 1", 10,
         "Line 1: input time 2147383.64 s cannot be represented on the simulation timeline."},
        {kCanonical, "2147384 gas 1", 10,
         "Line 1: input time 2147384.00 s cannot be represented on the simulation timeline."},
        {kCanonical, "9223372036854775.99 gas 1", 10,
         "Line 1: input time 9223372036854775.99 s cannot be represented on the simulation timeline."},
        // The race starts after the latest input time: no script time is left.
        {{Press(A::RaceRunning, 2147483640)}, "0 gas 1", 10,
         "Line 1: input time 0.00 s cannot be represented on the simulation timeline."},
    };
    for (const Case& c : cases) {
        const DebuggerInputMergeResult merged = MergeDebuggerInputScript(c.canonical, Script(c.script), c.tickMs);
        ASSERT_TRUE(merged.error) << c.script;
        EXPECT_EQ(*merged.error, c.message);
    }
}

TEST(MergeDebuggerInputScript, TheLastRepresentableTimeIsTheSandboxsLatestInputTime)
{
    const DebuggerInputMergeResult merged = MergeDebuggerInputScript(kCanonical, Script("2147383.63 gas 1"), 10);
    ASSERT_FALSE(merged.error) << *merged.error;
    // 2147383630 + 10 = 2147383640; one more tick would pass the sandbox's latest input time.
    EXPECT_EQ(merged.events.back(), Gas(2147383640, 1));
    // Together these two checks hold the sandbox's limit between 2147383640 and 2147383649, so a
    // change of the limit beyond that shows up here.
    EXPECT_LE(merged.events.back().timeMs, vantorel::experimental::PhysicsSandboxLatestInputTimeMs);
    EXPECT_GT(merged.events.back().timeMs + 10, vantorel::experimental::PhysicsSandboxLatestInputTimeMs);
}

// The start's check of a stored script says what reading and then placing
// it would, without keeping an event.
TEST(CheckDebuggerInputScript, SaysWhatReadingAndPlacingTheScriptWouldSay)
{
    const std::string scripts[] = {
        "",
        "# nothing\n\n",
        "0.00 press up\n1.23 steer -65536\n",
        "2147383.63 gas 1",
        "\n2147383.64 gas 1\n0.00 press up",
        "0.00 press up\n1.00 press middle\n",
        // A bad line is told before an earlier time that cannot be placed.
        "2147384 gas 1\n0 gas\n",
        "1.00 steer 5\n2147384 gas 1\n9223372036854775.99 gas 1",
    };
    for (const std::string& script : scripts) {
        const DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(script);
        // A parse error comes first, and only a script that reads well is placed. The empty
        // canonical list means a race start of 0, which is what the check has to assume as well.
        const std::optional<std::string> expected =
            parsed.error ? parsed.error : MergeDebuggerInputScript({}, parsed.events, 10).error;
        EXPECT_EQ(CheckDebuggerInputScript(script, 10), expected) << script;
    }
    // Even time zero is refused when the tick is 0.
    EXPECT_EQ(CheckDebuggerInputScript("0 gas 1", 0),
              "Line 1: input time 0.00 s cannot be represented on the simulation timeline.");
}

}  // namespace merge_debugger_input_script_test
