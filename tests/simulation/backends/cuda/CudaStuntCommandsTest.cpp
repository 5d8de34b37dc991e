/*
 * Runs the stunt command executor over two kinds of test device. The scripted device lets a test
 * play the kernel, fail a chosen allocation, copy or launch, and see what was launched and what is
 * still allocated. The host device runs the real kernel body, so its result can be set against a
 * race that was given the same updates and penalties. In both cases the commands act in list order
 * on an encoded race state, and a small report says which command failed, if one did.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/backends/cuda/CudaStuntCommands.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_layouts/CudaRaceStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cuda_stunt_commands_test {

using namespace vantorel::simulation;
using cudatest::HostTimelineDevice;
using cudatest::ScriptedTimelineDevice;

// The report's value for no failing command. Zero can't serve, since it is the index of the first
// command.
constexpr u32 NoCommand = 0xFFFFFFFFu;

std::vector<CudaStuntCommand> TimePenalty(u32 overtimeMs)
{
    return {{CudaStuntCommandKind::TimePenalty, overtimeMs, {}}};
}

TEST(CudaStuntCommands, AnEmptyCommandListTouchesNoDevice)
{
    ScriptedTimelineDevice device;
    const auto state = std::make_unique<CudaRaceState>();
    const auto execution = std::make_unique<CudaStuntExecution>(ExecuteCudaStuntCommandsOn(device, *state, {}));
    EXPECT_FALSE(execution->success);
    EXPECT_EQ(execution->failureCommand, NoCommand);
    EXPECT_EQ(execution->diagnostic, "invalid CUDA stunt certification request");
    // Even a refused request hands the caller's state back, byte for byte, so the final state can
    // be read whatever the outcome.
    EXPECT_EQ(std::memcmp(&execution->finalState, state.get(), sizeof(CudaRaceState)), 0);
    EXPECT_EQ(device.allocations, 0);
}

// The state, the commands and the report go up; the report and then the
// state come back.
TEST(CudaStuntCommands, AKernelThatLeavesTheReportAsUploadedSucceedsWithTheStateItLeft)
{
    ScriptedTimelineDevice device;
    std::vector<u32> uploaded;
    // Plays the kernel. It sees the uploaded buffers through the parameters, so the values it
    // notes are those the device received, and its write to the race state must come back in the
    // final state.
    device.stuntCommands = [&](cuda_timeline_detail::ExecuteStuntCommandsParameters& p) {
        uploaded = {p.commandCount, p.commands[0].overtimeMs, p.result->failureCommand, p.result->failureDetail};
        p.raceState->stunts.stuntsScore = 12;
    };
    const auto state = std::make_unique<CudaRaceState>();
    const auto execution = std::make_unique<CudaStuntExecution>(ExecuteCudaStuntCommandsOn(device, *state, TimePenalty(1500)));
    EXPECT_TRUE(execution->success);
    EXPECT_EQ(execution->diagnostic, "CUDA stunt certification kernel completed");
    EXPECT_EQ(execution->failureCommand, NoCommand);
    EXPECT_EQ(execution->finalState.stunts.stuntsScore, 12u);
    // The report goes up already holding NoCommand and 0. A kernel that meets no failure therefore
    // has nothing to write, and a success is read from the untouched report.
    EXPECT_EQ(uploaded, (std::vector<u32>{1, 1500, NoCommand, 0}));
    // In upload order: the state, the single command, and the report of two 32-bit values. A
    // change to the size of the state or the command shows up here and needs new numbers, which
    // also holds for the download sizes below.
    EXPECT_EQ(device.allocationSizes, (std::vector<u64>{51856, 116, 8}));
    EXPECT_EQ(device.copyToHostSizes, (std::vector<u64>{8, 51856}));
    EXPECT_EQ(device.launched, "S");
    EXPECT_TRUE(device.live.empty());
}

TEST(CudaStuntCommands, AFailingCommandReturnsItsIndexDetailAndTheStateLeft)
{
    ScriptedTimelineDevice device;
    device.stuntCommands = [](cuda_timeline_detail::ExecuteStuntCommandsParameters& p) {
        // Index 0 is a real failure. An executor that took zero for success would pass this run.
        p.result->failureCommand = 0;
        p.result->failureDetail = 3;
        p.raceState->stunts.stuntsScore = 5;
    };
    const auto state = std::make_unique<CudaRaceState>();
    const auto execution = std::make_unique<CudaStuntExecution>(ExecuteCudaStuntCommandsOn(device, *state, TimePenalty(100)));
    EXPECT_FALSE(execution->success);
    EXPECT_EQ(execution->failureCommand, 0u);
    EXPECT_EQ(execution->failureDetail, 3u);
    // The state is downloaded after a failed command too, so the caller sees what the list had
    // done up to the failure.
    EXPECT_EQ(execution->finalState.stunts.stuntsScore, 5u);
    EXPECT_EQ(execution->diagnostic, "CUDA stunt certification command failed");
}

// Goes through the device steps in the order they run: three allocations, three uploads, the
// launch and two downloads. The number a script sets is the one-based turn of the call that fails,
// so failCopyToHost = 2 lets the report come down and fails the state. Failures before the launch
// are reported as setup, the launch and what follows as execution.
TEST(CudaStuntCommands, EveryFailingDeviceStepGivesItsTextAndLeavesNothingOnTheDevice)
{
    const std::string outOfMemory = " failed: cudaErrorMemoryAllocation (out of memory)";
    const struct {
        const char* name;
        std::function<void(ScriptedTimelineDevice&)> script;
        std::string diagnostic;
        // A launch is noted even if it fails, so this is "S" from the launch case on and empty for
        // the setup cases.
        const char* launched;
    } cases[] = {
        {"state allocation", [](ScriptedTimelineDevice& d) { d.failAllocation = 1; }, "CUDA stunt setup" + outOfMemory, ""},
        {"commands allocation", [](ScriptedTimelineDevice& d) { d.failAllocation = 2; }, "CUDA stunt setup" + outOfMemory, ""},
        {"report allocation", [](ScriptedTimelineDevice& d) { d.failAllocation = 3; }, "CUDA stunt setup" + outOfMemory, ""},
        {"state upload", [](ScriptedTimelineDevice& d) { d.failCopyToDevice = 1; }, "CUDA stunt setup" + outOfMemory, ""},
        {"commands upload", [](ScriptedTimelineDevice& d) { d.failCopyToDevice = 2; }, "CUDA stunt setup" + outOfMemory, ""},
        {"report upload", [](ScriptedTimelineDevice& d) { d.failCopyToDevice = 3; }, "CUDA stunt setup" + outOfMemory, ""},
        {"launch", [](ScriptedTimelineDevice& d) { d.stuntLaunchError = ScriptedTimelineDevice::LaunchFailure; },
         "CUDA stunt execution failed: cudaErrorLaunchFailure (unspecified launch failure)", "S"},
        {"report download", [](ScriptedTimelineDevice& d) { d.failCopyToHost = 1; }, "CUDA stunt execution" + outOfMemory, "S"},
        {"state download", [](ScriptedTimelineDevice& d) { d.failCopyToHost = 2; }, "CUDA stunt execution" + outOfMemory, "S"},
    };
    const auto state = std::make_unique<CudaRaceState>();
    for (const auto& c : cases) {
        // A new device for each case, so that neither the scripted failure nor the record of
        // launches carries over to the next.
        ScriptedTimelineDevice device;
        c.script(device);
        const auto execution =
            std::make_unique<CudaStuntExecution>(ExecuteCudaStuntCommandsOn(device, *state, TimePenalty(100)));
        EXPECT_FALSE(execution->success) << c.name;
        // A failing device step is no failing command. Callers can tell the two apart by the
        // index, which stays NoCommand here.
        EXPECT_EQ(execution->failureCommand, NoCommand) << c.name;
        EXPECT_EQ(execution->diagnostic, c.diagnostic) << c.name;
        EXPECT_EQ(device.launched, c.launched) << c.name;
        // Whatever was allocated before the failing step must be released on the way out, for
        // example two buffers when the third allocation fails.
        EXPECT_TRUE(device.live.empty()) << c.name;
    }
}

// The race of a stunts run, with the stunt records of each of its ticks.
struct StuntsRun {
    // The race right after its start, before any tick has advanced it. The records have to be
    // applied to this state, beginning with the first.
    VIdavuDerorOdor::RuntimeClone start;
    std::vector<ReplayStuntSimulationState> records;
};

// The full throttle that drops off the turning circuit's first turn, as a
// stunts run with a time limit.
StuntsRun RecordStuntsRun()
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::string failure;
    std::optional<gametest::PreparedReplayRun> run = gametest::PrepareReplayRun(
        *game, gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::StraightDrive()), &failure);
    EXPECT_TRUE(run.has_value()) << failure;
    StuntsRun stunts;
    // The expectation above records a failure but doesn't leave the function, so an empty run is
    // returned here. The caller's check on the number of records then ends the test.
    if (!run) {
        return stunts;
    }
    std::vector<ReplayControlTick> ticks = run->plan.ticks;
    // The settings go on every tick, the first included, because the session is started from that
    // tick and advanced over the same list.
    for (ReplayControlTick& tick : ticks) {
        tick.actions.enableStuntsSimulation = true;
        tick.actions.stuntsTimeLimitMs = 4000;
    }
    EXPECT_EQ(run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed),
              ReplaySimulationRunResult::Success);
    stunts.start = run->session->CaptureRuntimeClone()->race;
    // One tick per call, so that the stunt record can be taken after each of them. A longer
    // advance would leave just the record of its last tick.
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        EXPECT_EQ(run->session->AdvanceIncremental(ticks, t, 1).result, ReplaySimulationRunResult::Success);
        stunts.records.push_back(run->session->CaptureRuntimeClone()->race.stunts.replayStuntState);
    }
    // A race alone has no checkpoint slots, which the stunt rules never read.
    stunts.start.checkpointSlotsPassed.clear();
    return stunts;
}

// The stunt kernel's body on the host device gives the race's own state
// for the same commands: a whole stunts run's records, two respawn
// penalties in the flight and after the scored landing, the time penalty
// at the end.
TEST(CudaStuntCommands, OnTheHostDeviceTheCommandsGiveTheRacesOwnState)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const StuntsRun run = RecordStuntsRun();
    // The second respawn penalty is given at index 900, so at least 901 records are needed for it
    // to happen at all.
    ASSERT_GT(run.records.size(), 900u);
    std::vector<CudaStuntCommand> commands;
    VIdavuDerorOdor race;
    // The restore is prepared first, and a refusal ends the test before the race is touched by the
    // restore itself.
    ASSERT_TRUE(race.PrepareRuntimeCloneRestore(run.start));
    race.RestoreRuntimeClone(run.start);
    // Builds the command list and drives the race in the same pass. Each command must have its
    // race call at the same place in the order, since a penalty before or after an update acts on
    // a different state.
    for (std::size_t t = 0; t < run.records.size(); ++t) {
        commands.push_back({CudaStuntCommandKind::Update, 0, run.records[t]});
        race.SetReplayStuntSimulationState(run.records[t]);
        race.UpdateStunts();
        if (t == 820 || t == 900) {
            commands.push_back({CudaStuntCommandKind::RespawnPenalty, 0, {}});
            // The race is handed the tick's time, while the command carries none. The kernel's
            // side has to reach the same result from the state the update left.
            race.ApplyReplayStuntRespawnPenalty(run.records[t].tickTimeMs);
        }
    }
    commands.push_back({CudaStuntCommandKind::TimePenalty, 2750, {}});
    race.ApplyReplayStuntTimePenalty(2750);
    // Without a scored jump the two sides could agree on a run in which hardly any stunt rule was
    // used.
    EXPECT_FALSE(race.StuntEvents().empty()) << "the drop scores a jump";

    const auto initial = std::make_unique<CudaRaceState>();
    // Encoded from the recorded start and not from the race, which by now has been through the
    // whole list.
    ASSERT_EQ(EncodeCudaRaceState(run.start, initial.get()), CudaStateConversionResult::Success);
    const auto expected = std::make_unique<CudaRaceState>();
    ASSERT_EQ(EncodeCudaRaceState(race.CaptureRuntimeClone(), expected.get()), CudaStateConversionResult::Success);
    HostTimelineDevice device;
    const auto execution = std::make_unique<CudaStuntExecution>(ExecuteCudaStuntCommandsOn(device, *initial, commands));
    ASSERT_TRUE(execution->success) << execution->diagnostic;
    // Compares the entire encoded record, so a difference in fields the stunt rules should leave
    // alone fails as well.
    EXPECT_EQ(std::memcmp(&execution->finalState, expected.get(), sizeof(CudaRaceState)), 0);
    EXPECT_EQ(execution->finalState.stunts.stuntsScore, race.StuntsScore());
}

TEST(CudaStuntCommands, OnTheHostDeviceAnUnknownCommandStopsTheListAtIt)
{
    const auto initial = std::make_unique<CudaRaceState>();
    // The score to take from is set by hand, with replay stunts switched on, so no recorded run is
    // needed for this test.
    initial->stunts.replayStuntsEnabled = 1;
    initial->stunts.stuntsScore = 500;
    std::vector<CudaStuntCommand> commands = TimePenalty(1000);
    // A value cast to the kind, placed between two valid commands. The one before it must take
    // effect and the one after it must not.
    commands.push_back({static_cast<CudaStuntCommandKind>(9), 0, {}});
    commands.push_back(TimePenalty(5000).front());
    HostTimelineDevice device;
    const auto execution = std::make_unique<CudaStuntExecution>(ExecuteCudaStuntCommandsOn(device, *initial, commands));
    EXPECT_FALSE(execution->success);
    EXPECT_EQ(execution->failureCommand, 1u);
    EXPECT_EQ(execution->failureDetail, static_cast<u32>(cuda_timeline_detail::StuntCommandFailure::UnknownKind));
    // The first penalty of 1000 ms takes 10 from 500 and leaves 490. The 5000 ms penalty behind
    // the unknown command would have changed the score again, so 490 also shows that the list
    // stopped.
    EXPECT_EQ(execution->finalState.stunts.stuntsScore, 490u);
}

}  // namespace cuda_stunt_commands_test
