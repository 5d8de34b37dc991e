/*
 * Runs synthetic replays from their bytes to their finish: the bytes are prepared against a
 * synthetic installed game into a session, a definition and a tick plan, and the session then
 * simulates the plan in one call or tick by tick. Tests judge a run by its state hash after each
 * tick, its race progress and its finish estimate. They compare these between repeated runs,
 * threads, the reference and optimized backends, and runs restored from a clone. An incremental
 * run is started with the plan's first tick and the validation seed before it is advanced. The
 * installed game is shared by the suite, while sessions belong to the single tests.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/optimized_cpu/OptimizedCpuDetectionDeclines.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/runtime/PreparedRunTicks.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/vehicle/DrivableCarTuning.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace replay_run_end_to_end_test {

using gametest::PreparedReplayRun;
using gametest::SyntheticInstalledGame;

// The synthetic replay of the small circuit, prepared as the library would
// and simulated on the reference backend.
class ReplayRunEndToEndTest : public ::testing::Test {
protected:
    // Built once for the suite. release() hands ownership to the raw static pointer, so
    // TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { game_ = SyntheticInstalledGame::Create().release(); }
    static void TearDownTestSuite()
    {
        delete game_;
        // Cleared so that no dangling pointer remains if the suite is set up again in the same
        // process.
        game_ = nullptr;
    }

    // Returns a value, so it cannot use the fatal ASSERT macros: a failed preparation is recorded
    // with its message and an empty run comes back. Callers therefore check the session for null
    // before they touch the rest.
    static PreparedReplayRun Prepared()
    {
        std::string failure;
        std::optional<PreparedReplayRun> run =
            gametest::PrepareReplayRun(*game_, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
        EXPECT_TRUE(run.has_value()) << failure;
        return run ? std::move(*run) : PreparedReplayRun{};
    }

    static SyntheticInstalledGame* game_;
};

SyntheticInstalledGame* ReplayRunEndToEndTest::game_ = nullptr;

using prepared_run_ticks::ExpectSameTickHashes;
using prepared_run_ticks::ObservedBits;
using prepared_run_ticks::TickHashes;

TEST_F(ReplayRunEndToEndTest, TheReplayPreparesFromTheInstalledGame)
{
    const PreparedReplayRun run = Prepared();
    ASSERT_NE(run.session, nullptr);
    const DodoFormat::ReplayInputMetadata& inputs = run.replay.InputTimeline().Metadata();
    EXPECT_EQ(inputs.durationMs, gametest::SyntheticDriveRaceTimeMs);
    // Compared as an optional, so a replay without a race time fails here too instead of being
    // read as some number.
    EXPECT_EQ(inputs.raceTimeMs, std::optional<u32>(gametest::SyntheticDriveRaceTimeMs));
    EXPECT_EQ(run.validationSeed, gametest::SyntheticDriveValidationSeed);
    // One tick per 10 ms from the first to the horizon.
    const u32 horizonMs = gametest::ReplayRunPrestartMs + inputs.durationMs + gametest::ReplayRunHorizonMarginMs;
    // Fatal, because back() and the indexing below need a filled plan. Together with the next
    // check it fixes where the ticks lie: a horizon of 1000 ms would give 100 ticks, the last at
    // 1000 ms, so the first is at 10 ms and not at 0.
    ASSERT_EQ(run.plan.ticks.size(), horizonMs / gametest::ReplayRunTickMs);
    EXPECT_EQ(run.plan.ticks.back().timeMs, horizonMs);
    // Full throttle once the race runs.
    EXPECT_EQ(run.plan.ticks[gametest::ReplayRunPrestartMs / gametest::ReplayRunTickMs + 10].controls.lowSpeedGateA,
              1.0f);

    // The pack's car carries the drive tuning.
    const ReplayVehicleTuningDefinition& tuning = run.definition.vehicle.tuning;
    // The tuning values are compared exactly, floats included, so they have to reach the
    // definition without being rescaled or rounded on the way.
    EXPECT_EQ(tuning.handlingModel, ReplayVehicleHandlingModel::SlipResponse);
    EXPECT_EQ(tuning.bodyAirResponse.airborneSolidFeedback1, 1.0f);
    EXPECT_EQ(tuning.wheelForceMode, ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse);
    EXPECT_EQ(tuning.engineSpeedNorm, vehicletest::DrivableTopSpeed);
    EXPECT_EQ(tuning.suspension.wheelSpringCoef, vehicletest::DrivableSpringCoef);
    EXPECT_EQ(tuning.gearedDrive.lateralForceScale, vehicletest::DrivableLateralForceScale);
    // Asserted first because the next line dereferences the optional curve. Only its first key is
    // compared.
    ASSERT_TRUE(tuning.curves.slipResponseAccelFromSpeed.has_value());
    EXPECT_EQ(tuning.curves.slipResponseAccelFromSpeed->keys.front().value, vehicletest::DrivableDriveForce);
    ASSERT_TRUE(tuning.curves.maxSideFrictionFromSpeed.has_value());
    EXPECT_EQ(tuning.curves.maxSideFrictionFromSpeed->keys.front().value, vehicletest::DrivableSideFrictionMax);

    // The checkpoint and the finish blocks carry triggers: the race counts
    // one checkpoint to pass and hooks both triggers.
    dodo::simulation::DeterministicExecutionScope scope;
    // The start takes the first tick but does not use it up: the advance below begins at index 0
    // again.
    ASSERT_EQ(run.session->StartIncremental(run.definition, run.plan.ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    // The last two arguments are the first tick's index and the number of ticks to run, here a
    // single one.
    ASSERT_EQ(run.session->AdvanceIncremental(run.plan.ticks, 0, 1).result, ReplaySimulationRunResult::Success);
    // A reference into the session's race, read after the advance has run.
    const ReplayRaceProgress& progress = run.session->Race().Progress();
    EXPECT_EQ(progress.installedTriggerCount, 2u);
    EXPECT_EQ(progress.requiredCheckpointCount, 1u);
    EXPECT_EQ(progress.requiredLapCount, 1u);
}

// The recorded drives of the replays on the pack's car, straight on and
// through the turns: over the checkpoint to the finish, at the times the
// replays record (which come from this simulation).
TEST_F(ReplayRunEndToEndTest, TheDrivesPassTheCheckpointAndFinishAtTheirRecordedTimes)
{
    // The map and the drive together make the replay bytes. The drive also supplies the expected
    // checkpoint and finish times, and the name only labels failures.
    struct Case {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
    };
    const Case cases[] = {
        {"straight", gametest::SmallCircuit(), gametest::StraightDrive()},
        {"turning", gametest::TurningCircuit(), gametest::TurningDrive()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        std::optional<PreparedReplayRun> run =
            gametest::PrepareReplayRun(*game_, gametest::SyntheticReplayBytes(c.map, c.drive), &failure);
        ASSERT_TRUE(run.has_value()) << failure;
        const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
        dodo::simulation::DeterministicExecutionScope scope;

        // Runs the whole plan in one call. The session keeps the resulting race progress, which is
        // read back further down.
        const ReplaySimulationTimelineResult whole =
            run->session->SimulateTimeline(run->definition, ticks, run->validationSeed);
        ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
        EXPECT_TRUE(whole.raceCompleted);
        // Finish times count from the start of the run, the recorded race time from the start of
        // the race, so the prestart is added. With a prestart of 1000 ms, a race time of 5000 ms
        // would be expected as 6000 ms.
        EXPECT_EQ(whole.finishTimeMs, std::optional<u32>(gametest::ReplayRunPrestartMs + c.drive.raceTimeMs));
        ASSERT_TRUE(whole.finishTime.has_value());
        EXPECT_TRUE(whole.finishTime->IsValid());
        const ReplayRaceProgress& progress = run->session->Race().Progress();
        EXPECT_TRUE(progress.raceCompleted);
        EXPECT_EQ(progress.checkpointCount, 1u);
        EXPECT_EQ(progress.finishCount, 1u);
        // The checkpoint and the finish together: 1 + 1 = 2.
        EXPECT_EQ(progress.totalCheckpointEventCount, 2u);
        EXPECT_EQ(progress.completedLapCount, 1u);

        // Tick by tick: the checkpoint comes first, at its recorded time.
        ASSERT_EQ(run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed),
                  ReplaySimulationRunResult::Success);
        // Stays empty if no tick passes the checkpoint, and the comparison after the loop then
        // fails.
        std::optional<u32> checkpointAtMs;
        for (std::size_t index = 0; index < ticks.size() && !checkpointAtMs; ++index) {
            ASSERT_EQ(run->session->AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
            if (run->session->Race().Progress().checkpointCount == 1) {
                // Back from the run's clock to the race's, the reverse of the sum used for the
                // finish above. The value is the time of the whole tick on which the count rose.
                checkpointAtMs = ticks[index].timeMs - gametest::ReplayRunPrestartMs;
                // Checked on the very tick that counted the checkpoint, so a finish counted before
                // it or together with it would fail.
                EXPECT_EQ(run->session->Race().Progress().finishCount, 0u);
            }
        }
        EXPECT_EQ(checkpointAtMs, std::optional<u32>(c.drive.checkpointTimeMs));
    }
}

TEST_F(ReplayRunEndToEndTest, RunsToItsHorizonAlikeTwiceAndOnTwoThreadsAtOnce)
{
    PreparedReplayRun run = Prepared();
    ASSERT_NE(run.session, nullptr);
    std::vector<u64> first;
    std::vector<u64> second;
    {
        dodo::simulation::DeterministicExecutionScope scope;
        // Twice on one session: the hashes can only agree if starting again clears what the first
        // run left behind.
        first = TickHashes(*run.session, run);
        second = TickHashes(*run.session, run);
        const ReplaySimulationTimelineResult whole =
            run.session->SimulateTimeline(run.definition, run.plan.ticks, run.validationSeed);
        ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
        // Observed once, at the horizon.
        EXPECT_EQ(whole.observations.size(), 1u);
    }
    // One hash per tick, so comparing the vectors compares the state after each tick and not just
    // the final one.
    ASSERT_EQ(first.size(), run.plan.ticks.size());
    EXPECT_EQ(first, second);
    // Guards the equalities: a hash that ignored the state would pass them all but give the same
    // number at both ends.
    EXPECT_NE(first.front(), first.back());

    // A separate session per thread, since a session carries the state it steps. The run is shared
    // by both threads and supplies the definition, the ticks and the metadata.
    std::unique_ptr<ReplaySimulationSession> one = run.session->ClonePrepared();
    std::unique_ptr<ReplaySimulationSession> two = run.session->ClonePrepared();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    const auto threadRun = [&](ReplaySimulationSession& session, std::vector<u64>& hashes) {
        // Opened inside the thread's own function. The scope used for the first two runs ended
        // with its block and was opened on the main thread.
        dodo::simulation::DeterministicExecutionScope scope;
        // The cloned session gets its race set up from the replay's challenge metadata before any
        // tick is run.
        session.ConfigureReplayRace(run.replay.ChallengeMetadata());
        hashes = TickHashes(session, run);
    };
    std::vector<u64> a;
    std::vector<u64> b;
    std::thread left([&] { threadRun(*one, a); });
    std::thread right([&] { threadRun(*two, b); });
    // Both threads are joined before the vectors are read, so the main thread never looks at one
    // that is still being filled.
    left.join();
    right.join();
    // Measured against the main thread's hashes and not just against each other, so two threads
    // that went wrong in the same way would still fail.
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first);
}

// The replay of the turning drive or of the straight one.
std::vector<u8> DriveBytes(bool turning)
{
    return turning ? gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive())
                   : gametest::SyntheticReplayBytes(gametest::SmallCircuit(), gametest::StraightDrive());
}

// The optimized backend (native arithmetic, as a deterministic scope
// selects) hashes like the reference after every tick of both drives, with
// the static cache in use throughout.
TEST_F(ReplayRunEndToEndTest, TheOptimizedBackendMatchesTheReferenceAtEveryTick)
{
    using vantorel::simulation::OptimizedCpuDetectionDecline;
    for (const bool turning : {false, true}) {
        SCOPED_TRACE(turning ? "turning" : "straight");
        auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game_, DriveBytes(turning));
        // Both runs are dereferenced below, so a failed preparation on either backend ends the
        // test with its message.
        ASSERT_TRUE(reference && optimized) << failure;

        dodo::simulation::DeterministicExecutionScope scope;
        const std::vector<u64> expected = TickHashes(*reference->session, *reference);
        // The counters belong to the thread and keep adding up. Cleared after the reference run,
        // they cover only the optimized run that follows.
        vantorel::simulation::ResetOptimizedCpuDetectionDeclinesOnThisThread();
        ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
        // A fatal assertion inside the helper returns from the helper alone, so the test has to
        // look for it and stop by itself.
        if (HasFatalFailure()) {
            return;
        }
        const auto& declines = vantorel::simulation::OptimizedCpuDetectionDeclinesOnThisThread();
        // No detection may have been declined for these two reasons. The zeros alone would also
        // hold if detection had never run, which the positive count below rules out.
        EXPECT_EQ(declines[OptimizedCpuDetectionDecline::GroupNotCovered], 0u);
        EXPECT_EQ(declines[OptimizedCpuDetectionDecline::NoTemporalCandidateSpan], 0u);
        // Offered to the packet step: the native cached detection ran.
        EXPECT_GT(declines[OptimizedCpuDetectionDecline::StaticGroupPacket], 0u);

        // The finish located to the nanosecond by probes on each physics.
        prepared_run_ticks::ExpectSameWholeRunFinish(*reference, *optimized);
    }
}

// The finish the run has located so far.
std::optional<vantorel::FinishTimeEstimate> LocatedFinish(const ReplaySimulationSession& session)
{
    // The estimate is read from a clone of the runtime state. A missing clone is recorded as a
    // failure and then looks like a run without a finish, so callers still check the returned
    // value.
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
    EXPECT_NE(clone, nullptr);
    return clone ? clone->runtime.finishTime : std::nullopt;
}

// The tick that finishes is re-run from its start to locate the finish, and
// that start may lie some ticks back from where the run was last restored or
// kept: restored at every distance before the finishing tick, on both
// physics, the run gives the straight run's state after every tick and its
// finish to the nanosecond.
TEST_F(ReplayRunEndToEndTest, TheFinishIsLocatedAlikeWhereverTheRunWasRestoredBeforeIt)
{
    for (const bool turning : {false, true}) {
        SCOPED_TRACE(turning ? "turning" : "straight");
        auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game_, DriveBytes(turning));
        ASSERT_TRUE(reference && optimized) << failure;
        dodo::simulation::DeterministicExecutionScope scope;
        // Pointers to the two prepared runs, so the same checks are applied to both backends in
        // turn.
        for (PreparedReplayRun* run : {&*reference, &*optimized}) {
            SCOPED_TRACE(run == &*reference ? "reference" : "optimized");
            ReplaySimulationSession& session = *run->session;
            const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
            const std::vector<u64> straight = TickHashes(session, *run);
            // A live reference, used through the restarts and restores below. It relies on the
            // session keeping the same race object, so that raceCompleted follows whatever run is
            // current.
            const ReplayRaceProgress& progress = session.Race().Progress();
            ASSERT_TRUE(progress.raceCompleted);
            // Taken before the session is started again, while it still holds the end of the
            // straight run.
            const std::optional<vantorel::FinishTimeEstimate> finish = LocatedFinish(session);
            ASSERT_TRUE(finish && finish->IsValid());

            // The finishing tick, by stepping again.
            ASSERT_EQ(session.StartIncremental(run->definition, ticks.front(), run->validationSeed),
                      ReplaySimulationRunResult::Success);
            std::size_t finishing = 0;
            while (!progress.raceCompleted) {
                // Bounds the search, so a race that does not complete on the second pass fails
                // here instead of reading past the plan.
                ASSERT_LT(finishing, ticks.size());
                ASSERT_EQ(session.AdvanceIncremental(ticks, finishing++, 1).result, ReplaySimulationRunResult::Success);
            }
            // The loop leaves the index one past the tick that completed the race: if tick 500
            // completes it, the index is 501 after the loop and 500 again here. This needs at
            // least one pass, so the start above must have cleared raceCompleted.
            --finishing;

            // From the finishing tick's own start to past twice any keeping interval.
            for (std::size_t back = 0; back <= 25 && back <= finishing; ++back) {
                SCOPED_TRACE(back);
                // The loop condition keeps the distance within the finishing index, so this
                // unsigned subtraction cannot wrap.
                const std::size_t restoredAt = finishing - back;
                ASSERT_EQ(session.StartIncremental(run->definition, ticks.front(), run->validationSeed),
                          ReplaySimulationRunResult::Success);
                // Runs ticks 0 to restoredAt - 1, which leaves restoredAt as the next one. With
                // the finish on tick 500 and a distance of 25, ticks 0 to 474 run and stepping
                // resumes at 475.
                ASSERT_EQ(session.AdvanceIncremental(ticks, 0, restoredAt).result, ReplaySimulationRunResult::Success);
                const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
                ASSERT_NE(clone, nullptr);
                // The preparation is the call that can refuse a clone, so its answer is checked
                // before the restore.
                ASSERT_TRUE(session.PrepareRuntimeCloneRestore(*clone));
                session.RestoreRuntimeClone(*clone);
                // Goes two ticks past the finish to show that locating it left the following
                // states undisturbed. The plan must therefore continue at least that far behind
                // the finishing tick.
                for (std::size_t index = restoredAt; index <= finishing + 2; ++index) {
                    const ReplaySimulationTimelineResult step = session.AdvanceIncremental(ticks, index, 1);
                    ASSERT_EQ(step.result, ReplaySimulationRunResult::Success);
                    // False on the ticks before the finishing one and true from it on: a restored
                    // run may complete neither early nor late.
                    EXPECT_EQ(progress.raceCompleted, index >= finishing) << "tick " << index;
                    const std::shared_ptr<const ReplaySimulationInstanceClone> now = session.CaptureRuntimeClone();
                    ASSERT_NE(now, nullptr);
                    // Fatal, so the first tick that differs is the one reported and its successors
                    // don't repeat the failure.
                    ASSERT_EQ(ReplaySimulationInstanceSemanticHash(*now), straight[index]) << "tick " << index;
                }
                const std::optional<vantorel::FinishTimeEstimate> located = LocatedFinish(session);
                ASSERT_TRUE(located.has_value());
                // Both bounds are compared as well as the estimate, so an equal estimate reached
                // from another interval fails.
                EXPECT_EQ(located->lowerBoundNs, finish->lowerBoundNs);
                EXPECT_EQ(located->upperBoundNs, finish->upperBoundNs);
                EXPECT_EQ(located->estimatedNs, finish->estimatedNs);
            }
        }
    }
}

// Later whole timelines on the same map keep the first one's static cache
// (after an incremental run too) and still give the reference's every tick.
TEST_F(ReplayRunEndToEndTest, WholeTimelinesKeepTheStaticCacheOfTheirMap)
{
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive());
    auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game_, bytes);
    ASSERT_TRUE(reference && optimized) << failure;
    std::vector<ReplayControlTick> ticks = reference->plan.ticks;
    for (ReplayControlTick& tick : ticks) {
        // Asks for an observation on every tick. The prepared plan yields just one, at the
        // horizon, which would leave the ticks in between uncompared.
        tick.observe = true;
    }

    dodo::simulation::DeterministicExecutionScope scope;
    const ReplaySimulationTimelineResult expected =
        reference->session->SimulateTimeline(reference->definition, ticks, reference->validationSeed);
    ASSERT_EQ(expected.result, ReplaySimulationRunResult::Success);
    // The first pass builds the cache, the second reuses it directly, and the third reuses it
    // after an incremental run has come between.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            // The hashes are dropped because only the effect of this run on the session matters
            // here.
            static_cast<void>(TickHashes(*optimized->session, *optimized));
        }
        // Cleared on each pass, so that the positive count below is earned by this timeline and
        // not by an earlier one.
        vantorel::simulation::ResetOptimizedCpuDetectionDeclinesOnThisThread();
        const ReplaySimulationTimelineResult whole =
            optimized->session->SimulateTimeline(optimized->definition, ticks, optimized->validationSeed);
        ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
        ASSERT_NE(optimized->session->Runtime(), nullptr);
        // False on pass 0, where there is nothing to reuse yet, and true on passes 1 and 2.
        EXPECT_EQ(optimized->session->Runtime()->ReusedOptimizedCpuStaticTransformsForTesting(), run > 0);
        // Offered to the packet step: the cache was certified, built or kept.
        EXPECT_GT(vantorel::simulation::OptimizedCpuDetectionDeclinesOnThisThread()
                      [vantorel::simulation::OptimizedCpuDetectionDecline::StaticGroupPacket],
                  0u);
        // Compares the observations as bits, over all the ticks marked above.
        EXPECT_EQ(ObservedBits(whole), ObservedBits(expected));
        EXPECT_EQ(whole.finishTimeMs, expected.finishTimeMs);
        ASSERT_TRUE(whole.finishTime.has_value());
        EXPECT_EQ(whole.finishTime->estimatedNs, expected.finishTime->estimatedNs);
    }
}

}  // namespace replay_run_end_to_end_test
