#include "debug_worker/process/WorkerProcess.h"
#include "debug_worker/worker/ProtocolLines.h"
#include "support/installed_game/HandlingModelCars.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// Runs that load the demo and simulate it. They wait for the sandbox's
// simulation session: until a load succeeds they stay disabled.
namespace worker_full_run_test {

using namespace workertest;

struct ParsedState {
    std::uint64_t tick = 0;
    std::uint64_t timeMs = 0;
    std::uint64_t horizonMs = 0;
    std::uint32_t checkpointsCollected = 0;
    std::uint32_t checkpointsTotal = 0;
    std::uint32_t completedLaps = 0;
    std::uint32_t totalLaps = 0;
    bool raceCompleted = false;
    std::optional<std::uint32_t> finishTimeMs;
};

// The whole line, member by member in the protocol's order, without a blank.
const std::regex& StateLinePattern()
{
    static const std::regex pattern = [] {
        const std::string real = R"(-?\d+(?:\.\d+)?(?:e[+-]\d+)?)";
        const auto reals = [&](int count) {
            std::string text = "\\[" + real;
            for (int i = 1; i < count; ++i) {
                text += "," + real;
            }
            return text + "\\]";
        };
        return std::regex("^@QUENWICK_STATE \\{\"tick\":(\\d+),\"timeMs\":(\\d+),\"horizonMs\":(\\d+),"
                          "\"position\":" + reals(3) + ",\"rotation\":" + reals(4) + ",\"linearSpeed\":" + reals(3) +
                          ",\"angularSpeed\":" + reals(3) + ",\"force\":" + reals(3) + ",\"torque\":" + reals(3) +
                          ",\"accelerate\":" + real + ",\"brake\":" + real + ",\"steering\":" + real +
                          ",\"checkpointsCollected\":(\\d+),\"checkpointsTotal\":(\\d+),\"completedLaps\":(\\d+),"
                          "\"totalLaps\":(\\d+),\"raceCompleted\":(true|false),\"respawnCount\":\\d+"
                          "(?:,\"finishTimeMs\":(\\d+))?(?:,\"stuntsScore\":\\d+)?\\}$");
    }();
    return pattern;
}

// Every line of a complete run is a state line.
std::vector<ParsedState> ParseStateLines(const std::string& output)
{
    std::vector<ParsedState> states;
    for (const std::string& line : Lines(output)) {
        std::smatch match;
        if (!std::regex_match(line, match, StateLinePattern())) {
            ADD_FAILURE() << "not a state line: " << line;
            return states;
        }
        ParsedState state;
        state.tick = std::stoull(match[1]);
        state.timeMs = std::stoull(match[2]);
        state.horizonMs = std::stoull(match[3]);
        state.checkpointsCollected = static_cast<std::uint32_t>(std::stoul(match[4]));
        state.checkpointsTotal = static_cast<std::uint32_t>(std::stoul(match[5]));
        state.completedLaps = static_cast<std::uint32_t>(std::stoul(match[6]));
        state.totalLaps = static_cast<std::uint32_t>(std::stoul(match[7]));
        state.raceCompleted = match[8] == "true";
        if (match[9].matched) {
            state.finishTimeMs = static_cast<std::uint32_t>(std::stoul(match[9]));
        }
        states.push_back(state);
    }
    return states;
}

// One state per tick from race tick 0, each showing the horizon it runs to.
void ExpectTickByTick(const std::vector<ParsedState>& states, std::uint64_t horizonMs)
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].tick, i);
        EXPECT_EQ(states[i].timeMs, 10 * i);
        EXPECT_EQ(states[i].horizonMs, horizonMs);
    }
}

// The reader of the runs below, on lines as the worker writes them.
TEST(WorkerStateLineReader, ReadsEveryFormOfTheWorkersStateLines)
{
    quenwick::debug_worker::WorkerStateLine line;
    line.tick = 7;
    line.timeMs = 70;
    line.horizonMs = 10000;
    line.position = {1e-30F, -3.5e20F, 0.1F};
    line.linearSpeed = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -0.0F};
    line.checkpointsCollected = 1;
    line.checkpointsTotal = 2;
    line.completedLaps = 1;
    line.totalLaps = 1;
    std::string text = quenwick::debug_worker::FormatStateLine(line);
    line.raceCompleted = true;
    line.finishTimeMs = 65;
    line.stuntsScore = 12;
    text += quenwick::debug_worker::FormatStateLine(line);

    const std::vector<ParsedState> states = ParseStateLines(text);
    ASSERT_EQ(states.size(), 2U);
    EXPECT_EQ(states[0].tick, 7U);
    EXPECT_EQ(states[0].timeMs, 70U);
    EXPECT_EQ(states[0].horizonMs, 10000U);
    EXPECT_EQ(states[0].checkpointsCollected, 1U);
    EXPECT_EQ(states[0].checkpointsTotal, 2U);
    EXPECT_EQ(states[0].completedLaps, 1U);
    EXPECT_EQ(states[0].totalLaps, 1U);
    EXPECT_FALSE(states[0].raceCompleted);
    EXPECT_FALSE(states[0].finishTimeMs.has_value());
    EXPECT_TRUE(states[1].raceCompleted);
    EXPECT_EQ(states[1].finishTimeMs, 65U);
}

