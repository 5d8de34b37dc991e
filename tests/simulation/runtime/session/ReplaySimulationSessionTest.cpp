/*
 * Drives replay simulation sessions over synthetic maps and checks that runs are reproducible, can
 * be restored, and do not disturb one another across threads and backends. PreparedSession turns a
 * map into a session, Definition and FullThrottle supply the car and the control ticks, and
 * HashedRun steps a run while recording a hash of its state after each tick. Several tests compare
 * such hash lists, so a divergence shows up at the tick where it begins. Runs are made inside a
 * DeterministicExecutionScope, and an incremental run has to be started before it is advanced. The
 * installed game is shared by the whole suite, while sessions belong to single tests.
 */
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/func/GameRandomState.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"
#include "simulation/replay/ReplaySceneAssetCopies.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/runtime/ReplaySimulationInternals.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace replay_simulation_session_test {

using gametest::SyntheticInstalledGame;
using vantorel::SimulationBackend;

// The synthetic car made to drive (its drive tuning comes with the vehicle
// support files).
ReplaySimulationDefinition Definition()
{
    ReplaySimulationDefinitionBuild build =
        BuildReplaySimulationDefinition(vehicletest::MakeDrivableSyntheticVehicleBundle(), std::nullopt);
    // The check is non-fatal, so a failed build is reported here and execution still goes on to
    // the Value() call below.
    EXPECT_TRUE(build);
    return std::move(build).Value();
}

// Full throttle from the start line, the race simulated from the first tick.
std::vector<ReplayControlTick> FullThrottle(u32 count)
{
    // The count must be at least 1, because the first tick is written after the loop whatever the
    // count is.
    std::vector<ReplayControlTick> ticks(count);
    for (u32 index = 0; index < count; ++index) {
        ReplayControlTick& tick = ticks[index];
        tick.periodMs = 10;
        // Times mark the end of each 10 ms tick: index 0 gives 10, index 49 gives 500, index 299
        // gives 3000.
        tick.timeMs = 10 * (index + 1);
        tick.actions.enableRaceSimulation = true;
        tick.controls.lowSpeedGateA = 1.0f;
        // Every tenth tick asks for an observation, starting at index 9. Observation n therefore
        // belongs to tick 10 * n + 9, and 300 ticks give 30 observations.
        tick.observe = index % 10 == 9;
    }
    // Only the first tick establishes the spawn. Setting this on later ticks would ask for the
    // spawn again in the middle of the run.
    ticks[0].actions.establishRaceSpawn = true;
    return ticks;
}

// The synthetic game's small circuit as a prepared session.
class ReplaySimulationSessionTest : public ::testing::Test {
protected:
    // The game is built once and shared by all the tests in the suite. The raw static pointer
    // takes over ownership from the unique_ptr, so TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { game_ = SyntheticInstalledGame::Create().release(); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }

    // The map goes through the real replay path: it is written as replay bytes, read back with the
    // replay reader, then prepared against the shared game. Failures are recorded with non-fatal
    // checks, so a null session can be returned and the tests that use it do not check again.
    std::unique_ptr<ReplaySimulationSession> PreparedSession(SimulationBackend backend = SimulationBackend::Reference,
                                                             const gametest::SyntheticMap& map = gametest::SmallCircuit())
    {
        DodoFormat::ReplayFile replay;
        const std::vector<u8> bytes = gametest::SyntheticReplayBytes(map);
        EXPECT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay),
                  DodoFormat::ReplayFileReadError::Success);
        std::string failure;
        std::unique_ptr<ReplaySimulationSession> session =
            gametest::PrepareReplaySession(*game_, replay, backend, &failure);
        EXPECT_NE(session, nullptr) << failure;
        return session;
    }

    static SyntheticInstalledGame* game_;
    // GoogleTest constructs a new fixture object for each test, so every test gets its own freshly
    // built definition.
    ReplaySimulationDefinition definition_ = Definition();
};

SyntheticInstalledGame* ReplaySimulationSessionTest::game_ = nullptr;

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    // Comparing bytes is stricter than comparing floats with ==: 0.0f and -0.0f count as different
    // here, while two NaNs with the same bits count as equal. Any padding inside T would be
    // compared too.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Captures a clone of the running instance and hashes that, so the session itself is not advanced.
