/*
 * Checks that a captured session state survives being encoded into a CudaCandidateState record and
 * decoded again. The fixture shares one synthetic game and one definition across its tests, while
 * each test starts its own session, captures a clone from it and passes that clone through the
 * encoder. Results are compared by semantic hash, by scored values, by raw bytes or by the
 * returned error code. ScoredTickOf is called directly from host code, so scoring is checked
 * against the session's own state view.
 */
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"

#include "simulation/gpu_kernels/CandidateScoring.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace cuda_candidate_state_conversion_test {

using namespace vantorel::simulation;
using Result = CudaStateConversionResult;

// Ticks are 10 ms long and stamped with the time at their end: index 0 gets 10, index 119 gets
// 1200. The count must be at least 1, because the first element is written unconditionally after
// the loop.
std::vector<ReplayControlTick> FullThrottle(u32 count)
{
    std::vector<ReplayControlTick> ticks(count);
    for (u32 index = 0; index < count; ++index) {
        ticks[index].periodMs = 10;
        ticks[index].timeMs = 10 * (index + 1);
        ticks[index].actions.enableRaceSimulation = true;
        ticks[index].controls.lowSpeedGateA = 1.0f;
    }
    ticks[0].actions.establishRaceSpawn = true;
    return ticks;
}

// The synthetic small circuit driven at full throttle: the state after the
// first ticks, and the instance hashes of a straight run after every tick.
class CudaCandidateStateConversionTest : public ::testing::Test {
protected:
    // Counts the ticks already run at the capture, so it is also the index of the next tick to
    // run. The last finished tick is index 59, which is why the hash after the capture is
    // expected[CaptureTick - 1].
    static constexpr std::size_t CaptureTick = 60;

    static void SetUpTestSuite()
    {
        // Ownership leaves the smart pointer here; the raw static pointer is deleted in
        // TearDownTestSuite.
        game_ = gametest::SyntheticInstalledGame::Create().release();
        ReplaySimulationDefinitionBuild build =
            BuildReplaySimulationDefinition(vehicletest::MakeDrivableSyntheticVehicleBundle(), std::nullopt);
        ASSERT_TRUE(build);
        definition_ = new ReplaySimulationDefinition(std::move(build).Value());
    }
    static void TearDownTestSuite()
    {
        delete definition_;
        delete game_;
    }

    // Every call prepares a new session from the same replay bytes, definition and start value 7,
    // so separate sessions can be compared hash by hash. EXPECT macros are used because the ASSERT
    // forms return without a value and do not compile in a function that returns one.
    std::unique_ptr<ReplaySimulationSession> StartedSession()
    {
        DodoFormat::ReplayFile replay;
        const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::SmallCircuit());
        EXPECT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay),
                  DodoFormat::ReplayFileReadError::Success);
        std::string failure;
        auto session = gametest::PrepareReplaySession(*game_, replay, vantorel::SimulationBackend::Reference, &failure);
        EXPECT_NE(session, nullptr) << failure;
        // EXPECT_NE records a failure but lets the function go on, so the null case has to be
        // skipped before the dereference.
        if (session) {
            EXPECT_EQ(session->StartIncremental(*definition_, ticks_.front(), 7), ReplaySimulationRunResult::Success);
        }
        return session;
    }

    // Hashes a fresh clone rather than the live session; 0 stands for a clone that could not be
    // captured.
    static u64 Hash(const ReplaySimulationSession& session)
    {
        const auto clone = session.CaptureRuntimeClone();
        return clone ? ReplaySimulationInstanceSemanticHash(*clone) : 0;
    }

    static gametest::SyntheticInstalledGame* game_;
    static ReplaySimulationDefinition* definition_;
    // 120 ticks leave 60 to run after CaptureTick, so a restored state is followed for as long as
    // it took to reach it.
    std::vector<ReplayControlTick> ticks_ = FullThrottle(120);
    // Lives as long as the fixture object, which is built before the test body and destroyed after
    // it. Each session a test creates is therefore started, stepped and hashed inside this scope.
    dodo::simulation::DeterministicExecutionScope scope_;
};

// Starting from null keeps the deletes in TearDownTestSuite harmless when the suite setup stops
// early.
gametest::SyntheticInstalledGame* CudaCandidateStateConversionTest::game_ = nullptr;
ReplaySimulationDefinition* CudaCandidateStateConversionTest::definition_ = nullptr;

