/*
 * Runs timelines and stunt penalties of a session on a device and holds them against a second
 * session that does the same work on the reference path. Prepared makes the session and its ticks,
 * Blocks makes the scene and configuration the device reads, and the session must be started
 * before it is handed over. Where the work should succeed, HostTimelineDevice computes it, and
 * results, observations and encoded states are compared. Where it should fail,
 * ScriptedTimelineDevice is set to fail or to write a chosen outcome, and the session's hash must
 * be the same before and after.
 */
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/CandidateStateFields.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The session's side of its GPU runs, over a device whose kernels are their
// own bodies on the CPU: a run on the device leaves the session where the
// reference session's own run leaves it, and a run that fails leaves the
// session as it was. (A GPU session on these machines stops at the runtime
// check before it reaches its device, so its runs are taken here on a
// started session of the reference backend, with the map and car the GPU
// session would upload.)
namespace replay_simulation_cuda_runs_test {

using namespace vantorel::simulation;
using cudatest::HostSessionBlocks;
using cudatest::HostTimelineDevice;
using cudatest::ScriptedTimelineDevice;

// The sessions and the blocks of both sides are made from this same game, so a difference between
// them cannot come from the installed data.
const gametest::SyntheticInstalledGame& Game()
{
    // Created at the first call and kept until the program ends, so the sessions prepared from it
    // in one test or another can rely on it.
    static const auto game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

// The vector ticks starts as a copy of the plan's ticks and is then changed by Prepared. The tests
// run this copy, while the plan inside prepared stays as it was read.
struct SessionRun {
    gametest::PreparedReplayRun prepared;
    std::vector<ReplayControlTick> ticks;
};

// The replay's plan observed every 50th tick, every other one against a
// target; as a stunts run when asked.
SessionRun Prepared(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive, bool stunts = false)
{
    std::string failure;
    std::optional<gametest::PreparedReplayRun> prepared =
        gametest::PrepareReplayRun(Game(), gametest::SyntheticReplayBytes(map, drive), &failure);
    EXPECT_TRUE(prepared.has_value()) << failure;
    SessionRun run{std::move(*prepared), {}};
    run.ticks = run.prepared.plan.ticks;
    for (std::size_t t = 0; t < run.ticks.size(); ++t) {
        ReplayControlTick& tick = run.ticks[t];
        // Ticks the plan already observes stay observed; ticks 0, 50, 100 and so on are added to
        // them.
        tick.observe = tick.observe || t % 50 == 0;
        if (t % 100 == 0) {
            // Multiples of 100 are also multiples of 50, so a tick given a target here is always
            // observed. The target moves along z with the tick: at tick 200 it is (112, 17, 100).
            tick.comparisonTarget = GmVec3{112.0f, 17.0f, 40.0f + 0.3f * static_cast<float>(t)};
        }
        // Written on every tick, whatever the plan held, so a run without stunts has them off
        // throughout and a time limit of 0.
        tick.actions.enableStuntsSimulation = stunts;
        tick.actions.stuntsTimeLimitMs = stunts ? 4000 : 0;
    }
    return run;
}

// The map has to be the one the run was prepared from, because it is paired here with that run's
// definition.
HostSessionBlocks Blocks(const gametest::SyntheticMap& map, const SessionRun& run)
{
    std::string failure;
    std::optional<HostSessionBlocks> blocks = cudatest::MakeHostSessionBlocks(Game(), map, run.prepared.definition, &failure);
    EXPECT_TRUE(blocks.has_value()) << failure;
    // A failure has been reported by the line above; the empty default lets the function return
    // without reading an optional that holds nothing.
    return blocks.value_or(HostSessionBlocks{});
}

// Brings a session's state into the flat layout the device works on, in which two sessions can be
// compared field by field. The random state is taken from the clone, so sessions whose random
// numbers have drifted apart encode differently. A missing clone is reported and gives a
// value-initialized state.
std::unique_ptr<CudaCandidateState> Encoded(const ReplaySimulationSession& session, u64 cursor)
{
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
    auto state = std::make_unique<CudaCandidateState>();
    EXPECT_NE(clone, nullptr);
    if (clone) {
        EXPECT_EQ(EncodeCudaCandidateState(*clone, 0, cursor, 0, clone->randomState, state.get()),
                  CudaStateConversionResult::Success);
    }
    return state;
}

void ExpectSameState(const ReplaySimulationSession& actual, const ReplaySimulationSession& expected,
                     const std::string& what)
{
    // Both sides are encoded with cursor 0, so the place in the timeline cannot make them differ.
    const std::unique_ptr<CudaCandidateState> a = Encoded(actual, 0);
    const std::unique_ptr<CudaCandidateState> b = Encoded(expected, 0);
    for (CudaCandidateState* state : {a.get(), b.get()}) {
        // Slots from count up to capacity hold no live entry but may still hold old bytes, which
        // would be taken for a difference. With a count of 2, entries 0 and 1 are kept and the
        // rest cleared; the counts themselves are still compared. The overflow list below gets the
        // same treatment.
        for (u32 i = state->body.collisionReplacements.count; i < state->body.collisionReplacements.capacity; ++i) {
            state->body.collisionReplacements.values[i] = {};
        }
        for (u32 i = state->collisionReplacementOverflow.count; i < state->collisionReplacementOverflow.capacity; ++i) {
            state->collisionReplacementOverflow.values[i] = {};
        }
    }
    const std::optional<std::string> field = gpu_kernels_test::FirstDifferingField(*a, *b);
    // The text after the expectation is evaluated only when it fails, which is just when field has
    // a value to read.
    EXPECT_FALSE(field.has_value()) << what << ": the sessions differ first in " << *field;
}

// Compares the representation and not the value: 0.0 and -0.0 are different here though == calls
// them equal, and a NaN matches a NaN of the same bits though == never does.
bool SameBits(const GmVec3& a, const GmVec3& b)
{
    return std::bit_cast<u32>(a.x) == std::bit_cast<u32>(b.x) && std::bit_cast<u32>(a.y) == std::bit_cast<u32>(b.y) &&
           std::bit_cast<u32>(a.z) == std::bit_cast<u32>(b.z);
}

// The device's observations carry no finish estimate; all else is the
// reference's, bit for bit.
void ExpectSameObservations(const ReplaySimulationTimelineResult& actual, const ReplaySimulationTimelineResult& expected,
                            const std::string& what)
{
    // A failure here returns from this helper, which keeps the loop from indexing past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(actual.observations.size(), expected.observations.size()) << what;
    for (std::size_t o = 0; o < actual.observations.size(); ++o) {
        const ReplayTrajectoryObservation& a = actual.observations[o];
        const ReplayTrajectoryObservation& e = expected.observations[o];
        const std::string where = what + ", observation " + std::to_string(o);
        EXPECT_TRUE(SameBits(a.simulatedPosition, e.simulatedPosition)) << where;
        EXPECT_TRUE(SameBits(a.writePosition, e.writePosition)) << where;
        // Presence has to agree first, as the lines below read both comparisons when the expected
        // one exists.
        ASSERT_EQ(a.comparison.has_value(), e.comparison.has_value()) << where;
        if (e.comparison) {
            EXPECT_TRUE(SameBits(a.comparison->delta, e.comparison->delta)) << where;
            EXPECT_EQ(std::bit_cast<u32>(a.comparison->distance), std::bit_cast<u32>(e.comparison->distance)) << where;
        }
        EXPECT_EQ(a.finishTickMs, e.finishTickMs) << where;
        EXPECT_FALSE(a.finishTime.has_value()) << where;
    }
}

// A whole timeline on the device from a started session: the result and
// the session's state after it are the reference session's after its own
// run of the timeline.
TEST(ReplaySimulationCudaRuns, AWholeTimelineOnTheDeviceLeavesTheSessionAsTheReferencesRun)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const struct {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
        bool stunts;
    } timelines[] = {
        {"the straight run", gametest::SmallCircuit(), gametest::StraightDrive(), false},
        {"the respawning run", gametest::TurningCircuit(), gametest::RespawningDrive(), false},
        {"the stunts run", gametest::TurningCircuit(), gametest::StraightDrive(), true},
        {"the standard car's circuit", gametest::CarCircuit(ReplayVehicleHandlingModel::Standard),
         gametest::CarDrive(ReplayVehicleHandlingModel::Standard), false},
        {"the lateral car's circuit", gametest::CarCircuit(ReplayVehicleHandlingModel::Lateral),
         gametest::CarDrive(ReplayVehicleHandlingModel::Lateral), false},
    };
    for (const auto& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        // The replay is prepared twice because both runs change their session. Each side needs one
        // of its own that begins from the same definition and ticks.
        SessionRun device = Prepared(timeline.map, timeline.drive, timeline.stunts);
        SessionRun reference = Prepared(timeline.map, timeline.drive, timeline.stunts);
        const HostSessionBlocks blocks = Blocks(timeline.map, device);
        ReplaySimulationSession& session = *device.prepared.session;
        // The device run continues a session that is already started. SimulateTimeline on the
        // reference side takes the definition itself and needs no such call.
        ASSERT_EQ(session.StartIncremental(device.prepared.definition, device.ticks.front(), device.prepared.validationSeed),
                  ReplaySimulationRunResult::Success);
        HostTimelineDevice host;
        ReplayCudaRunReport report;
        const ReplaySimulationTimelineResult actual =
            RunReplayTimelineOnCudaDevice(session, {host, blocks.Scene(), blocks.Configuration()}, device.ticks,
                                          device.prepared.validationSeed, 0, report);
        const ReplaySimulationTimelineResult expected = reference.prepared.session->SimulateTimeline(
            reference.prepared.definition, reference.ticks, reference.prepared.validationSeed);

        ASSERT_EQ(actual.result, ReplaySimulationRunResult::Success) << report.diagnostic;
        EXPECT_EQ(report.diagnostic, "CUDA timeline kernel completed with status success");
        ASSERT_TRUE(report.metrics.has_value());
        EXPECT_EQ(report.metrics->tickCount, device.ticks.size());
        EXPECT_EQ(actual.raceCompleted, expected.raceCompleted);
        EXPECT_EQ(actual.finishTimeMs, expected.finishTimeMs);
        // Asserted and not just expected, because the next lines read both finish times once the
        // expected one exists.
        ASSERT_EQ(actual.finishTime.has_value(), expected.finishTime.has_value());
        if (expected.finishTime) {
            EXPECT_EQ(actual.finishTime->estimatedNs, expected.finishTime->estimatedNs);
        }
        EXPECT_EQ(actual.stuntsScore, expected.stuntsScore);
        EXPECT_EQ(actual.executedRespawnCount, expected.executedRespawnCount);
        ExpectSameObservations(actual, expected, timeline.name);
        // The candidate counts its respawns into the session's, as an
        // incremental run does; the whole run of the reference counts them
        // in its result only.
        EXPECT_EQ(session.IncrementalRespawnCount(), expected.executedRespawnCount);
        // The count is changed in a copy of the captured state, and the copy is then put back.
        // After that the two sessions should have no difference left for the comparison to find.
        ReplaySimulationInstanceClone counted = *reference.prepared.session->CaptureRuntimeClone();
        counted.incrementalRespawnCount = expected.executedRespawnCount;
        // The session must accept the clone here before RestoreRuntimeClone puts the same clone in
        // place.
        ASSERT_TRUE(reference.prepared.session->PrepareRuntimeCloneRestore(counted));
        reference.prepared.session->RestoreRuntimeClone(counted);
        ExpectSameState(session, *reference.prepared.session, timeline.name);
    }
}

// Advances on the device continue from the state an earlier advance on the
// device left, as the reference session's advances continue.
TEST(ReplaySimulationCudaRuns, AdvancesOnTheDeviceContinueAsTheReferencesAdvances)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const gametest::SyntheticMap map = gametest::TurningCircuit();
    SessionRun device = Prepared(map, gametest::RespawningDrive());
    SessionRun reference = Prepared(map, gametest::RespawningDrive());
    const HostSessionBlocks blocks = Blocks(map, device);
    ReplaySimulationSession& session = *device.prepared.session;
    const u32 seed = device.prepared.validationSeed;
    ASSERT_EQ(session.StartIncremental(device.prepared.definition, device.ticks.front(), seed),
              ReplaySimulationRunResult::Success);
    // Both sides advance step by step here, so the reference session has to be started as well.
    ASSERT_EQ(reference.prepared.session->StartIncremental(reference.prepared.definition, reference.ticks.front(), seed),
              ReplaySimulationRunResult::Success);
    HostTimelineDevice host;
    // Pairs of first tick and count that join without a gap: tick 0, ticks 1 to 400, none at 401,
    // ticks 401 to 899, then 900 to the end. The empty range has to succeed and leave both
    // sessions alike. The last count is an unsigned difference, so the plan must have at least 900
    // ticks.
    const std::size_t ranges[][2] = {{0, 1}, {1, 400}, {401, 0}, {401, 499}, {900, device.ticks.size() - 900}};
    for (const auto& [begin, count] : ranges) {
        const std::string what = "ticks " + std::to_string(begin) + " and " + std::to_string(count) + " on";
        ReplayCudaRunReport report;
        // The device is given just the range's ticks, with the range's beginning as a separate
        // argument; AdvanceIncremental takes the whole list and finds the range in it.
        const ReplaySimulationTimelineResult actual =
            RunReplayTimelineOnCudaDevice(session, {host, blocks.Scene(), blocks.Configuration()},
                                          std::span(device.ticks).subspan(begin, count), seed, begin, report);
        const ReplaySimulationTimelineResult expected =
            reference.prepared.session->AdvanceIncremental(reference.ticks, begin, count);
        ASSERT_EQ(actual.result, ReplaySimulationRunResult::Success) << what << ": " << report.diagnostic;
        EXPECT_EQ(session.IncrementalRespawnCount(), reference.prepared.session->IncrementalRespawnCount()) << what;
        EXPECT_EQ(actual.finishTimeMs, expected.finishTimeMs) << what;
        // Compared after every range and not only at the end, so a failure names the first range
        // after which the sessions part.
        ExpectSameState(session, *reference.prepared.session, what);
    }
    // The count adds up over the ranges and does not start again with each advance. It also shows
    // that the drive really respawned, as the equality above would hold for two counts of 0.
    EXPECT_EQ(session.IncrementalRespawnCount(), 2u);
}

}  // namespace replay_simulation_cuda_runs_test