// Without a run the capture is null; the check fails and 0 is returned instead of dereferencing
// it.
u64 InstanceHash(const ReplaySimulationSession& session)
{
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
    EXPECT_NE(clone, nullptr);
    return clone ? ReplaySimulationInstanceSemanticHash(*clone) : 0;
}

// The instance hash after every tick of an incremental run of the ticks.
std::vector<u64> HashedRun(ReplaySimulationSession& session, const ReplaySimulationDefinition& definition,
                           const std::vector<ReplayControlTick>& ticks)
{
    // The last argument, 7, is the run's validation seed. Runs whose hashes are compared with each
    // other start with the same value.
    EXPECT_EQ(session.StartIncremental(definition, ticks.front(), 7), ReplaySimulationRunResult::Success);
    std::vector<u64> hashes;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        EXPECT_EQ(session.AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        // Entry i is the state after tick i has run, so hashes[59] describes the run after 60
        // ticks, and a run restored to that state goes on with tick 60.
        hashes.push_back(InstanceHash(session));
    }
    return hashes;
}

TEST_F(ReplaySimulationSessionTest, RunsOnlyInsideADeterministicScope)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    const std::vector<ReplayControlTick> ticks = FullThrottle(20);
    const ReplaySimulationRuntime* runtime = nullptr;
    {
        // The inner block ends this scope before the next calls, which must then find no
        // deterministic execution available.
        dodo::simulation::DeterministicExecutionScope scope;
        ASSERT_EQ(session->SimulateTimeline(definition_, ticks, 0).result, ReplaySimulationRunResult::Success);
        runtime = session->Runtime();
        ASSERT_NE(runtime, nullptr);
    }
    // The definition and ticks are the same ones that just succeeded, so the missing scope is the
    // only reason left for the refusal.
    EXPECT_EQ(session->SimulateTimeline(definition_, ticks, 0).result,
              ReplaySimulationRunResult::DeterministicExecutionUnavailable);
    EXPECT_EQ(session->StartIncremental(definition_, ticks.front(), 0),
              ReplaySimulationRunResult::DeterministicExecutionUnavailable);
    // The previous run is still there.
    EXPECT_EQ(session->Runtime(), runtime);

    // With a scope open again, an empty timeline is refused for its own reason. This refusal, too,
    // must leave the earlier runtime in place, which the pointer comparison shows.
    dodo::simulation::DeterministicExecutionScope scope;
    EXPECT_EQ(session->SimulateTimeline(definition_, {}, 0).result, ReplaySimulationRunResult::InvalidControlTimeline);
    EXPECT_EQ(session->Runtime(), runtime);
}

TEST_F(ReplaySimulationSessionTest, AdvancesOnlyWithinTheTicksOfAStartedRun)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    const std::vector<ReplayControlTick> ticks = FullThrottle(30);
    dodo::simulation::DeterministicExecutionScope scope;
    // Advancing before StartIncremental is an invalid timeline even though the ticks are good, and
    // there is no instance to capture yet.
    EXPECT_EQ(session->AdvanceIncremental(ticks, 0, 1).result, ReplaySimulationRunResult::InvalidControlTimeline);
    EXPECT_EQ(session->CaptureRuntimeClone(), nullptr);

    ASSERT_EQ(session->StartIncremental(definition_, ticks.front(), 0), ReplaySimulationRunResult::Success);
    // Advancing by zero ticks is allowed anywhere from the first index up to one past the last.
    // With 30 ticks, start 30 with count 0 is accepted and start 31 is refused.
    EXPECT_EQ(session->AdvanceIncremental(ticks, 0, 0).result, ReplaySimulationRunResult::Success);
    EXPECT_EQ(session->AdvanceIncremental(ticks, ticks.size(), 0).result, ReplaySimulationRunResult::Success);
    EXPECT_EQ(session->AdvanceIncremental(ticks, ticks.size() + 1, 0).result,
              ReplaySimulationRunResult::InvalidControlTimeline);
    // The start is in range, but 20 + 11 = 31 goes past the 30 ticks, so the request is refused as
    // a whole.
    EXPECT_EQ(session->AdvanceIncremental(ticks, 20, 11).result, ReplaySimulationRunResult::InvalidControlTimeline);

    // Starting at tick 0 still works here, which shows that neither the empty advances nor the
    // refused ones moved the run.
    const ReplaySimulationTimelineResult advanced = session->AdvanceIncremental(ticks, 0, ticks.size());
    EXPECT_EQ(advanced.result, ReplaySimulationRunResult::Success);
    // No observations on incremental runs, whatever the ticks ask.
    EXPECT_TRUE(advanced.observations.empty());
    EXPECT_FALSE(advanced.raceCompleted);
}