TEST_F(CudaCandidateStateConversionTest, AClonePassesThroughTheRecordAndTheRunGoesOnAlike)
{
    std::unique_ptr<ReplaySimulationSession> straight = StartedSession();
    std::vector<u64> expected;
    // Advancing one tick per call gives a hash after each of them: expected[i] is the state once
    // tick index i has finished.
    for (std::size_t index = 0; index < ticks_.size(); ++index) {
        ASSERT_EQ(straight->AdvanceIncremental(ticks_, index, 1).result, ReplaySimulationRunResult::Success);
        expected.push_back(Hash(*straight));
    }

    std::unique_ptr<ReplaySimulationSession> session = StartedSession();
    // Runs the 60 ticks in a single call, where the straight run used 60 calls. The hash check
    // after decoding therefore also depends on the batch size making no difference.
    ASSERT_EQ(session->AdvanceIncremental(ticks_, 0, CaptureTick).result, ReplaySimulationRunResult::Success);
    const auto clone = session->CaptureRuntimeClone();
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->runtime.vehicle.car.wheels.size(), 4u);

    const auto record = std::make_unique<CudaCandidateState>();
    ASSERT_EQ(EncodeCudaCandidateState(*clone, 7, CaptureTick, 3, clone->randomState, record.get()), Result::Success);
    EXPECT_EQ(record->candidateId, 3u);
    EXPECT_EQ(record->validationSeed, 7u);
    EXPECT_EQ(record->controlCursor, CaptureTick);
    EXPECT_EQ(record->vehicle.wheels.count, 4u);
    EXPECT_EQ(record->world.tickTimeMs, clone->runtime.world.tickTimeMs);
    EXPECT_EQ(record->firstStep, 0);

    ReplaySimulationInstanceClone decoded;
    ASSERT_EQ(DecodeCudaCandidateState(*record, &decoded), Result::Success);
    EXPECT_EQ(ReplaySimulationInstanceSemanticHash(decoded), expected[CaptureTick - 1]);
    // The tree pointer is not carried through the record: decoded wheels must hold null, and the
    // run must still continue correctly after the restore.
    for (const auto& wheel : decoded.runtime.vehicle.car.wheels) {
        EXPECT_EQ(wheel.surfaceHandler.Tree(), nullptr);
    }

    // Restored into another run, the decoded state goes on as the straight run.
    session->AdvanceIncremental(ticks_, CaptureTick, 20);
    // The session has been moved past the capture point by now, so matching expected[60] onwards
    // requires the restore to really replace its state. The prepare step has to succeed before the
    // restore is made.
    ASSERT_TRUE(session->PrepareRuntimeCloneRestore(decoded));
    session->RestoreRuntimeClone(decoded);
    for (std::size_t index = CaptureTick; index < ticks_.size(); ++index) {
        ASSERT_EQ(session->AdvanceIncremental(ticks_, index, 1).result, ReplaySimulationRunResult::Success);
        EXPECT_EQ(Hash(*session), expected[index]) << "tick " << index;
    }
}

// The targets read of the record what they read of the session's state.
TEST_F(CudaCandidateStateConversionTest, TheRecordScoresAsTheStateViewAtEveryTick)
{
    std::unique_ptr<ReplaySimulationSession> session = StartedSession();
    const auto record = std::make_unique<CudaCandidateState>();
    for (std::size_t index = 0; index < ticks_.size(); ++index) {
        ASSERT_EQ(session->AdvanceIncremental(ticks_, index, 1).result, ReplaySimulationRunResult::Success);
        const auto clone = session->CaptureRuntimeClone();
        const std::optional<ReplaySimulationStateView> view = session->CurrentState();
        ASSERT_NE(clone, nullptr);
        ASSERT_TRUE(view);
        // The cursor counts finished ticks, so it is index + 1: after tick index 0 it is 1.
        ASSERT_EQ(EncodeCudaCandidateState(*clone, 7, index + 1, 0, clone->randomState, record.get()), Result::Success);
        const gpu_kernels::ScoredTick tick = gpu_kernels::ScoredTickOf(*record, ticks_[index].timeMs, 0);
        EXPECT_EQ(tick.timeMs, ticks_[index].timeMs);
        // Widening a float to double is exact, so these comparisons need no tolerance.
        EXPECT_EQ(tick.position.x, static_cast<double>(view->frame.position.x)) << "tick " << index;
        EXPECT_EQ(tick.position.y, static_cast<double>(view->frame.position.y)) << "tick " << index;
        EXPECT_EQ(tick.position.z, static_cast<double>(view->frame.position.z)) << "tick " << index;
        EXPECT_EQ(tick.velocity.x, static_cast<double>(view->frame.linearSpeed.x)) << "tick " << index;
        EXPECT_EQ(tick.velocity.y, static_cast<double>(view->frame.linearSpeed.y)) << "tick " << index;
        EXPECT_EQ(tick.velocity.z, static_cast<double>(view->frame.linearSpeed.z)) << "tick " << index;
        EXPECT_EQ(tick.raceCompleted, view->race.raceCompleted);
        EXPECT_EQ(tick.hasFinishTime, view->finishTime.has_value());
        // A state view without a stunts score corresponds to a scored value of 0.
        EXPECT_EQ(tick.stuntsScore, view->stuntsScore.value_or(0));
    }
}