namespace replay_simulation_cuda_runs_test {

// A started straight run whose session state a failing device run must not
// change.
struct StartedRun {
    SessionRun run = Prepared(gametest::SmallCircuit(), gametest::StraightDrive());
    // Has to be declared after run, since members are initialized in the order of their
    // declaration and this one reads run.
    HostSessionBlocks blocks = Blocks(gametest::SmallCircuit(), run);

    StartedRun()
    {
        ReplaySimulationSession& session = *run.prepared.session;
        EXPECT_EQ(session.StartIncremental(run.prepared.definition, run.ticks.front(), run.prepared.validationSeed),
                  ReplaySimulationRunResult::Success);
        // Thirty ticks in, the session no longer has its starting state, so a failed run that put
        // it back to the start would change the hash. The ticks of the cases below go on from
        // here.
        EXPECT_EQ(session.AdvanceIncremental(run.ticks, 0, 30).result, ReplaySimulationRunResult::Success);
    }
    u64 Hash() const { return ReplaySimulationInstanceSemanticHash(*run.prepared.session->CaptureRuntimeClone()); }
};

// The kernel fails the candidate at the fourth of five ticks.
void FailAtTheFourthTick(ScriptedTimelineDevice& device)
{
    device.timeline = [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        // Writes the outcome without running a tick: the status, the failing tick 3 counted from
        // 0, the detail 9 and 3 executed ticks. These are the numbers the expected message
        // repeats.
        p.results[0] = {static_cast<u32>(CudaTimelineStatus::UnsupportedPhysicsTransition), 3, 9, 3, 0, 0};
    };
}

// Each case gets a started run and a device of its own, so no case depends on the one before. The
// result code, the whole message, the presence of metrics and the session's hash are checked in
// each.
TEST(ReplaySimulationCudaRuns, ARunThatCannotStartOrFailsSaysWhyAndLeavesTheSessionAsItWas)
{
    dodo::simulation::DeterministicExecutionScope scope;
    // After the kernel's numbers the message tells what the failing tick asked for. The failing
    // tick 3 is an index into the five ticks handed over, so its flags and its two respawns are
    // those set on ticks[3] below, which is tick 33 of the run.
    const std::string failedAtTheFourthTick =
        "CUDA timeline kernel completed with status unsupported_physics_transition"
        " candidate_status=unsupported_physics_transition failure_tick=3 executed_ticks=3 failure_detail=9"
        " action_flags=" +
        std::to_string(CudaControlActionEstablishRaceSpawn | CudaControlActionResetAtRaceStart) + " respawns=2";
    const struct {
        const char* name;
        bool blocks;
        std::function<void(ScriptedTimelineDevice&)> device;
        ReplaySimulationRunResult result;
        std::string diagnostic;
        // Metrics are expected once the prerequisites are met, even when the device then fails its
        // first allocation; a run refused before that has none.
        bool metrics;
    } cases[] = {
        {"no map or car on the device", false, [](ScriptedTimelineDevice&) {},
         ReplaySimulationRunResult::CudaInitializationFailed, "CUDA timeline prerequisites are not ready", false},
        {"a device that fails", true, [](ScriptedTimelineDevice& d) { d.failAllocation = 1; },
         ReplaySimulationRunResult::CudaExecutionFailed, "CUDA timeline device allocation failed", true},
        {"a candidate that fails", true, FailAtTheFourthTick, ReplaySimulationRunResult::CudaExecutionFailed,
         failedAtTheFourthTick, true},
        {"a candidate that fails before its ticks", true,
         [](ScriptedTimelineDevice& d) {
             d.timeline = [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
                 // A failure before the first tick has no tick to point to. The index 0xFFFFFFFF
                 // lies outside the ticks, so the message prints it as 4294967295 and ends without
                 // action flags or respawns.
                 p.results[0] = {static_cast<u32>(CudaTimelineStatus::SchemaMismatch), 0xFFFFFFFFu, 0, 0, 0, 0};
             };
         },
         ReplaySimulationRunResult::CudaExecutionFailed,
         "CUDA timeline kernel completed with status schema_mismatch candidate_status=schema_mismatch"
         " failure_tick=4294967295 executed_ticks=0 failure_detail=0",
         true},
        {"a final state the session refuses", true,
         [](ScriptedTimelineDevice& d) {
             d.timeline = [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
                 // The kernel claims success after five ticks, so the trouble lies in the state
                 // alone. Its wheel count of 3 has to be refused before any of the state reaches
                 // the session.
                 p.results[0] = {static_cast<u32>(CudaTimelineStatus::Success), 0xFFFFFFFFu, 0, 5, 0, 0};
                 p.states[0].vehicle.wheels.count = 3;
             };
         },
         ReplaySimulationRunResult::CudaExecutionFailed, "CUDA final state restoration validation failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartedRun started;
        // Ticks 30 to 34, which continue the thirty that StartedRun has already run; the call
        // below gives 30 as their beginning.
        std::vector<ReplayControlTick> ticks(started.run.ticks.begin() + 30, started.run.ticks.begin() + 35);
        // Cleared first, so that the flags in the expected message are exactly the two set here,
        // whatever the replay's own tick asked for.
        ticks[3].actions = {};
        ticks[3].actions.establishRaceSpawn = true;
        ticks[3].actions.resetAtRaceStart = true;
        ticks[3].actions.respawnAtCheckpointCount = 2;
        const u64 before = started.Hash();
        ScriptedTimelineDevice device;
        c.device(device);
        ReplayCudaRunReport report;
        // Without blocks both pointers are null, which is the case refused as not ready.
        const ReplayCudaRunDevice run{device, c.blocks ? started.blocks.Scene() : nullptr,
                                      c.blocks ? started.blocks.Configuration() : nullptr};
        const ReplaySimulationTimelineResult result = RunReplayTimelineOnCudaDevice(
            *started.run.prepared.session, run, ticks, started.run.prepared.validationSeed, 30, report);
        EXPECT_EQ(result.result, c.result);
        EXPECT_EQ(report.diagnostic, c.diagnostic);
        EXPECT_EQ(report.metrics.has_value(), c.metrics);
        EXPECT_EQ(started.Hash(), before);
    }

    // Here the blocks are present and the session is the part that is not ready, as it was never
    // started. The refusal must be the same one, and it must come before the device is asked for
    // any memory.
    ReplaySimulationSession idle(vantorel::SimulationBackend::Reference);
    ScriptedTimelineDevice device;
    ReplayCudaRunReport report;
    const StartedRun started;
    EXPECT_EQ(RunReplayTimelineOnCudaDevice(idle, {device, started.blocks.Scene(), started.blocks.Configuration()},
                                            started.run.ticks, 0, 0, report)
                  .result,
              ReplaySimulationRunResult::CudaInitializationFailed);
    EXPECT_EQ(report.diagnostic, "CUDA timeline prerequisites are not ready");
    EXPECT_EQ(device.allocations, 0);
}

}  // namespace replay_simulation_cuda_runs_test

namespace replay_simulation_cuda_runs_test {

// The stunts run that drops off the first turn, its jump scored, past its
// time limit.
struct StuntsRun {
    // The last argument turns stunts on for every tick, with the limit of 4000 ms that Prepared
    // sets.
    SessionRun run = Prepared(gametest::TurningCircuit(), gametest::StraightDrive(), true);