TEST_F(ReplaySimulationSessionTest, RestoringAClonePicksTheRunUpWhereItWasCaptured)
{
    const std::vector<ReplayControlTick> ticks = FullThrottle(160);
    dodo::simulation::DeterministicExecutionScope scope;
    // One uninterrupted run supplies the hashes that the captured and restored run has to
    // reproduce.
    std::unique_ptr<ReplaySimulationSession> straight = PreparedSession();
    const std::vector<u64> expected = HashedRun(*straight, definition_, ticks);

    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    ASSERT_EQ(session->StartIncremental(definition_, ticks.front(), 7), ReplaySimulationRunResult::Success);
    // Sixty ticks in a single call must land on the same state as sixty calls of one tick, since
    // expected[59] came from single steps.
    ASSERT_EQ(session->AdvanceIncremental(ticks, 0, 60).result, ReplaySimulationRunResult::Success);
    const std::shared_ptr<const ReplaySimulationInstanceClone> middle = session->CaptureRuntimeClone();
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(ReplaySimulationInstanceSemanticHash(*middle), expected[59]);
    // The second pass starts from the same clone as the first. It would fail if running on after a
    // restore altered the clone, or if the restore left traces of the first pass behind.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (std::size_t index = 60; index < ticks.size(); ++index) {
            ASSERT_EQ(session->AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
            EXPECT_EQ(InstanceHash(*session), expected[index]) << "tick " << index;
        }
        // Preparing is the step that can report failure, so its result is asserted before
        // RestoreRuntimeClone changes the session.
        ASSERT_TRUE(session->PrepareRuntimeCloneRestore(*middle));
        session->RestoreRuntimeClone(*middle);
        EXPECT_EQ(InstanceHash(*session), expected[59]);
    }
}

// The optimized backend must match the reference backend's hash at every tick. The fingerprint of
// its cached static scene must also be unchanged after the run, and again after a restore and a
// rerun.
TEST_F(ReplaySimulationSessionTest, TheOptimizedBackendCachesTheStaticSceneAndLeavesItSealed)
{
    const std::vector<ReplayControlTick> ticks = FullThrottle(160);
    dodo::simulation::DeterministicExecutionScope scope;
    std::unique_ptr<ReplaySimulationSession> reference = PreparedSession();
    const std::vector<u64> expected = HashedRun(*reference, definition_, ticks);
    EXPECT_FALSE(reference->CaptureOptimizedCpuStaticSceneFingerprintForTesting().has_value())
        << "only the optimized backends build the cache";

    std::unique_ptr<ReplaySimulationSession> session = PreparedSession(SimulationBackend::OptimizedCpu);
    // Preparing the map alone does not build the cache; the fingerprint first appears once a run
    // has been started.
    EXPECT_FALSE(session->CaptureOptimizedCpuStaticSceneFingerprintForTesting().has_value()) << "no run yet";
    ASSERT_EQ(session->StartIncremental(definition_, ticks.front(), 7), ReplaySimulationRunResult::Success);
    const std::optional<OptimizedCpuStaticSceneFingerprint> before =
        session->CaptureOptimizedCpuStaticSceneFingerprintForTesting();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->groupCount, 5u);
    // The counts only have to be nonzero: an empty cache would keep an unchanged fingerprint and
    // make the later comparisons meaningless.
    EXPECT_GT(before->staticSurfaceCount, 0u);
    EXPECT_GT(before->meshSurfaceCount, 0u);

    std::shared_ptr<const ReplaySimulationInstanceClone> middle;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        ASSERT_EQ(session->AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        // A fatal check stops at the first tick that differs, since the ticks after it would most
        // likely differ as well and bury the useful message.
        ASSERT_EQ(InstanceHash(*session), expected[index]) << "tick " << index;
        // Index 59 is the sixtieth tick, so the loop after the restore resumes at index 60.
        if (index == 59) {
            middle = session->CaptureRuntimeClone();
        }
    }
    EXPECT_EQ(session->CaptureOptimizedCpuStaticSceneFingerprintForTesting(), before);
    ASSERT_NE(middle, nullptr);
    ASSERT_TRUE(session->PrepareRuntimeCloneRestore(*middle));
    session->RestoreRuntimeClone(*middle);
    for (std::size_t index = 60; index < ticks.size(); ++index) {
        ASSERT_EQ(session->AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        ASSERT_EQ(InstanceHash(*session), expected[index]) << "tick " << index << " after the restore";
    }
    EXPECT_EQ(session->CaptureOptimizedCpuStaticSceneFingerprintForTesting(), before);
}