// The last argument of ScoredTickOf is a race start in milliseconds, while the bounds are in
// nanoseconds: 2600 ms is 2600000000 ns. A bound 1 ns after the start becomes 1, and the lower
// bound 1 ns before it must become 0 instead of wrapping round to a huge unsigned number.
TEST(CandidateScoredTick, FinishBoundsMoveOntoTheRaceClock)
{
    auto record = std::make_unique<CudaCandidatePhysicsState>();
    record->finishTime.present = 1;
    record->finishTime.value = {2600000000u - 1, 2600000000u + 1, 2600000000u + 1};
    const gpu_kernels::ScoredTick tick = gpu_kernels::ScoredTickOf(*record, 0, 2600);
    EXPECT_TRUE(tick.hasFinishTime);
    EXPECT_EQ(tick.finishLowerBoundNs, 0u);
    EXPECT_EQ(tick.finishUpperBoundNs, 1u);
    EXPECT_EQ(tick.finishEstimatedNs, 1u);
}

// Two buffers with different earlier contents receive the same clone and arguments. They can only
// compare equal if the encoder also sets padding and unused array slots, so a field added to the
// record without being written would show up here.
TEST_F(CudaCandidateStateConversionTest, EncodingFillsEveryByteFromTheValuesAlone)
{
    std::unique_ptr<ReplaySimulationSession> session = StartedSession();
    ASSERT_EQ(session->AdvanceIncremental(ticks_, 0, 30).result, ReplaySimulationRunResult::Success);
    const auto clone = session->CaptureRuntimeClone();
    ASSERT_NE(clone, nullptr);
    auto zeros = std::make_unique<CudaCandidateState>();
    auto ones = std::make_unique<CudaCandidateState>();
    // The cast to void pointer tells the compiler that overwriting the object's raw bytes is
    // intended.
    std::memset(static_cast<void*>(ones.get()), 0xAB, sizeof(CudaCandidateState));
    ASSERT_EQ(EncodeCudaCandidateState(*clone, 1, 2, 3, 4, zeros.get()), Result::Success);
    ASSERT_EQ(EncodeCudaCandidateState(*clone, 1, 2, 3, 4, ones.get()), Result::Success);
    EXPECT_EQ(std::memcmp(zeros.get(), ones.get(), sizeof(CudaCandidateState)), 0);
    // The stored random state is the separate argument, not the one inside the clone.
    EXPECT_EQ(zeros->randomState, 4u);
}

// The body holds one replacement and the rest go to the overflow list: 2 split into 1 and 1, 512
// into 1 and 511. With 513 the encoder must refuse instead of dropping entries.
TEST_F(CudaCandidateStateConversionTest, ReplacementsSplitBetweenTheBodyAndTheOverflow)
{
    std::unique_ptr<ReplaySimulationSession> session = StartedSession();
    const auto captured = session->CaptureRuntimeClone();
    ASSERT_NE(captured, nullptr);
    const auto record = std::make_unique<CudaCandidateState>();
    for (const auto& [count, inlineCount, overflowCount] :
         {std::tuple{0u, 0u, 0u}, std::tuple{1u, 1u, 0u}, std::tuple{2u, 1u, 1u}, std::tuple{512u, 1u, 511u}}) {
        ReplaySimulationInstanceClone clone = *captured;
        clone.runtime.body.pendingCollisionReplacements.clear();
        for (u32 i = 0; i < count; ++i) {
            // Each entry carries its index in x, so the check after decoding notices a lost or
            // reordered entry, including at the step from the body to the overflow list.
            clone.runtime.body.pendingCollisionReplacements.push_back({static_cast<float>(i), 0.0f, 0.0f});
        }
        ASSERT_EQ(EncodeCudaCandidateState(clone, 0, 0, 0, 1, record.get()), Result::Success) << count;
        EXPECT_EQ(record->body.collisionReplacements.count, inlineCount);
        EXPECT_EQ(record->collisionReplacementOverflow.count, overflowCount);
        ReplaySimulationInstanceClone decoded;
        ASSERT_EQ(DecodeCudaCandidateState(*record, &decoded), Result::Success);
        EXPECT_EQ(decoded.runtime.body.pendingCollisionReplacements.size(), count);
        for (u32 i = 0; i < count; ++i) {
            EXPECT_EQ(decoded.runtime.body.pendingCollisionReplacements[i].x, static_cast<float>(i));
        }
    }
    ReplaySimulationInstanceClone tooMany = *captured;
    tooMany.runtime.body.pendingCollisionReplacements.assign(513, GmVec3{});
    EXPECT_EQ(EncodeCudaCandidateState(tooMany, 0, 0, 0, 1, record.get()), Result::CollisionReplacementOverflow);
}

