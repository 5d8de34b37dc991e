/*
 * Runs the built worker as a separate process on inputs it has to reject and compares its exit
 * code and output streams. The cases follow the worker's own order of work: argument count,
 * horizon, input script, replay, then loading the scenario with its packs. Where a test is about
 * that order, later inputs are missing as well, so the message that appears shows which check came
 * first. A wrong argument count exits with 2, the other failures with 1.
 */
#include "debug_worker/process/WorkerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worker_process_test {

using namespace workertest;

// For messages without bytes that need escaping.
std::string ErrorLine(const std::string& message)
{
    return "@QUENWICK_ERROR {\"message\":\"" + message + "\"}\n";
}

// One error line and nothing else, on standard output only.
void ExpectFailure(const WorkerOutput& output, int exitCode, const std::string& message)
{
    // A worker that crashed or was killed after hanging leaves the exit code at -1, so this
    // comparison reports that too.
    EXPECT_EQ(output.exitCode, exitCode);
    EXPECT_EQ(output.standardOutput, ErrorLine(message));
    EXPECT_EQ(output.standardError, "");
}

TEST(WorkerProcess, AWrongArgumentCountPrintsTheUsageAndExitsWithTwo)
{
    // Zero, three and five arguments, against the four the worker takes. The values given are
    // otherwise valid, so the count is the only thing wrong.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {DemoPacks(), DemoReplay(), "1000"},
        {DemoPacks(), DemoReplay(), "1000", DemoScript(), "extra"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        ExpectFailure(RunWorker(arguments), 2,
                      "worker requires a Packs directory, replay path, Simulation horizon, and input script");
    }
}

TEST(WorkerProcess, RefusesHorizonsOffTheTickOrOutOfBoundsOrNotPlainDigitsBeforeReadingAnything)
{
    // None of the paths below exist in the fresh directory. Getting the horizon message, not one
    // about a script, packs or replay, proves that the horizon is checked first.
    const ScratchDirectory scratch;
    // 5 and 15 are not multiples of the 10 ms tick, 2147481040 is one tick past the largest
    // horizon, 4294967296 is 2^32 and would wrap to 0 in 32 bits, and the twenty nines do not fit
    // 64 bits.
    for (const char* horizon : {"0", "5", "15", "2147481040", "4294967296", "-10", "+10", " 10", "10abc", "10.5",
                                "abc", "99999999999999999999", ""}) {
        SCOPED_TRACE(horizon);
        ExpectFailure(RunWorker({scratch.PathOf("Packs"), scratch.PathOf("none.Replay.Gbx"), horizon,
                                 scratch.PathOf("none.txt")}),
                      1, "invalid Simulation horizon");
    }
}

TEST(WorkerProcess, AMissingScriptFailsBeforeThePacksOrTheReplayAreTouched)
{
    // The packs, the replay and the script are all missing here, and only the script may be
    // reported.
    const ScratchDirectory scratch;
    ExpectFailure(RunWorker({scratch.PathOf("Packs"), scratch.PathOf("none.Replay.Gbx"), "1000",
                             scratch.PathOf("none.txt")}),
                  1, "opening debugger input script failed");
}

TEST(WorkerProcess, AScriptErrorNamesItsLine)
{
    const ScratchDirectory scratch;
    const std::string script =
        scratch.Write("Bad.txt", "# drive\n\n0.00 press up\r\n// steer a little\n1.00 steer 100\n\n1.00 steer\n");
    const WorkerOutput output = RunWorker({DemoPacks(), DemoReplay(), "1000", script});
    EXPECT_EQ(output.exitCode, 1);
    // Only the prefix is compared, which leaves the wording after the line number free to change.
    EXPECT_TRUE(output.standardOutput.starts_with("@QUENWICK_ERROR {\"message\":\"Line 7: "))
        << output.standardOutput;
    EXPECT_EQ(Lines(output.standardOutput).size(), 1U);
}

TEST(WorkerProcess, AReplayThatCannotBeReadGivesTheReadersDiagnostic)
{
    const ScratchDirectory scratch;
    // An empty file opens but fails the length check, so it needs a message of its own, apart from
    // the missing file's.
    const std::string empty = scratch.Write("Empty.Replay.Gbx", "");
    ExpectFailure(RunWorker({DemoPacks(), scratch.PathOf("none.Replay.Gbx"), "1000", DemoScript()}), 1,
                  "reading replay failed: could not open replay file");
    ExpectFailure(RunWorker({DemoPacks(), empty, "1000", DemoScript()}), 1,
                  "reading replay failed: invalid replay file length");
}

TEST(WorkerProcess, ACorruptReplayFailsToLoadWithTheReadersReason)
{
    const ScratchDirectory scratch;
    const std::string replay = ReadFile(DemoReplay());
    // With more than 64 bytes, the 16-byte prefix and the half of at least 32 bytes are different
    // cuts, and both are truly incomplete.
    ASSERT_GT(replay.size(), 64U);
    const std::vector<std::string> corrupt = {
        "this is not a replay file",
        replay.substr(0, 16),
        replay.substr(0, replay.size() / 2),
    };
    for (std::size_t i = 0; i < corrupt.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = scratch.Write("Corrupt.Replay.Gbx", corrupt[i]);
        // Not a replay, so read as a standalone map: the map reader's reason is the last.
        ExpectFailure(RunWorker({DemoPacks(), path, "1000", DemoScript()}), 1,
                      "loading scenario failed: sandbox scenario could not be decoded: invalid embedded challenge");
    }
}

TEST(WorkerProcess, AMissingPacksDirectoryFailsToOpenAndAnEmptyOneWhenTheMapsAssetsAreLoaded)
{
    const ScratchDirectory scratch;
    const std::string empty = scratch.PathOf("EmptyPacks");
    // The directory has to exist: a missing one already fails when the packs are opened, while an
    // empty one gets as far as the first asset needed.
    std::filesystem::create_directory(empty);
    const struct {
        std::string packs;
        const char* error;
    } cases[] = {
        {scratch.PathOf("MissingPacks"),
         "opening Packs directory failed: installed pack directory could not be resolved safely"},
        {empty, "loading scenario failed: sandbox assets could not be prepared: required installed-pack asset is "
                "empty or unavailable (packlist.dat)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packs);
        ExpectFailure(RunWorker({c.packs, DemoReplay(), "1000", DemoScript()}), 1, c.error);
    }
}

}  // namespace worker_process_test