TEST_F(ReplaySimulationSessionTest, TheCircuitRunsAlikeOnTwoThreadsAtOnce)
{
    std::unique_ptr<ReplaySimulationSession> prepared = PreparedSession();
    const std::vector<ReplayControlTick> ticks = FullThrottle(300);
    // Both clones are taken before the prepared session runs, and they start without a runtime of
    // their own.
    std::unique_ptr<ReplaySimulationSession> first = prepared->ClonePrepared();
    std::unique_ptr<ReplaySimulationSession> second = prepared->ClonePrepared();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Runtime(), nullptr);
    // The scope is opened inside the lambda so that it belongs to the thread doing the run. The
    // race is configured before HashedRun starts the run, in the same way for all three sessions.
    const auto run = [&](ReplaySimulationSession& session, std::vector<u64>& hashes) {
        dodo::simulation::DeterministicExecutionScope scope;
        session.ConfigureReplayRace(EChallengePlayMode::Race, false, 1);
        hashes = HashedRun(session, definition_, ticks);
    };
    std::vector<u64> here;
    run(*prepared, here);
    std::vector<u64> a;
    std::vector<u64> b;
    // Each thread has its own session and its own result vector and shares only data that it
    // reads. The results are compared after both joins, so no lock is needed.
    std::thread one([&] { run(*first, a); });
    std::thread two([&] { run(*second, b); });
    one.join();
    two.join();
    EXPECT_EQ(a, here);
    EXPECT_EQ(b, here);
}

// A restored run keeps its random state for its later calls, whatever
// deterministic scope they run in; the thread's own state is left alone.
TEST_F(ReplaySimulationSessionTest, TheRunOwnsItsGameRandomState)
{
    const std::vector<ReplayControlTick> ticks = FullThrottle(20);
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    // The captured clone is const and shared, so its contents are copied into this local one,
    // whose random state can then be changed.
    ReplaySimulationInstanceClone clone;
    {
        dodo::simulation::DeterministicExecutionScope scope;
        ASSERT_EQ(session->StartIncremental(definition_, ticks.front(), 7), ReplaySimulationRunResult::Success);
        ASSERT_EQ(session->AdvanceIncremental(ticks, 0, 10).result, ReplaySimulationRunResult::Success);
        const std::shared_ptr<const ReplaySimulationInstanceClone> captured = session->CaptureRuntimeClone();
        ASSERT_NE(captured, nullptr);
        EXPECT_EQ(captured->randomState, dodo::simulation::GameRandomInitialState);
        clone = *captured;
    }
    // A value unlike the initial state makes it possible to tell the run's own random state from
    // one reset by a scope.
    clone.randomState = 12345;
    // The restore happens with no deterministic scope open, unlike the calls that start or advance
    // a run.
    ASSERT_TRUE(session->PrepareRuntimeCloneRestore(clone));
    session->RestoreRuntimeClone(clone);
    // This thread's state gets a third distinct value, so a mix-up between the run, the thread and
    // the initial state would show in the checks below.
    dodo::simulation::RestoreGameRandomState(777);

    std::thread other([&] {
        dodo::simulation::DeterministicExecutionScope scope;
        // Ticks 10 to 14 run here and ticks 15 to 19 back on the first thread, so the run has to
        // carry its random state across threads and scopes. A fatal check in this lambda leaves
        // only the lambda, not the test.
        ASSERT_EQ(session->AdvanceIncremental(ticks, 10, 5).result, ReplaySimulationRunResult::Success);
        EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), dodo::simulation::GameRandomInitialState);
    });
    other.join();
    {
        dodo::simulation::DeterministicExecutionScope scope;
        ASSERT_EQ(session->AdvanceIncremental(ticks, 15, 5).result, ReplaySimulationRunResult::Success);
    }
    const std::shared_ptr<const ReplaySimulationInstanceClone> after = session->CaptureRuntimeClone();
    ASSERT_NE(after, nullptr);
    // The run still holds 12345 after ten more ticks under two different scopes, and the thread
    // still holds its 777, so neither has overwritten the other.
    EXPECT_EQ(after->randomState, 12345u);
    EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 777u);
    // Clears the 777 from this thread, so that it does not carry over into the new run below or
    // into later tests.
    dodo::simulation::ResetGameRandomSequence();

    // A new run starts its sequence afresh.
    dodo::simulation::DeterministicExecutionScope scope;
    ASSERT_EQ(session->StartIncremental(definition_, ticks.front(), 7), ReplaySimulationRunResult::Success);
    EXPECT_EQ(session->CaptureRuntimeClone()->randomState, dodo::simulation::GameRandomInitialState);
}

