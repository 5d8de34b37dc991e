/*
 * Checks how host control ticks are flattened for the batch, how the best candidate of a finished
 * batch is chosen, and what batch execution returns when it cannot run. The winner tests share a
 * fixture holding two outputs that tie on every rule but the candidate id. Each test then changes
 * one field at a time, so a changed winner can be traced to that field. The order of these edits
 * matters, since later expectations build on the state left by earlier ones.
 */
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace cuda_control_timeline_test {

using namespace vantorel::simulation;

TEST(CudaControlTimeline, ATickFlattensWithItsActionsAsBits)
{
    ReplayControlTick tick;
    tick.periodMs = 10;
    tick.timeMs = 2610;
    tick.observe = true;
    tick.controls = {1.0f, 0.0f, -0.5f};
    tick.stuntsInput.lastChangeTimeMs[5] = 77;
    tick.actions.stuntsTimeLimitMs = 30000;
    tick.actions.respawnAtCheckpointCount = 2;
    CudaControlTick flat = FlattenCudaControlTick(tick);
    EXPECT_EQ(flat.periodMs, 10u);
    EXPECT_EQ(flat.timeMs, 2610u);
    EXPECT_EQ(flat.stuntsTimeLimitMs, 30000u);
    EXPECT_EQ(flat.respawnAtCheckpointCount, 2u);
    EXPECT_EQ(flat.controls.steering, -0.5f);
    EXPECT_EQ(flat.stuntsInput.lastChangeTimeMs[5], 77u);
    EXPECT_EQ(flat.observe, 1);
    EXPECT_EQ(flat.actionFlags, 0u);
    EXPECT_EQ(flat.hasComparisonTarget, 0);
    EXPECT_EQ(flat.comparisonTarget.x, 0.0f);

    // Pairs each action member with the bit it must occupy in actionFlags. Code that reads the
    // flattened tick sees only the number, so moving a bit changes the meaning of the tick.
    const std::pair<bool ReplayRaceTransitionActions::*, u32> actions[] = {
        {&ReplayRaceTransitionActions::establishRaceSpawn, 1},
        {&ReplayRaceTransitionActions::suppressVehicleForceCallbacks, 2},
        {&ReplayRaceTransitionActions::enableRaceSimulation, 4},
        {&ReplayRaceTransitionActions::resetAtRaceStart, 8},
        {&ReplayRaceTransitionActions::enableStuntsSimulation, 16},
        {&ReplayRaceTransitionActions::finishRace, 32},
    };
    // Collects every action from the loop, so its flags must come out as 1 + 2 + 4 + 8 + 16 + 32 =
    // 63.
    ReplayControlTick all;
    for (const auto& [action, bit] : actions) {
        ReplayControlTick one;
        one.actions.*action = true;
        all.actions.*action = true;
        // Compares the whole word and not just the one bit, so an action that also sets a
        // neighbour's bit fails here.
        EXPECT_EQ(FlattenCudaControlTick(one).actionFlags, bit);
    }
    // An optional target becomes a plain vector plus a flag. The flag is what tells a missing
    // target, flattened to zeros above, from a real one at the origin.
    all.comparisonTarget = GmVec3{1.0f, 2.0f, 3.0f};
    flat = FlattenCudaControlTick(all);
    EXPECT_EQ(flat.actionFlags, 63u);
    EXPECT_EQ(flat.hasComparisonTarget, 1);
    EXPECT_EQ(flat.comparisonTarget.z, 3.0f);
}

TEST(CudaTimelineBatch, StatusNamesFollowTheTable)
{
    // Ordered by the numeric value of the status, so inserting or reordering an enumerator breaks
    // the match.
    const char* names[] = {"success",   "invalid_argument", "schema_mismatch",
                           "capacity_exceeded", "cancelled", "device_failure",
                           "unsupported_physics_transition"};
    for (u32 value = 0; value < 7; ++value) {
        EXPECT_STREQ(CudaTimelineStatusName(static_cast<CudaTimelineStatus>(value)), names[value]);
    }
    // Value 7 is one past the table and must give the fallback name instead of reading beyond the
    // end.
    EXPECT_STREQ(CudaTimelineStatusName(static_cast<CudaTimelineStatus>(7)), "unknown");
}

// Outputs that agree on every rule; each test separates them by one.
class TimelineWinner : public ::testing::Test {
protected:
    // The ids are 10 and 11, so index 0 wins by the smaller id until a test changes something.
    void SetUp() override
    {
        outputs_.resize(2);
        for (u32 i = 0; i < 2; ++i) {
            outputs_[i].status = CudaTimelineStatus::Success;
            outputs_[i].finalState.candidateId = 10 + i;
        }
    }
    CudaCandidateState& State(std::size_t i) { return outputs_[i].finalState; }
    std::optional<std::size_t> Winner() const { return SelectCudaTimelineWinner(outputs_); }
    static CudaTimelineObservation Observation(bool compared, float distance)
    {
        CudaTimelineObservation observation;
        observation.hasComparison = compared;
        observation.comparisonDistance = distance;
        return observation;
    }
    void Complete(std::size_t i, u32 prepareMs)
    {
        State(i).race.progress.raceCompleted = true;
        State(i).race.progress.lastPrepareTimeMs = prepareMs;
    }

    std::vector<CudaCandidateTimelineOutput> outputs_;
};

// Raising the first id from 10 to 12 leaves 11 as the smaller one, so the win moves to index 1.
// Position in the list does not settle the tie.
TEST_F(TimelineWinner, AllEqualTheSmallerCandidateIdWinsWhereverItStands)
{
    EXPECT_EQ(Winner(), 0u);
    State(0).candidateId = 12;
    EXPECT_EQ(Winner(), 1u);
}

TEST_F(TimelineWinner, FailedOutputsNeverWin)
{
    // Completion would make output 1 the winner, which shows that the status is checked before any
    // ranking rule.
    Complete(1, 100);
    outputs_[1].status = CudaTimelineStatus::Cancelled;
    EXPECT_EQ(Winner(), 0u);
    outputs_[0].status = CudaTimelineStatus::DeviceFailure;
    EXPECT_EQ(Winner(), std::nullopt);
    // An empty list has no winner either, the same answer as a list in which every output failed.
    EXPECT_EQ(SelectCudaTimelineWinner({}), std::nullopt);
}

TEST_F(TimelineWinner, AHigherStuntScoreWinsOnlyWhenTheChallengerRunsStunts)
{
    // The later run scores more and did not finish; the earlier finished.
    Complete(0, 100);
    State(1).stunts.stuntsScore = 900;
    State(1).race.replayPlayMode = CudaStuntsPlayMode;
    EXPECT_EQ(Winner(), 1u);
    // Rule one reads the challenger's play mode only: in the other order the
    // stunts run is the incumbent and the finished one takes over.
    std::swap(outputs_[0], outputs_[1]);
    EXPECT_EQ(Winner(), 1u);
    // Both in stunts mode, the score decides in either order.
    State(0).race.replayPlayMode = CudaStuntsPlayMode;
    // Index 1 already has this mode from before the swap is counted; here both outputs carry it,
    // and the 900 points at index 0 beat the finished run's zero.
    State(1).race.replayPlayMode = CudaStuntsPlayMode;
    EXPECT_EQ(Winner(), 0u);
    std::swap(outputs_[0], outputs_[1]);
    EXPECT_EQ(Winner(), 1u);
}

TEST_F(TimelineWinner, CompletionLapsAndCheckpointsComeNext)
{
    // Builds the ranking from its weakest rule upward. Three checkpoints beat none, one completed
    // lap then beats the three checkpoints, and a completed race beats the lap even with a prepare
    // time of 500.
    State(1).race.progress.totalCheckpointEventCount = 3;
    EXPECT_EQ(Winner(), 1u);
    State(0).race.progress.completedLapCount = 1;
    EXPECT_EQ(Winner(), 0u);
    Complete(1, 500);
    EXPECT_EQ(Winner(), 1u);
}

TEST_F(TimelineWinner, FinishedRunsCompareTheirEstimateThenThePrepareTime)
{
    Complete(0, 100);
    Complete(1, 200);
    EXPECT_EQ(Winner(), 0u);
    // The estimates point the other way from the prepare times: 8000 ns beats 9000 ns although 200
    // ms is later than 100 ms. The estimate therefore ranks first when both sides have one.
    State(0).finishTime.present = 1;
    State(0).finishTime.value.estimatedNs = 9000;
    State(1).finishTime.present = 1;
    State(1).finishTime.value.estimatedNs = 8000;
    EXPECT_EQ(Winner(), 1u);
    // Without a finish time on one side the prepare time decides.
    State(1).finishTime.present = 0;
    EXPECT_EQ(Winner(), 0u);
}

TEST_F(TimelineWinner, AComparisonDistanceBeatsNoneAndTheLastFiniteOneCounts)
{
    outputs_[1].observations = {Observation(true, 4.0f)};
    EXPECT_EQ(Winner(), 1u);
    // Infinity and the entry without a comparison are both skipped, leaving 3.0 against 4.0. Had
    // infinity counted as the last distance, output 1 would have kept the win.
    outputs_[0].observations = {Observation(true, 3.0f), Observation(true, std::numeric_limits<float>::infinity()),
                                Observation(false, 0.5f)};
    EXPECT_EQ(Winner(), 0u);
    // The newest distance, 2.0, replaces 4.0 and beats 3.0. It would lose to the 0.5 above if that
    // uncompared entry counted.
    outputs_[1].observations.push_back(Observation(true, 2.0f));
    EXPECT_EQ(Winner(), 1u);
    // NaN is skipped like infinity, so output 0 still stands at 3.0 and loses to 2.0.
    outputs_[0].observations.push_back(Observation(true, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(Winner(), 1u);
}

TEST_F(TimelineWinner, FewerRespawnsWinBeforeTheCandidateId)
{
    // The id favours output 0, so only the lower respawn count, 1 against 2, can give output 1 the
    // win.
    outputs_[0].executedRespawnCount = 2;
    outputs_[1].executedRespawnCount = 1;
    EXPECT_EQ(Winner(), 1u);
}

TEST(CudaTimelineBatch, ExecutionWithoutTheDeviceReportsAFailureAndNoWinner)
{
    const CudaTimelineBatchResult empty = ExecuteCudaTimelineBatch(nullptr, nullptr, {});
    EXPECT_TRUE(empty.candidates.empty());
    EXPECT_FALSE(empty.winnerCandidateIndex.has_value());
    EXPECT_FALSE(empty.winnerCandidateId.has_value());
    EXPECT_EQ(empty.metrics.candidateCount, 0u);
    const auto input = std::make_unique<CudaCandidateTimelineInput>();
    input->ticks.resize(3);
    // Only the address is used, to pass pointers that are not null; the int holds no scene data.
    const int scene = 0;
    const CudaTimelineBatchResult one = ExecuteCudaTimelineBatch(&scene, &scene, std::span(input.get(), 1));
    EXPECT_TRUE(one.candidates.empty());
    EXPECT_FALSE(one.winnerCandidateIndex.has_value());
#if VANTOREL_WITH_CUDA
    // The empty request is turned down as an invalid argument, while the single candidate gets
    // further and ends as a device failure.
    EXPECT_EQ(empty.status, CudaTimelineStatus::InvalidArgument);
    EXPECT_EQ(empty.diagnostic, "invalid CUDA timeline batch");
    EXPECT_EQ(one.status, CudaTimelineStatus::DeviceFailure);
#else
    // A CPU-only build gives the same status and diagnostic for both calls, whatever their
    // arguments.
    for (const CudaTimelineBatchResult* result : {&empty, &one}) {
        EXPECT_EQ(result->status, CudaTimelineStatus::DeviceFailure);
        EXPECT_EQ(result->diagnostic, "CUDA timeline execution unavailable in a CPU-only build");
    }
#endif
}

}  // namespace cuda_control_timeline_test