TEST(WorkerFullRun, DrivesTheDemoOverTheCheckpointToTheFinish)
{
    const WorkerOutput output = RunWorker({DemoPacks(), DemoReplay(), "10000", DemoScript()});
    ASSERT_EQ(output.exitCode, 0) << output.standardOutput;
    EXPECT_EQ(output.standardError, "");
    const std::vector<ParsedState> states = ParseStateLines(output.standardOutput);
    ASSERT_GE(states.size(), 2U);
    ExpectTickByTick(states, 10000);

    // The run stops at the first state that shows the finish, before the horizon.
    const ParsedState& last = states.back();
    EXPECT_TRUE(last.raceCompleted);
    EXPECT_LT(last.timeMs, 10000U);
    ASSERT_TRUE(last.finishTimeMs.has_value());
    EXPECT_GT(*last.finishTimeMs, 0U);
    // The refined finish counts from the finishing tick's own time plus the
    // substep where the car crossed, so it may lie up to one tick past the
    // state that first shows it.
    EXPECT_GT(*last.finishTimeMs + 10, last.timeMs);
    EXPECT_LE(*last.finishTimeMs, last.timeMs + 10);
    EXPECT_EQ(last.completedLaps, last.totalLaps);
    EXPECT_EQ(last.checkpointsCollected, last.checkpointsTotal);

    bool checkpointSeen = false;
    for (std::size_t i = 0; i + 1 < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(states[i].raceCompleted);
        EXPECT_FALSE(states[i].finishTimeMs.has_value());
        EXPECT_EQ(states[i].totalLaps, 1U);
        EXPECT_EQ(states[i].checkpointsTotal, last.checkpointsTotal);
        EXPECT_LE(states[i].checkpointsCollected, states[i + 1].checkpointsCollected);
        checkpointSeen = checkpointSeen || states[i].checkpointsCollected > 0;
    }
    EXPECT_GE(last.checkpointsTotal, 1U);
    // The checkpoint is crossed on the way, not only at the finish.
    EXPECT_TRUE(checkpointSeen);
}

TEST(WorkerFullRun, TheShortestHorizonPrintsTheFirstStateAndOneAdvance)
{
    const ScratchDirectory scratch;
    const std::string script = scratch.Write("Empty.txt", "");
    const WorkerOutput output = RunWorker({DemoPacks(), DemoReplay(), "10", script});
    ASSERT_EQ(output.exitCode, 0) << output.standardOutput;
    const std::vector<ParsedState> states = ParseStateLines(output.standardOutput);
    ASSERT_EQ(states.size(), 2U);
    ExpectTickByTick(states, 10);
}

TEST(WorkerFullRun, WithoutInputsTheCarStaysBeforeTheCheckpointUntilTheHorizon)
{
    const ScratchDirectory scratch;
    const std::string script = scratch.Write("Empty.txt", "# nothing pressed\n");
    const WorkerOutput output = RunWorker({DemoPacks(), DemoReplay(), "200", script});
    ASSERT_EQ(output.exitCode, 0) << output.standardOutput;
    const std::vector<ParsedState> states = ParseStateLines(output.standardOutput);
    ASSERT_EQ(states.size(), 21U);
    ExpectTickByTick(states, 200);
    for (const ParsedState& state : states) {
        EXPECT_FALSE(state.raceCompleted);
        EXPECT_EQ(state.checkpointsCollected, 0U);
    }
}

// The demo's second game: its steering script through both turns finishes
// at the time the turning replay records; full throttle alone drops off the
// first turn and never does.
TEST(WorkerFullRun, TheSteeringScriptFinishesTheTurningCircuitWhereFullThrottleAloneDoesNot)
{
    const WorkerOutput steered = RunWorker({DemoPacks(), DemoTurningReplay(), "15000", DemoSteeringScript()});
    ASSERT_EQ(steered.exitCode, 0) << steered.standardOutput;
    const std::vector<ParsedState> turns = ParseStateLines(steered.standardOutput);
    ASSERT_FALSE(turns.empty());
    EXPECT_TRUE(turns.back().raceCompleted);
    ASSERT_TRUE(turns.back().finishTimeMs.has_value());
    EXPECT_GE(*turns.back().finishTimeMs, gametest::TurningDriveRaceTimeMs);
    EXPECT_LT(*turns.back().finishTimeMs, gametest::TurningDriveRaceTimeMs + 10);
    EXPECT_EQ(turns.back().checkpointsCollected, 1U);

    const WorkerOutput straight = RunWorker({DemoPacks(), DemoTurningReplay(), "15000", DemoScript()});
    ASSERT_EQ(straight.exitCode, 0) << straight.standardOutput;
    const std::vector<ParsedState> ahead = ParseStateLines(straight.standardOutput);
    ASSERT_EQ(ahead.size(), 1501U);
    EXPECT_FALSE(ahead.back().raceCompleted);
    EXPECT_EQ(ahead.back().checkpointsCollected, 0U);
}