// The search's pattern: worker threads each advance their own clone of one
// prepared map at once, while other workers make and drop clones of it.
TEST_F(ReplaySimulationSessionTest, EightClonesRunAlikeOnEightThreadsWhileOthersComeAndGo)
{
    constexpr std::size_t Workers = 8;
    std::unique_ptr<ReplaySimulationSession> prepared = PreparedSession();
    const std::vector<ReplayControlTick> ticks = FullThrottle(120);
    std::vector<u64> expected;
    {
        dodo::simulation::DeterministicExecutionScope scope;
        // This run makes no ConfigureReplayRace call of its own, while the workers do. One
        // required lap without the laps flag is expected to give the same hashes.
        expected = HashedRun(*prepared, definition_, ticks);
    }
    // Half the clones are made here, half on the thread that runs them.
    std::vector<std::unique_ptr<ReplaySimulationSession>> given(Workers);
    // Workers 0, 2, 4 and 6 receive their clones here. A null one ends the test before any thread
    // exists; returning with unjoined threads would terminate the process.
    for (std::size_t worker = 0; worker < Workers; worker += 2) {
        given[worker] = prepared->ClonePrepared();
        ASSERT_NE(given[worker], nullptr);
    }
    // Sized in advance so that each worker writes only its own element and the vector never
    // reallocates while threads are running.
    std::vector<std::vector<u64>> hashes(Workers);
    std::latch start(Workers);
    std::vector<std::thread> threads;
    for (std::size_t worker = 0; worker < Workers; ++worker) {
        // The worker index is captured by value because the loop changes it while earlier threads
        // may still be reading it.
        threads.emplace_back([&, worker] {
            // Odd workers find an empty slot and clone the shared prepared session themselves,
            // possibly several at the same moment.
            std::unique_ptr<ReplaySimulationSession> session =
                given[worker] ? std::move(given[worker]) : prepared->ClonePrepared();
            // The null check comes after the latch on purpose. A worker that returned without
            // arriving would leave the others waiting forever.
            start.arrive_and_wait();
            if (session == nullptr) {
                return;
            }
            dodo::simulation::DeterministicExecutionScope scope;
            session->ConfigureReplayRace(EChallengePlayMode::Race, false, 1);
            hashes[worker] = HashedRun(*session, definition_, ticks);
            // Dropping the session while other workers may still be running checks that data
            // shared through the prepared map outlives any single clone.
            session.reset();
            // A clone that lives for one short run only.
            std::unique_ptr<ReplaySimulationSession> brief = prepared->ClonePrepared();
            if (brief != nullptr) {
                brief->ConfigureReplayRace(EChallengePlayMode::Race, false, 1);
                // The results of this short run are ignored. It is there to create, run and
                // destroy a clone alongside the measured runs.
                brief->StartIncremental(definition_, ticks.front(), 7);
                brief->AdvanceIncremental(ticks, 0, 10);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t worker = 0; worker < Workers; ++worker) {
        // A worker whose clone could not be made leaves its list empty, so it fails here rather
        // than going unnoticed.
        EXPECT_EQ(hashes[worker], expected) << "worker " << worker;
    }
}

TEST_F(ReplaySimulationSessionTest, AWholeTimelineObservesTheTicksThatAskAndDrivesDownTheRoad)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    std::vector<ReplayControlTick> ticks = FullThrottle(300);
    dodo::simulation::DeterministicExecutionScope scope;
    const ReplaySimulationTimelineResult result = session->SimulateTimeline(definition_, ticks, 0);
    ASSERT_EQ(result.result, ReplaySimulationRunResult::Success);
    ASSERT_EQ(result.observations.size(), 30u);
    EXPECT_FALSE(result.raceCompleted);
    EXPECT_FALSE(result.finishTimeMs.has_value());
    EXPECT_FALSE(result.stuntsScore.has_value());
    // The first observation is at 100 ms and the last at 3000 ms. A gain of more than 5 along z
    // proves that the car really drives, so the comparisons below are not made on a car standing
    // still.
    EXPECT_GT(result.observations.back().writePosition.z, result.observations.front().writePosition.z + 5.0f);

    // A target on the recorded position is met exactly.
    const GmVec3 recorded = result.observations[4].writePosition;
    // Observation 4 comes from tick 4 * 10 + 9 = 49, so the target is set on exactly the tick that
    // recorded this position.
    ticks[49].comparisonTarget = recorded;
    const ReplaySimulationTimelineResult again = session->SimulateTimeline(definition_, ticks, 0);
    ASSERT_EQ(again.result, ReplaySimulationRunResult::Success);
    ASSERT_TRUE(again.observations[4].comparison.has_value());
    // Exact zero, without a tolerance, is right because the second run has to reproduce the
    // position bit for bit.
    EXPECT_EQ(again.observations[4].comparison->distance, 0.0f);
    EXPECT_TRUE(SameBytes(again.observations[4].comparison->targetPosition, recorded));
    // The target may only be measured against: adding it must not change the motion at any
    // observed tick.
    for (std::size_t index = 0; index < result.observations.size(); ++index) {
        EXPECT_TRUE(SameBytes(again.observations[index].writePosition, result.observations[index].writePosition));
    }
}

TEST_F(ReplaySimulationSessionTest, ClonesOfAPreparedMapShareItAndStartEmpty)
{
    // A session that was never prepared has no map to share, so cloning it gives null.
    ReplaySimulationSession empty(SimulationBackend::Reference);
    EXPECT_EQ(empty.ClonePrepared(), nullptr);

    std::unique_ptr<ReplaySimulationSession> session = PreparedSession(SimulationBackend::OptimizedCpu);
    std::unique_ptr<ReplaySimulationSession> clone = session->ClonePrepared();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Backend(), SimulationBackend::OptimizedCpu);
    EXPECT_EQ(clone->Runtime(), nullptr);
    EXPECT_EQ(clone->CaptureRuntimeClone(), nullptr);
    // The very same triangles, not a copy.
    ASSERT_NE(session->StaticCollisionTriangles(), nullptr);
    EXPECT_FALSE(session->StaticCollisionTriangles()->empty());
    EXPECT_EQ(clone->StaticCollisionTriangles(), session->StaticCollisionTriangles());

    // Reset drops the prepared map but keeps the backend chosen at construction. After it the
    // session can no longer be cloned, just like one that was never prepared.
    session->Reset();
    EXPECT_EQ(session->StaticCollisionTriangles(), nullptr);
    EXPECT_EQ(session->Backend(), SimulationBackend::OptimizedCpu);
    EXPECT_EQ(session->ClonePrepared(), nullptr);
}

TEST_F(ReplaySimulationSessionTest, OneRequiredLapUnlessTheRaceHasLaps)
{
    ReplaySimulationSession session(SimulationBackend::Reference);
    // The lap count of 5 is passed both times; only the flag decides. With false the requirement
    // falls back to 1, with true all 5 laps are required.
    session.ConfigureReplayRace(EChallengePlayMode::Race, false, 5);
    EXPECT_EQ(session.Race().Progress().requiredLapCount, 1u);
    session.ConfigureReplayRace(EChallengePlayMode::Race, true, 5);
    EXPECT_EQ(session.Race().Progress().requiredLapCount, 5u);
}

TEST_F(ReplaySimulationSessionTest, TheStuntPenaltyNeedsARunThatScoresStunts)
{
    ReplaySimulationSession idle(SimulationBackend::Reference);
    EXPECT_FALSE(idle.ApplyReplayStuntTimePenalty(100).has_value());

    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    std::vector<ReplayControlTick> ticks = FullThrottle(10);
    dodo::simulation::DeterministicExecutionScope scope;
    ASSERT_EQ(session->SimulateTimeline(definition_, ticks, 0).result, ReplaySimulationRunResult::Success);
    // A finished run is not enough: this one was a plain race without a stunt score, so there is
    // nothing to take a penalty from.
    EXPECT_FALSE(session->ApplyReplayStuntTimePenalty(100).has_value());

    // Stunt scoring is switched on by the first tick's actions, and the same session is then run
    // again from the start.
    ticks[0].actions.enableStuntsSimulation = true;
    ticks[0].actions.stuntsTimeLimitMs = 60000;
    const ReplaySimulationTimelineResult stunts = session->SimulateTimeline(definition_, ticks, 0);
    ASSERT_EQ(stunts.stuntsScore, std::optional<u32>{0u});
    // The score is unsigned and already 0, so the penalty must leave it at 0 instead of wrapping
    // round to a huge number.
    EXPECT_EQ(session->ApplyReplayStuntTimePenalty(100), std::optional<u32>{0u});
}

TEST_F(ReplaySimulationSessionTest, TheGpuBackendCannotRunWithoutItsPreparation)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession(SimulationBackend::Cuda);
    dodo::simulation::DeterministicExecutionScope scope;
    EXPECT_EQ(session->SimulateTimeline(definition_, FullThrottle(5), 0).result,
              ReplaySimulationRunResult::CudaUnavailable);
    // The refused run leaves no runtime behind, so callers can take a null Runtime() to mean that
    // nothing has run.
    EXPECT_EQ(session->Runtime(), nullptr);
}

