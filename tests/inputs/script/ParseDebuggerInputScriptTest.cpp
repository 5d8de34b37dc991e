/*
 * Checks how ParseDebuggerInputScript reads script text line by line into events, and which
 * message it gives for a bad line. A result holds either the events in the order of their lines or
 * one error of the form "Line N: message" with no events. The tables cover single lines, and the
 * later tests cover line counting, order and where reading stops.
 */
#include "inputs/script/DebuggerInputScript.h"

#include <gtest/gtest.h>

#include <string>

namespace parse_debugger_input_script_test {

using namespace quenwick;
using A = InputAction;
using K = InputValueKind;

// These are the messages without their "Line N: " prefix, which the tests put in front.
const std::string kTokenCount = "expected '<time> <command> <value>'.";
const std::string kTime = "time must be a non-negative 10 ms-aligned decimal.";
const std::string kAnalog = "analog value must be an integer in [-65536, 65536].";
const std::string kSwitch = "switch must be up, down, left, right, or enter.";
const std::string kEnter = "enter only supports the press command.";
const std::string kCommand = "command must be press, rel, release, steer, or gas.";

// What one line should read as. A switch event has analog 0 and an analog event has pressed false,
// so both are compared whatever the kind is.
struct Expected {
    // Unsigned 64 bits are needed: the longest time below is 9223372036854775990 ms, above the
    // signed maximum.
    std::uint64_t timeMs;
    A action;
    K kind;
    bool pressed;
    std::int32_t analog;
};

TEST(ParseDebuggerInputScript, ReadsOneLine)
{
    struct Case {
        std::string line;
        Expected event;
    };
    // Letter case does not matter, a comment may follow a value without a space, and tabs,
    // carriage returns, vertical tabs and form feeds count as blanks. A time may have one to three
    // decimals as long as it falls on 10 ms, so 0.5, 0.50 and 0.500 all read as 500.
    const Case cases[] = {
        {"1.00 steer 100 # turn", {1000, A::Steer, K::Analog, false, 100}},
        {"1.00 steer 100//turn", {1000, A::Steer, K::Analog, false, 100}},
        {"1.00  STEER\t-65536\r", {1000, A::Steer, K::Analog, false, -65536}},
        {"1.00 Press Enter", {1000, A::Respawn, K::Switch, true, 0}},
        {"1 gas 5", {1000, A::Gas, K::Analog, false, 5}},
        {"1.00 steer -00065536", {1000, A::Steer, K::Analog, false, -65536}},
        {"0.5 press up", {500, A::Accelerate, K::Switch, true, 0}},
        {"0.50 release DOWN", {500, A::Brake, K::Switch, false, 0}},
        {"0.500 rel left", {500, A::SteerLeft, K::Switch, false, 0}},
        {"12.34 press right", {12340, A::SteerRight, K::Switch, true, 0}},
        {"\v 0 gas 65536 \f", {0, A::Gas, K::Analog, false, 65536}},
        {"9223372036854775.99 gas 0", {9223372036854775990ULL, A::Gas, K::Analog, false, 0}},
    };
    for (const Case& c : cases) {
        const DebuggerInputScriptParseResult result = ParseDebuggerInputScript(c.line);
        // The message reads the error only when this check fails, so it is not touched on a good
        // line.
        ASSERT_FALSE(result.error) << c.line << ": " << *result.error;
        ASSERT_EQ(result.events.size(), 1U) << c.line;
        const DebuggerInputScriptEvent& event = result.events[0];
        EXPECT_EQ(event.timeMs, c.event.timeMs) << c.line;
        EXPECT_EQ(event.action, c.event.action) << c.line;
        EXPECT_EQ(event.kind, c.event.kind) << c.line;
        EXPECT_EQ(event.pressed, c.event.pressed) << c.line;
        EXPECT_EQ(event.analog, c.event.analog) << c.line;
        EXPECT_EQ(event.line, 1U) << c.line;
    }
}

TEST(ParseDebuggerInputScript, RefusesABadLineWithItsMessage)
{
    struct Case {
        std::string line;
        const std::string& message;
    };
    // Names have to match in full: "steers", "pres", "upp" and "u" are all refused. Releasing
    // enter gets a message of its own, because the switch is known and only the command is wrong.
    // The time 9223372036854776 is one 10 ms step past the longest that is accepted.
    const Case cases[] = {
        {"1.00 steer", kTokenCount},
        {"1.00 steer 1 2", kTokenCount},
        {"1.00 steer 1 2 3 4", kTokenCount},
        {"1.234 gas 5", kTime},
        {"1.2345 gas 5", kTime},
        {"-1.00 gas 5", kTime},
        {"+1.00 gas 5", kTime},
        {"1.005 gas 5", kTime},
        {".5 gas 5", kTime},
        {"1. gas 5", kTime},
        {"1.0.0 gas 5", kTime},
        {"1e3 gas 5", kTime},
        {"9223372036854776 gas 5", kTime},
        {"1.00 steer 65537", kAnalog},
        {"1.00 steer -65537", kAnalog},
        {"1.00 steer +5", kAnalog},
        {"1.00 steer 1.5", kAnalog},
        {"1.00 steer -", kAnalog},
        {"1.00 gas 99999999999999999999", kAnalog},
        {"1.00 press middle", kSwitch},
        {"1.00 rel enter", kEnter},
        {"1.00 release ENTER", kEnter},
        {"1.00 hold up", kCommand},
        {"1.00 steers 5", kCommand},
        {"1.00 pres up", kCommand},
        {"1.00 press upp", kSwitch},
        {"1.00 press u", kSwitch},
        // The time is checked before the command.
        {"1.001 hold up", kTime},
    };
    for (const Case& c : cases) {
        const DebuggerInputScriptParseResult result = ParseDebuggerInputScript(c.line);
        ASSERT_TRUE(result.error) << c.line;
        EXPECT_EQ(*result.error, "Line 1: " + c.message) << c.line;
    }
}

TEST(ParseDebuggerInputScript, EmptyAndCommentLinesReadAsNothing)
{
    // The third text mixes blanks, a carriage return, both comment signs and an empty line, and
    // the last has no line end at all.
    for (const char* text : {"", "\n", "   \t\r\n# 1.00 steer 100\n// nothing\n\n", "# 1.00 steer 100"}) {
        const DebuggerInputScriptParseResult result = ParseDebuggerInputScript(text);
        EXPECT_FALSE(result.error) << text;
        EXPECT_TRUE(result.events.empty()) << text;
    }
}

TEST(ParseDebuggerInputScript, CountsEveryLineAndStopsAtTheFirstBadOne)
{
    const DebuggerInputScriptParseResult result =
        ParseDebuggerInputScript("\n# start\r\n0.00 press up\n1.00 press middle\n2.00 steer 70000\n");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, "Line 4: " + kSwitch);
    EXPECT_TRUE(result.events.empty());
    // Runs of empty lines count line by line.
    const DebuggerInputScriptParseResult afterEmptyLines = ParseDebuggerInputScript("\n\n\r\n\n\n1.00 press middle");
    ASSERT_TRUE(afterEmptyLines.error);
    EXPECT_EQ(*afterEmptyLines.error, "Line 6: " + kSwitch);
}

TEST(ParseDebuggerInputScript, KeepsFileOrderAndLineNumbers)
{
    // The parser does not sort by time: the event at 0 stays second, and its line is 3 because the
    // empty line counts.
    const DebuggerInputScriptParseResult result = ParseDebuggerInputScript("1.00 steer 5\r\n\n0.00 press up");
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.events.size(), 2U);
    EXPECT_EQ(result.events[0].timeMs, 1000U);
    EXPECT_EQ(result.events[0].line, 1U);
    EXPECT_EQ(result.events[1].timeMs, 0U);
    EXPECT_EQ(result.events[1].line, 3U);
}

TEST(ParseDebuggerInputScript, AByteZeroIsPartOfAToken)
{
    // The length of 11 takes in the zero byte, where a plain literal would end before it. The
    // value token is then "5" and a zero byte, which is not an integer.
    const DebuggerInputScriptParseResult result = ParseDebuggerInputScript(std::string("1.00 gas 5\0", 11));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, "Line 1: " + kAnalog);
}

}  // namespace parse_debugger_input_script_test