// The demo's circuit of each handling model, driven by its script, passes
// the checkpoint and finishes at the time its replay records.
TEST(WorkerFullRun, EveryHandlingModelsCircuitFinishesWithItsScript)
{
    for (const gametest::HandlingModelCar& car : gametest::HandlingModelCars) {
        SCOPED_TRACE(car.modelName);
        const std::string name = car.modelName;
        const WorkerOutput output =
            RunWorker({DemoPacks(), DemoFile(name + "Circuit.Replay.Gbx"), "30000", DemoFile(name + ".txt")});
        ASSERT_EQ(output.exitCode, 0) << output.standardOutput.substr(0, 2000);
        EXPECT_EQ(output.standardError, "");
        const std::vector<ParsedState> states = ParseStateLines(output.standardOutput);
        ASSERT_FALSE(states.empty());
        const ParsedState& last = states.back();
        EXPECT_TRUE(last.raceCompleted);
        EXPECT_EQ(last.checkpointsCollected, 1U);
        ASSERT_TRUE(last.finishTimeMs.has_value());
        const u32 raceTimeMs = gametest::CarDriveTimes(car.model).raceTimeMs;
        EXPECT_GE(*last.finishTimeMs, raceTimeMs);
        EXPECT_LT(*last.finishTimeMs, raceTimeMs + 10);
    }
}

// The demo's stunts map: the drive over the jump finishes at the time its
// replay records, with the jump's points.
TEST(WorkerFullRun, TheStuntsDriveJumpsAndFinishesWithItsPoints)
{
    const WorkerOutput output =
        RunWorker({DemoPacks(), DemoFile("StuntsCircuit.Replay.Gbx"), "30000", DemoFile("Stunts.txt")});
    ASSERT_EQ(output.exitCode, 0) << output.standardOutput.substr(0, 2000);
    const std::vector<ParsedState> states = ParseStateLines(output.standardOutput);
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back().raceCompleted);
    ASSERT_TRUE(states.back().finishTimeMs.has_value());
    EXPECT_GE(*states.back().finishTimeMs, gametest::StuntsDriveTimes().raceTimeMs);
    EXPECT_LT(*states.back().finishTimeMs, gametest::StuntsDriveTimes().raceTimeMs + 10);
    const std::vector<std::string> lines = Lines(output.standardOutput);
    EXPECT_NE(lines.back().find("\"stuntsScore\":" + std::to_string(gametest::StuntsDriveScore) + "}"), std::string::npos)
        << lines.back();
}

// The plan of the largest horizon the worker takes costs what its inputs cost: the drive
// runs as it does with a short horizon, line for line but for the horizon.
TEST(WorkerFullRun, TheLargestHorizonDrivesAsAShortOne)
{
    const WorkerOutput shortRun = RunWorker({DemoPacks(), DemoReplay(), "10000", DemoScript()});
    const WorkerOutput longRun = RunWorker({DemoPacks(), DemoReplay(), "2147481030", DemoScript()});
    ASSERT_EQ(longRun.exitCode, 0) << longRun.standardOutput.substr(0, 2000);
    EXPECT_EQ(longRun.standardError, "");
    const std::vector<ParsedState> states = ParseStateLines(longRun.standardOutput);
    ExpectTickByTick(states, 2147481030);
    std::string expected = shortRun.standardOutput;
    const std::string shortHorizon = "\"horizonMs\":10000,";
    for (std::size_t at = expected.find(shortHorizon); at != std::string::npos; at = expected.find(shortHorizon, at)) {
        expected.replace(at, shortHorizon.size(), "\"horizonMs\":2147481030,");
    }
    EXPECT_EQ(longRun.standardOutput, expected);
}

TEST(WorkerFullRun, RunsAreIdenticalBitForBit)
{
    const WorkerOutput first = RunWorker({DemoPacks(), DemoReplay(), "10000", DemoScript()});
    const WorkerOutput second = RunWorker({DemoPacks(), DemoReplay(), "10000", DemoScript()});
    ASSERT_EQ(first.exitCode, 0) << first.standardOutput;
    EXPECT_EQ(first.standardOutput, second.standardOutput);
}

}  // namespace worker_full_run_test