TEST_F(ReplaySimulationSessionTest, AGpuSessionWithoutADeviceSaysWhyAtEveryStep)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession(SimulationBackend::Cuda);
    const std::optional<vantorel::simulation::CudaSceneTransferMetrics> scene =
        session->CudaSceneTransferMetricsForTesting();
    ASSERT_TRUE(scene.has_value());
    EXPECT_FALSE(scene->success);
    // Packing the scene on the host does not need a device, so the byte count is filled in
    // although the upload failed.
    EXPECT_GT(scene->hostPackedBytes, 0u);
#if !VANTOREL_WITH_CUDA
    EXPECT_EQ(scene->diagnostic, "CUDA scene upload unavailable in a CPU-only build");
#endif
    EXPECT_EQ(session->CudaInitializationDiagnostic(), scene->diagnostic);

    // The runtime is asked first, so its own words come back.
    dodo::simulation::DeterministicExecutionScope scope;
    EXPECT_EQ(session->SimulateTimeline(definition_, FullThrottle(5), 0).result,
              ReplaySimulationRunResult::CudaUnavailable);
    // The failed run replaces the scene upload message with the runtime's own, so the diagnostic
    // depends on which step was tried last.
    EXPECT_EQ(session->CudaInitializationDiagnostic(), vantorel::simulation::QueryCudaRuntimeDiagnostics().diagnostic);
    EXPECT_FALSE(session->CudaInitializationDiagnostic().empty());
    EXPECT_FALSE(session->CudaStaticConfigurationTransferMetricsForTesting().has_value());

    // Starting from a non-empty string shows that the call overwrites the caller's text rather
    // than leaving or appending to it.
    std::string diagnostic = "stale";
    EXPECT_FALSE(session->PrepareCudaSearchSpecialization(&diagnostic));
    EXPECT_EQ(session->CudaSearchSpecialization(), nullptr);
    const auto configuration = std::make_unique<vantorel::simulation::CudaSearchExecutorConfiguration>();
    std::string executorDiagnostic;
    EXPECT_FALSE(session->CreateCudaSearchExecutor(*configuration, 0, &executorDiagnostic).has_value());