    StuntsRun()
    {
        ReplaySimulationSession& session = *run.prepared.session;
        // Run to its end on the reference path, so the device is later given only the penalty to
        // compute.
        const ReplaySimulationTimelineResult result =
            session.SimulateTimeline(run.prepared.definition, run.ticks, run.prepared.validationSeed);
        EXPECT_EQ(result.result, ReplaySimulationRunResult::Success);
        // A missing score and a score of 0 both fail here: without points to take from, a penalty
        // that did nothing would look right.
        EXPECT_GT(result.stuntsScore.value_or(0), 0u);
    }
    ReplaySimulationSession& Session() { return *run.prepared.session; }
    u64 Hash() const { return ReplaySimulationInstanceSemanticHash(*run.prepared.session->CaptureRuntimeClone()); }
};

TEST(ReplaySimulationCudaRuns, TheStuntPenaltyOnTheDeviceIsTheRacesOwn)
{
    dodo::simulation::DeterministicExecutionScope scope;
    // Two runs of the same drive, one to take the penalty on the device and one on the reference
    // path, so that neither penalty is applied on top of the other.
    StuntsRun device;
    StuntsRun reference;
    HostTimelineDevice host;
    ReplayCudaRunReport report;
    const std::optional<u32> score = ApplyReplayStuntTimePenaltyOnCudaDevice(device.Session(), host, 2750, report);
    const std::optional<u32> expected = reference.Session().ApplyReplayStuntTimePenalty(2750);
    ASSERT_TRUE(score.has_value()) << report.diagnostic;
    // Both are optionals, so a reference that refused the penalty would fail here instead of being
    // compared as a number.
    EXPECT_EQ(score, expected);
    // An equal score is not enough; the state written back to the session has to match the
    // reference's too.
    EXPECT_EQ(device.Hash(), reference.Hash());
    // The launch record has a single entry, so the penalty took one launch and no timeline was run
    // for it.
    EXPECT_EQ(host.launched, "S");

    // A run without stunts has no score to take from.
    SessionRun plain = Prepared(gametest::SmallCircuit(), gametest::StraightDrive());
    // Started, so that the refusal below comes from the absent stunts and not from an idle
    // session.
    ASSERT_EQ(plain.prepared.session->StartIncremental(plain.prepared.definition, plain.ticks.front(), 0),
              ReplaySimulationRunResult::Success);
    HostTimelineDevice untouched;
    EXPECT_FALSE(ApplyReplayStuntTimePenaltyOnCudaDevice(*plain.prepared.session, untouched, 2750, report).has_value());
    // The refusal has to come before any device memory is taken.
    EXPECT_EQ(untouched.allocations, 0);
}

// Fails the penalty at three points: while memory is set up, in a command, and when the finished
// state is put back. In each the caller gets no score, the reason in the report, and the race
// unchanged.
TEST(ReplaySimulationCudaRuns, AStuntPenaltyThatFailsSaysWhyAndLeavesTheRaceAsItWas)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const struct {
        const char* name;
        std::function<void(ScriptedTimelineDevice&)> device;
        std::string diagnostic;
    } cases[] = {
        {"a device that fails", [](ScriptedTimelineDevice& d) { d.failAllocation = 1; },
         "CUDA stunt setup failed: cudaErrorMemoryAllocation (out of memory)"},
        {"a command that fails",
         [](ScriptedTimelineDevice& d) {
             d.stuntCommands = [](cuda_timeline_detail::ExecuteStuntCommandsParameters& p) {
                 // Only this field is written. A value of 0 must be taken as a command that
                 // failed, not as the absence of a failure.
                 p.result->failureCommand = 0;
             };
         },
         "CUDA stunt certification command failed"},
        {"a state the race refuses",
         [](ScriptedTimelineDevice& d) {
             d.stuntCommands = [](cuda_timeline_detail::ExecuteStuntCommandsParameters& p) {
                 // One more than the slots can hold, so the count cannot be true of its array. No
                 // command reports a failure, and the state has to be refused when it is restored.
                 p.raceState->checkpointSlotsPassed.count = CudaCheckpointSlotCapacity + 1;
             };
         },
         "CUDA stunt penalty restoration failed"},
    };
    // One run serves all the cases, which works because each must leave it unchanged; the hash is
    // taken anew before every case.
    StuntsRun run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const u64 before = run.Hash();
        ScriptedTimelineDevice device;
        c.device(device);
        ReplayCudaRunReport report;
        EXPECT_FALSE(ApplyReplayStuntTimePenaltyOnCudaDevice(run.Session(), device, 2750, report).has_value());
        EXPECT_EQ(report.diagnostic, c.diagnostic);
        EXPECT_EQ(run.Hash(), before);
    }
}

}  // namespace replay_simulation_cuda_runs_test
