/*
 * Runs candidates through the timeline batch executor and compares them with the reference
 * session. A timeline is a map, a drive and a list of ticks. From it come a reference run made in
 * one go, a candidate input captured right after the start, and the session blocks the device
 * reads. The executor's output is then matched field by field and bit by bit. Candidate and
 * reference must be given the same ticks and the same candidate id, as both enter the records
 * compared. Other tests cover the choice of a winner, cancellation and refused layouts.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/cuda/CudaTimelineExecutor.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/CandidateStateFields.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

// Whole timelines run by the timeline executor over a device whose kernels
// are the kernels' own bodies on the CPU, set against the reference
// session's own runs of the same timelines: final states, observations,
// finish times and the winner, bit for bit.
namespace cuda_timeline_executor_host_test {

using namespace vantorel::simulation;
using cudatest::HostSessionBlocks;
using cudatest::HostTimelineDevice;

// Created on first use and then shared by the tests of this program, so the synthetic game is
// built once.
const gametest::SyntheticInstalledGame& Game()
{
    static const auto game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

// Gives a newly prepared session on each call. The reference run, the candidate's start and the
// session blocks thus come from separate sessions, and running one can't disturb another.
gametest::PreparedReplayRun Prepared(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive)
{
    std::string failure;
    std::optional<gametest::PreparedReplayRun> run =
        gametest::PrepareReplayRun(Game(), gametest::SyntheticReplayBytes(map, drive), &failure);
    EXPECT_TRUE(run.has_value()) << failure;
    return std::move(*run);
}

// One timeline of a replay's map: the drive and the ticks it runs.
struct Timeline {
    const char* name;
    gametest::SyntheticMap map;
    gametest::SyntheticDrive drive;
    std::vector<ReplayControlTick> ticks;
};

// The replay's plan, observed every 50th tick besides its own, every other
// one of those against a target near the car's line.
std::vector<ReplayControlTick> Observed(std::vector<ReplayControlTick> ticks)
{
    // Ticks 0, 50, 100 and so on are observed, and those at multiples of 100 get a target too. The
    // target moves along z with the tick: about 40 at tick 0, 70 at tick 100 and 100 at tick 200.
    // Ticks the plan already observes stay so.
    for (std::size_t t = 0; t < ticks.size(); t += 50) {
        ticks[t].observe = true;
        if (t % 100 == 0) {
            ticks[t].comparisonTarget = GmVec3{112.0f, 17.0f, 40.0f + 0.3f * static_cast<float>(t)};
        }
    }
    return ticks;
}

Timeline ReplayTimeline(const char* name, const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive)
{
    return {name, map, drive, Observed(Prepared(map, drive).plan.ticks)};
}

struct ReferenceRun {
    ReplaySimulationTimelineResult result;
    // The session's state after the last tick, encoded as a candidate record so that it can be
    // compared with the executor's final state directly.
    std::unique_ptr<CudaCandidateState> finalState;
};

// The reference session's run of the whole timeline, and its record after it.
ReferenceRun RunOnTheReference(const Timeline& timeline, u32 candidateId)
{
    gametest::PreparedReplayRun run = Prepared(timeline.map, timeline.drive);
    ReferenceRun reference;
    // The session runs the timeline in a single call, start included, whereas the candidate begins
    // from a state captured after StartIncremental. Agreement therefore covers the way the run is
    // started as well as the ticks.
    reference.result = run.session->SimulateTimeline(run.definition, timeline.ticks, run.validationSeed);
    EXPECT_EQ(reference.result.result, ReplaySimulationRunResult::Success) << timeline.name;
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = run.session->CaptureRuntimeClone();
    reference.finalState = std::make_unique<CudaCandidateState>();
    // The tick count passed is the whole timeline's, as the record describes the moment after its
    // last tick. CandidateInput passes 0 for the same argument, having run none.
    EXPECT_EQ(EncodeCudaCandidateState(*clone, run.validationSeed, timeline.ticks.size(), candidateId,
                                       clone->randomState, reference.finalState.get()),
              CudaStateConversionResult::Success);
    // The session counts a whole run's respawns in the run's result only;
    // a candidate counts them as an incremental run does.
    reference.finalState->incrementalRespawnCount = reference.result.executedRespawnCount;
    return reference;
}

// The candidate as the session's GPU path starts it: the state right after
// the run's start, the ticks flattened.
std::unique_ptr<CudaCandidateTimelineInput> CandidateInput(const Timeline& timeline, u32 candidateId)
{
    gametest::PreparedReplayRun run = Prepared(timeline.map, timeline.drive);
    // Starts the run and advances no tick. The first tick is used here for the start and is still
    // in the flattened list below, so the executor runs all of them.
    EXPECT_EQ(run.session->StartIncremental(run.definition, timeline.ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    auto input = std::make_unique<CudaCandidateTimelineInput>();
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = run.session->CaptureRuntimeClone();
    EXPECT_EQ(EncodeCudaCandidateState(*clone, run.validationSeed, 0, candidateId, clone->randomState,
                                       &input->initialState),
              CudaStateConversionResult::Success);
    for (const ReplayControlTick& tick : timeline.ticks) {
        input->ticks.push_back(FlattenCudaControlTick(tick));
    }
    return input;
}

HostSessionBlocks Blocks(const Timeline& timeline)
{
    std::string failure;
    gametest::PreparedReplayRun run = Prepared(timeline.map, timeline.drive);
    std::optional<HostSessionBlocks> blocks = cudatest::MakeHostSessionBlocks(Game(), timeline.map, run.definition, &failure);
    EXPECT_TRUE(blocks.has_value()) << failure;
    // If the blocks could not be built, the failure is already recorded and empty blocks are
    // returned, so the caller goes on without reading an empty optional.
    return blocks.value_or(HostSessionBlocks{});
}

// The replacement queue's slots past its count are no state.
void ClearUnusedReplacementSlots(CudaCandidateState& state)
{
    // With a count of 2, slots from index 2 up to the capacity are reset, and a full queue is left
    // as it is. Old values there may differ between the two sides without any meaning, and would
    // otherwise be reported as a differing field.
    auto clear = [](auto& queue) {
        for (u32 i = queue.count; i < queue.capacity; ++i) {
            queue.values[i] = {};
        }
    };
    clear(state.body.collisionReplacements);
    clear(state.collisionReplacementOverflow);
}

bool SameBits(float a, float b)
{
    // Stricter than ==, which takes 0.0 and -0.0 as equal, and also able to match two NaNs of the
    // same pattern, which == never does.
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}

bool SameBits(const GmVec3& a, const GmVec3& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

void ExpectTheReferencesObservation(const CudaTimelineObservation& actual, const ReplayTrajectoryObservation& expected,
                                    const std::string& where)
{
    EXPECT_TRUE(SameBits(actual.simulatedPosition, expected.simulatedPosition)) << where;
    EXPECT_TRUE(SameBits(actual.writePosition, expected.writePosition)) << where;
    // Both sides must agree on whether there is a comparison before its values are read. A
    // mismatch leaves this helper, not the calling test, so the remaining observations are still
    // checked.
    ASSERT_EQ(actual.hasComparison != 0, expected.comparison.has_value()) << where;
    if (expected.comparison) {
        EXPECT_TRUE(SameBits(actual.comparisonTarget, expected.comparison->targetPosition)) << where;
        EXPECT_TRUE(SameBits(actual.comparisonDelta, expected.comparison->delta)) << where;
        EXPECT_TRUE(SameBits(actual.comparisonDistance, expected.comparison->distance)) << where;
    }
    ASSERT_EQ(actual.hasFinishTick != 0, expected.finishTickMs.has_value()) << where;
    if (expected.finishTickMs) {
        EXPECT_EQ(actual.finishTickMs, *expected.finishTickMs) << where;
    }
}

void ExpectTheReferencesRun(const CudaCandidateTimelineOutput& output, const ReferenceRun& reference,
                            const Timeline& timeline)
{
    const std::string what = timeline.name;
    // A candidate that stopped early has no final state worth comparing, so the helper ends here
    // and prints the tick and detail of the stop.
    ASSERT_EQ(output.status, CudaTimelineStatus::Success)
        << what << ": tick " << output.failureTick << ", detail " << output.failureDetail;
    EXPECT_EQ(output.executedTickCount, timeline.ticks.size()) << what;
    EXPECT_EQ(output.executedRespawnCount, reference.result.executedRespawnCount) << what;
    // Work on copies, because clearing the unused slots changes the record and the output and
    // reference are const.
    CudaCandidateState actual = output.finalState;
    CudaCandidateState expected = *reference.finalState;
    ClearUnusedReplacementSlots(actual);
    ClearUnusedReplacementSlots(expected);
    const std::optional<std::string> field = gpu_kernels_test::FirstDifferingField(actual, expected);
    // The message is evaluated only when the expectation fails, which is when a field was found.
    // That is why it may read the optional without a check.
    EXPECT_FALSE(field.has_value()) << what << ": the final state differs first in " << *field << " (all differing: "
                                    << gpu_kernels_test::DifferingFields(actual, expected) << ")";
    // The finish time is checked against the run's result as well as through the record above, so
    // an error in encoding the reference can't hide a wrong time.
    EXPECT_EQ(actual.finishTime.present != 0, reference.result.finishTime.has_value()) << what;
    if (reference.result.finishTime) {
        EXPECT_EQ(actual.finishTime.value.lowerBoundNs, reference.result.finishTime->lowerBoundNs) << what;
        EXPECT_EQ(actual.finishTime.value.estimatedNs, reference.result.finishTime->estimatedNs) << what;
    }
    // The loop below indexes both lists with one counter, so unequal lengths have to end the check
    // first.
    ASSERT_EQ(output.observations.size(), reference.result.observations.size()) << what;
    for (std::size_t o = 0; o < output.observations.size(); ++o) {
        ExpectTheReferencesObservation(output.observations[o], reference.result.observations[o],
                                       what + ", observation " + std::to_string(o));
    }
}

// Each replay's whole timeline from the race's very first tick, as one
// candidate: its start, its respawns, its stunts and its finish, refined.
TEST(CudaTimelineExecutorOnHostDevice, EachReplaysWholeTimelineIsTheReferencesRun)
{
    dodo::simulation::DeterministicExecutionScope scope;
    std::vector<Timeline> timelines = {
        ReplayTimeline("the straight run", gametest::SmallCircuit(), gametest::StraightDrive()),
        ReplayTimeline("the turning run", gametest::TurningCircuit(), gametest::TurningDrive()),
        ReplayTimeline("the respawning run", gametest::TurningCircuit(), gametest::RespawningDrive()),
        ReplayTimeline("the stunts run", gametest::TurningCircuit(), gametest::StraightDrive()),
    };
    // Changes the last timeline in the list, so the stunts run must stay at the end. This has to
    // come before the loop, where the reference and the candidate both read these ticks.
    for (ReplayControlTick& tick : timelines.back().ticks) {
        tick.actions.enableStuntsSimulation = true;
        tick.actions.stuntsTimeLimitMs = 4000;
    }
    for (const Timeline& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        const ReferenceRun reference = RunOnTheReference(timeline, 0);
        const std::unique_ptr<CudaCandidateTimelineInput> input = CandidateInput(timeline, 0);
        const HostSessionBlocks blocks = Blocks(timeline);
        // A new device per timeline, so its launch record holds this batch alone.
        HostTimelineDevice device;
        const CudaTimelineBatchResult batch = ExecuteCudaTimelineBatchOn(device, blocks.Scene(), blocks.Configuration(),
                                                                         std::span(input.get(), 1), false);
        ASSERT_EQ(batch.status, CudaTimelineStatus::Success) << batch.diagnostic;
        ASSERT_EQ(batch.candidates.size(), 1u);
        ExpectTheReferencesRun(batch.candidates[0], reference, timeline);
        // The timeline kernel is launched for every run, and the refining one follows when there
        // is a finish time to refine. A run that never finishes must stop at "T".
        EXPECT_EQ(device.launched, reference.result.finishTime ? "TR" : "T");
        // A lone candidate is the winner whether or not it finished.
        EXPECT_EQ(batch.winnerCandidateIndex, std::optional<std::size_t>{0});
    }
}

// Plans of the straight run with their controls drawn afresh after the
// start, as a driver's inputs are.
std::vector<ReplayControlTick> DrawnPlan(const std::vector<ReplayControlTick>& replay, gpu_kernels_test::Draw& draw)
{
    // Keeps the plan's first 270 ticks untouched. After that each tick has a 5% chance of a new
    // draw, so controls are held for about 20 ticks on average. A draw gives full throttle nine
    // times in ten and straight steering half the time, otherwise a small angle within 0.02 either
    // way.
    std::vector<ReplayControlTick> ticks = replay;
    ReplayVehicleControlState held{1.0f, 0.0f, 0.0f};
    for (std::size_t t = 270; t < ticks.size(); ++t) {
        if (draw.Chance(0.05)) {
            held.lowSpeedGateA = draw.Chance(0.9) ? 1.0f : 0.0f;
            held.steering = draw.Chance(0.5) ? 0.0f : draw.Uniform(-0.02f, 0.02f);
        }
        // Written on every tick, not just after a draw, so that the replay's own controls don't
        // come back between draws.
        ticks[t].controls = held;
    }
    return ticks;
}

// The plan held on for `count` more ticks past its end, so that slower runs
// finish too.
std::vector<ReplayControlTick> Extended(std::vector<ReplayControlTick> ticks, std::size_t count)
{
    // Needs a plan with at least one tick. Its last tick is the pattern for the added ones, which
    // keep its controls.
    ReplayControlTick last = ticks.back();
    // What belongs to the plan's end alone is removed from the pattern: the observation, its
    // target and the order to finish the race. Left in, they would be repeated on each added tick.
    last.observe = false;
    last.comparisonTarget.reset();
    last.actions.finishRace = false;
    for (std::size_t i = 0; i < count; ++i) {
        // The time moves on before the tick is added, so the first new tick lies one period after
        // the old end and no time occurs twice.
        last.timeMs += last.periodMs;
        ticks.push_back(last);
    }
    return ticks;
}

// One batch of several plans on the small circuit: each candidate is its
// plan's reference run, and the batch picks the winner the reference runs
// give.
TEST(CudaTimelineExecutorOnHostDevice, ABatchOfPlansIsEachPlansReferenceRunWithTheReferencesWinner)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Timeline replay = ReplayTimeline("the replay's plan", gametest::SmallCircuit(), gametest::StraightDrive());
    // Observed again because the added ticks are plain. For the earlier ticks this changes
    // nothing, as the same index gives the same target.
    replay.ticks = Observed(Extended(replay.ticks, 300));
    // The replay's own plan, the fastest, is not the first.
    std::vector<Timeline> timelines;
    // The fixed seed makes the plans the same on each run of the test. Both drawn plans take from
    // this one generator, the second going on where the first stopped, so they differ from each
    // other.
    gpu_kernels_test::Draw draw{std::mt19937(5)};
    for (const char* name : {"a drawn plan", "another drawn plan"}) {
        timelines.push_back({name, replay.map, replay.drive, Observed(DrawnPlan(replay.ticks, draw))});
    }
    Timeline released = replay;
    released.name = "released at 3 s for 0.4 s";
    // Ticks 560 to 599 are 40 ticks, the 0.4 s of the name at 10 ms a tick. Empty controls let go
    // of throttle and steering alike.
    for (std::size_t t = 560; t < 600; ++t) {
        released.ticks[t].controls = {};
    }
    timelines.push_back(released);
    timelines.push_back(replay);
    Timeline respawned = replay;
    respawned.name = "respawned twice";
    respawned.ticks[400].actions.respawnAtCheckpointCount = 1;
    respawned.ticks[700].actions.respawnAtCheckpointCount = 2;
    timelines.push_back(respawned);

    std::vector<CudaCandidateTimelineInput> inputs;
    std::vector<ReferenceRun> references;
    std::vector<CudaCandidateTimelineOutput> referenceOutputs(timelines.size());
    for (std::size_t c = 0; c < timelines.size(); ++c) {
        // Ids start at 100 so that they never equal the index. A batch that mixed up the two would
        // report a wrong winner id.
        const u32 id = static_cast<u32>(100 + c);
        inputs.push_back(*CandidateInput(timelines[c], id));
        references.push_back(RunOnTheReference(timelines[c], id));
        // Dresses the reference run up as an executor output, with its status, respawns, final
        // state and comparison distances. The selection can then run on reference data alone,
        // without anything the device computed.
        CudaCandidateTimelineOutput& output = referenceOutputs[c];
        output.status = CudaTimelineStatus::Success;
        output.executedRespawnCount = references[c].result.executedRespawnCount;
        output.finalState = *references[c].finalState;
        for (const ReplayTrajectoryObservation& o : references[c].result.observations) {
            CudaTimelineObservation observation;
            observation.hasComparison = o.comparison ? 1 : 0;
            observation.comparisonDistance = o.comparison ? o.comparison->distance : 0.0f;
            output.observations.push_back(observation);
        }
    }
    // One set of blocks serves the whole batch, since all the plans use the same map and drive and
    // differ just in their ticks.
    const HostSessionBlocks blocks = Blocks(replay);
    HostTimelineDevice device;
    const CudaTimelineBatchResult batch =
        ExecuteCudaTimelineBatchOn(device, blocks.Scene(), blocks.Configuration(), inputs, false);
    ASSERT_EQ(batch.status, CudaTimelineStatus::Success) << batch.diagnostic;
    ASSERT_EQ(batch.candidates.size(), timelines.size());
    u32 finished = 0;
    for (std::size_t c = 0; c < timelines.size(); ++c) {
        ExpectTheReferencesRun(batch.candidates[c], references[c], timelines[c]);
        finished += references[c].result.raceCompleted ? 1 : 0;
    }
    // With a single finished run the choice would be trivial, so at least two are required.
    EXPECT_GT(finished, 1u) << "the winner is chosen among finished runs";
    const std::optional<std::size_t> winner = SelectCudaTimelineWinner(referenceOutputs);
    ASSERT_TRUE(winner.has_value());
    // The order of adding gives the index: the drawn plans are 0 and 1, the released one 2, the
    // replay's own 3 and the respawned one 4. Its id is therefore 103. Adding a plan before the
    // replay's moves this number.
    EXPECT_EQ(*winner, 3u);
    EXPECT_EQ(batch.winnerCandidateIndex, winner);
    EXPECT_EQ(batch.winnerCandidateId, std::optional<u32>{static_cast<u32>(100 + *winner)});
    EXPECT_EQ(batch.metrics.candidateCount, timelines.size());
}

// A cancelled batch stops every candidate before its first tick.
TEST(CudaTimelineExecutorOnHostDevice, ACancelledBatchRunsNoTick)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const Timeline timeline = ReplayTimeline("the straight run", gametest::SmallCircuit(), gametest::StraightDrive());
    const std::unique_ptr<CudaCandidateTimelineInput> input = CandidateInput(timeline, 0);
    const HostSessionBlocks blocks = Blocks(timeline);
    HostTimelineDevice device;
    // The final argument asks for cancellation, and the input is otherwise the valid one that the
    // whole timeline test runs.
    const CudaTimelineBatchResult batch =
        ExecuteCudaTimelineBatchOn(device, blocks.Scene(), blocks.Configuration(), std::span(input.get(), 1), true);
    EXPECT_EQ(batch.status, CudaTimelineStatus::Cancelled);
    // A cancelled batch still returns an output for its candidate, which says where it stopped.
    ASSERT_EQ(batch.candidates.size(), 1u);
    EXPECT_EQ(batch.candidates[0].executedTickCount, 0u);
    // Tick 0 is the tick the candidate was stopped at. The refused batches of the next test report
    // 0xFFFFFFFF instead, as no tick is to blame there.
    EXPECT_EQ(batch.candidates[0].failureTick, 0u);
    // No winner is named, although the batch has a candidate.
    EXPECT_FALSE(batch.winnerCandidateIndex.has_value());
}

// A record of another schema, or session blocks of another layout, are
// refused before any tick.
TEST(CudaTimelineExecutorOnHostDevice, ARecordOrBlocksOfAnotherLayoutAreRefused)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const Timeline timeline = ReplayTimeline("the straight run", gametest::SmallCircuit(), gametest::StraightDrive());
    const HostSessionBlocks blocks = Blocks(timeline);
    for (const bool wrongRecord : {true, false}) {
        // The input is built anew and the blocks are copied for each round, so the damage done in
        // one round is not present in the other and each refusal has a single cause.
        std::unique_ptr<CudaCandidateTimelineInput> input = CandidateInput(timeline, 0);
        HostSessionBlocks session = blocks;
        if (wrongRecord) {
            input->initialState.schemaVersion = CudaCandidatePhysicsState::SchemaVersion + 1;
        } else {
            // Flipping all of the low eight bits changes the value whatever it was, so the blocks
            // are sure to differ from what the executor expects.
            session.configuration[0] ^= 0xFF;
        }
        HostTimelineDevice device;
        const CudaTimelineBatchResult batch = ExecuteCudaTimelineBatchOn(device, session.Scene(), session.Configuration(),
                                                                         std::span(input.get(), 1), false);
        // Both causes give the same status, so the printed flag is what tells which round failed:
        // 1 for the record, 0 for the blocks.
        EXPECT_EQ(batch.status, CudaTimelineStatus::SchemaMismatch) << wrongRecord;
        ASSERT_EQ(batch.candidates.size(), 1u);
        EXPECT_EQ(batch.candidates[0].executedTickCount, 0u);
        EXPECT_EQ(batch.candidates[0].failureTick, 0xFFFFFFFFu);
    }
}

}  // namespace cuda_timeline_executor_host_test