#if VANTOREL_WITH_CUDA
    EXPECT_EQ(diagnostic, "CUDA map data is not ready for fast mode");
    EXPECT_EQ(executorDiagnostic, "CUDA search prerequisites are not ready");
#else
    EXPECT_EQ(diagnostic, "CUDA support is not compiled into this build");
    EXPECT_EQ(executorDiagnostic, "CUDA support is not compiled into this build");
#endif
    // The session keeps the same message it handed to the caller, until Reset clears it below.
    EXPECT_EQ(session->CudaSearchSpecializationDiagnostic(), diagnostic);

    session->Reset();
    EXPECT_FALSE(session->CudaSceneTransferMetricsForTesting().has_value());
    EXPECT_TRUE(session->CudaSearchSpecializationDiagnostic().empty());
}

// So that the kernels can be run on the CPU against a session of any
// backend, with the race lines' block numbers a GPU session gives them.
TEST_F(ReplaySimulationSessionTest, EveryBackendFlattensItsMapAsAGpuSessionDoes)
{
    std::unique_ptr<ReplaySimulationSession> gpu = PreparedSession(SimulationBackend::Cuda);
    const vantorel::simulation::CudaHostScene* made = ReplaySimulationInternals::HostScene(*gpu);
    ASSERT_NE(made, nullptr);
    std::vector<u8> expected;
    // The packed bytes are compared instead of the scene structures, so one vector comparison
    // covers everything that packing writes.
    ASSERT_TRUE(vantorel::simulation::PackCudaScene(*made, &expected));
    for (const SimulationBackend backend : {SimulationBackend::Reference, SimulationBackend::OptimizedCpu}) {
        // The session is a temporary that is gone after this statement; the flattened scene is
        // returned by value and packed afterwards.
        const std::optional<vantorel::simulation::CudaHostScene> flattened =
            PreparedSession(backend)->FlattenCudaSceneForTesting();
        ASSERT_TRUE(flattened.has_value());
        std::vector<u8> packed;
        ASSERT_TRUE(vantorel::simulation::PackCudaScene(*flattened, &packed));
        EXPECT_EQ(packed, expected);
    }
    // Without a prepared map there is nothing to flatten, and the result is empty rather than an
    // empty scene.
    EXPECT_FALSE(ReplaySimulationSession(SimulationBackend::Reference).FlattenCudaSceneForTesting().has_value());
}