TEST_F(CudaCandidateStateConversionTest, EachCapacityAndTheSchemaAreChecked)
{
    std::unique_ptr<ReplaySimulationSession> session = StartedSession();
    const auto captured = session->CaptureRuntimeClone();
    ASSERT_NE(captured, nullptr);
    const auto record = std::make_unique<CudaCandidateState>();

    ReplaySimulationInstanceClone fiveWheels = *captured;
    fiveWheels.runtime.vehicle.car.wheels.push_back(fiveWheels.runtime.vehicle.car.wheels.front());
    // The flag list grows together with the wheels, so the two lengths still agree and the fifth
    // wheel alone causes the refusal.
    fiveWheels.runtime.vehicle.wheelSurfaces.movedByUpdateSurface.push_back(false);
    EXPECT_EQ(EncodeCudaCandidateState(fiveWheels, 0, 0, 0, 1, record.get()), Result::WheelOverflow);
    ReplaySimulationInstanceClone threeFlags = *captured;
    // Here the number of wheels is unchanged and the flag list is shorter than it; this mismatch
    // is reported with the same code as too many wheels.
    threeFlags.runtime.vehicle.wheelSurfaces.movedByUpdateSurface.resize(3);
    EXPECT_EQ(EncodeCudaCandidateState(threeFlags, 0, 0, 0, 1, record.get()), Result::WheelOverflow);
    ReplaySimulationInstanceClone slots = *captured;
    slots.race.checkpointSlotsPassed.assign(1025, 0);
    EXPECT_EQ(EncodeCudaCandidateState(slots, 0, 0, 0, 1, record.get()), Result::CheckpointOverflow);
    // 1024 slots are still accepted, which together with the refusal of 1025 pins the limit
    // exactly.
    slots.race.checkpointSlotsPassed.assign(1024, 1);
    EXPECT_EQ(EncodeCudaCandidateState(slots, 0, 0, 0, 1, record.get()), Result::Success);
    ReplaySimulationInstanceClone events = *captured;
    events.race.stuntEvents.assign(2049, ReplayStuntEvent{});
    EXPECT_EQ(EncodeCudaCandidateState(events, 0, 0, 0, 1, record.get()), Result::StuntEventOverflow);
    EXPECT_EQ(EncodeCudaCandidateState(*captured, 0, 0, 0, 1, nullptr), Result::InvalidArgument);

    // The record was also the target of the refused calls above, so it is encoded afresh as a
    // valid base for the decoding checks.
    ASSERT_EQ(EncodeCudaCandidateState(*captured, 0, 0, 0, 1, record.get()), Result::Success);
    ReplaySimulationInstanceClone decoded;
    // A marker value: a refused decode must leave its output alone, so 77 has to be still there
    // after all the refusals below.
    decoded.incrementalRespawnCount = 77;
    // Each change is applied to a new copy of the valid record, so one altered field is tested at
    // a time. The decoded output is shared between the calls, which is what lets the marker reveal
    // a partial write.
    auto decodeChanged = [&](auto change) {
        const auto copy = std::make_unique<CudaCandidateState>(*record);
        change(*copy);
        return DecodeCudaCandidateState(*copy, &decoded);
    };
    EXPECT_EQ(decodeChanged([](auto& r) { r.schemaVersion = 10; }), Result::SchemaMismatch);
    EXPECT_EQ(decodeChanged([](auto& r) { r.vehicle.wheels.count = 5; }), Result::WheelOverflow);
    // The body list has room for one entry and the overflow list for 511, so 2 and 512 are each
    // one too many. Both lists are checked separately but report the same code.
    EXPECT_EQ(decodeChanged([](auto& r) { r.body.collisionReplacements.count = 2; }),
              Result::CollisionReplacementOverflow);
    EXPECT_EQ(decodeChanged([](auto& r) { r.collisionReplacementOverflow.count = 512; }),
              Result::CollisionReplacementOverflow);
    EXPECT_EQ(decodeChanged([](auto& r) { r.race.checkpointSlotsPassed.count = 1025; }), Result::CheckpointOverflow);
    EXPECT_EQ(decodeChanged([](auto& r) { r.stuntEvents.count = 2049; }), Result::StuntEventOverflow);
    EXPECT_EQ(decoded.incrementalRespawnCount, 77u);
    EXPECT_EQ(DecodeCudaCandidateState(*record, nullptr), Result::InvalidArgument);

    // An absent finish time decodes absent whatever the record holds.
    EXPECT_EQ(decodeChanged([](auto& r) { r.finishTime.value.estimatedNs = 5; }), Result::Success);
    EXPECT_FALSE(decoded.runtime.finishTime.has_value());
}

}  // namespace cuda_candidate_state_conversion_test
