/*
 * Pins the exact bytes of the worker's state and error lines, which a reader on the other side of
 * the pipe has to parse. State tests fill a WorkerStateLine and compare either the whole line or a
 * fragment with its neighbouring punctuation, so order and separators are checked as well. Error
 * tests compare whole lines, with the escaping written out by hand.
 */
#include "debug_worker/worker/ProtocolLines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace protocol_lines_test {

using namespace quenwick::debug_worker;

TEST(FormatStateLine, WritesEveryMemberInOrderWithoutBlanks)
{
    WorkerStateLine state;
    state.tick = 12;
    state.timeMs = 120;
    state.horizonMs = 4000;
    // Floats are written as the double they widen to. 1.5 and -2 are exact and stay short, but
    // 0.1F is not 0.1, so its digits come out as 0.10000000149011612.
    state.position = {1.5F, -2.0F, 0.1F};
    state.rotation = {0.0F, 0.0F, 0.0F, 1.0F};
    state.linearSpeed = {3.0F, 0.0F, -0.25F};
    state.angularSpeed = {0.0F, 1e-30F, 0.0F};
    state.force = {0.0F, -98100.0F, 0.0F};
    state.torque = {1e20F, 0.0F, 0.0F};
    state.accelerate = 1.0F;
    state.brake = 0.0F;
    state.steering = -0.5F;
    state.checkpointsCollected = 1;
    state.checkpointsTotal = 2;
    state.completedLaps = 0;
    state.totalLaps = 1;
    state.raceCompleted = false;
    state.respawnCount = 3;
    EXPECT_EQ(FormatStateLine(state),
              "@QUENWICK_STATE {\"tick\":12,\"timeMs\":120,\"horizonMs\":4000,"
              "\"position\":[1.5,-2,0.10000000149011612],\"rotation\":[0,0,0,1],"
              "\"linearSpeed\":[3,0,-0.25],\"angularSpeed\":[0,1.0000000031710769e-30,0],"
              "\"force\":[0,-98100,0],\"torque\":[1.0000000200408773e+20,0,0],"
              "\"accelerate\":1,\"brake\":0,\"steering\":-0.5,"
              "\"checkpointsCollected\":1,\"checkpointsTotal\":2,\"completedLaps\":0,\"totalLaps\":1,"
              "\"raceCompleted\":false,\"respawnCount\":3}\n");
}

TEST(FormatStateLine, AppendsTheFinishAndStuntsWhenPresent)
{
    WorkerStateLine state;
    state.raceCompleted = true;
    // The largest 64-bit value must keep all its digits. Passing it through a double would round
    // it to 18446744073709551616.
    state.tick = std::numeric_limits<std::uint64_t>::max();
    state.finishTimeMs = 41270;
    const std::string finished = FormatStateLine(state);
    EXPECT_NE(finished.find("\"tick\":18446744073709551615,"), std::string::npos);
    // The closing brace in the fragment shows that nothing follows the finish time, so an unset
    // stunts score is left out altogether.
    EXPECT_NE(finished.find(",\"raceCompleted\":true,\"respawnCount\":0,\"finishTimeMs\":41270}\n"), std::string::npos)
        << finished;

    // A score of 0 is still written: being set decides, not the value.
    state.stuntsScore = 0;
    EXPECT_NE(FormatStateLine(state).find(",\"respawnCount\":0,\"finishTimeMs\":41270,\"stuntsScore\":0}\n"),
              std::string::npos);
    // The two optional members are independent. Without the finish time the score follows the
    // respawn count directly, even though the race is still marked as completed.
    state.finishTimeMs.reset();
    EXPECT_NE(FormatStateLine(state).find(",\"respawnCount\":0,\"stuntsScore\":0}\n"), std::string::npos);
}

TEST(FormatStateLine, WritesValuesThatAreNotFiniteAsZero)
{
    WorkerStateLine state;
    // JSON has no notation for NaN or infinity, so writing them as they are would make the whole
    // line unparseable.
    state.linearSpeed = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    state.steering = std::numeric_limits<float>::quiet_NaN();
    const std::string line = FormatStateLine(state);
    EXPECT_NE(line.find("\"linearSpeed\":[0,0,0],"), std::string::npos) << line;
    EXPECT_NE(line.find("\"steering\":0,"), std::string::npos) << line;
}

TEST(FormatStateLine, WritesTheShortestExactDigitsOfExtremeFloats)
{
    WorkerStateLine state;
    // The largest float, the smallest subnormal and negative zero, which keeps its sign as -0.
    state.position = {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), -0.0F};
    EXPECT_NE(FormatStateLine(state).find("\"position\":[3.4028234663852886e+38,1.4012984643248171e-45,-0],"),
              std::string::npos);
}

TEST(FormatErrorLine, EscapesControlBytesAndPassesTheRest)
{
    struct Case {
        std::string message;
        std::string written;
    };
    const Case cases[] = {
        {"reading replay failed: could not open replay file",
         "\"reading replay failed: could not open replay file\""},
        {"a\tb\x01", "\"a\\tb\\u0001\""},
        {"\b\f\n\r", "\"\\b\\f\\n\\r\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {std::string("\0\x1f", 2), "\"\\u0000\\u001f\""},
        {"caf\xc3\xa9 \x7f \xff", "\"caf\xc3\xa9 \x7f \xff\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatErrorLine(c.message), "@QUENWICK_ERROR {\"message\":" + c.written + "}\n");
    }
}

}  // namespace protocol_lines_test