TEST_F(ReplaySimulationSessionTest, AGpuSearchBranchesFromTheRunsCurrentStateOnAnyBackend)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession();
    const auto branch = std::make_unique<vantorel::simulation::CudaCandidateState>();
    std::string diagnostic;
    // Before a run is started there is no state to branch from, so encoding fails and explains
    // why.
    EXPECT_FALSE(session->EncodeCudaSearchBranchState(0, branch.get(), &diagnostic));
    EXPECT_EQ(diagnostic, "CUDA search branch state capture failed");

    const std::vector<ReplayControlTick> ticks = FullThrottle(30);
    dodo::simulation::DeterministicExecutionScope scope;
    ASSERT_EQ(session->StartIncremental(definition_, ticks.front(), 7), ReplaySimulationRunResult::Success);
    ASSERT_EQ(session->AdvanceIncremental(ticks, 0, 20).result, ReplaySimulationRunResult::Success);
    // The cursor passed in is the next tick to run: ticks 0 to 19 are done, so the branch
    // continues at 20.
    ASSERT_TRUE(session->EncodeCudaSearchBranchState(20, branch.get(), &diagnostic)) << diagnostic;
    EXPECT_EQ(branch->controlCursor, 20u);
    EXPECT_EQ(branch->candidateId, 0u);
    // The seed given to StartIncremental must reach the branch, as must the random state of the
    // run itself.
    EXPECT_EQ(branch->validationSeed, 7u);
    EXPECT_EQ(branch->randomState, session->CaptureRuntimeClone()->randomState);
}

TEST_F(ReplaySimulationSessionTest, ACpuSessionKeepsNoGpuCopies)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedSession(SimulationBackend::Reference);
    EXPECT_FALSE(session->CudaSceneTransferMetricsForTesting().has_value());
    EXPECT_TRUE(session->CudaInitializationDiagnostic().empty());
    std::string diagnostic;
    // Asking a CPU session for the GPU specialization fails with a message, although the session's
    // initialization diagnostic is empty.
    EXPECT_FALSE(session->PrepareCudaSearchSpecialization(&diagnostic));
    EXPECT_FALSE(diagnostic.empty());
}

TEST(ReplaySimulationInstanceSemanticHash, TheRandomStateAndTheRespawnCountCount)
{
    const ReplaySimulationInstanceClone base;
    ReplaySimulationInstanceClone random = base;
    random.randomState = 2;
    ReplaySimulationInstanceClone respawns = base;
    respawns.incrementalRespawnCount = 1;
    // Each changed field must alter the hash, and the two changes must not give the same one.
    // Otherwise the run comparisons above could miss a difference in these fields. Hashing the
    // unchanged clone twice must agree.
    EXPECT_NE(ReplaySimulationInstanceSemanticHash(random), ReplaySimulationInstanceSemanticHash(base));
    EXPECT_NE(ReplaySimulationInstanceSemanticHash(respawns), ReplaySimulationInstanceSemanticHash(base));
    EXPECT_NE(ReplaySimulationInstanceSemanticHash(respawns), ReplaySimulationInstanceSemanticHash(random));
    EXPECT_EQ(ReplaySimulationInstanceSemanticHash(base), ReplaySimulationInstanceSemanticHash(base));
}

}  // namespace replay_simulation_session_test
