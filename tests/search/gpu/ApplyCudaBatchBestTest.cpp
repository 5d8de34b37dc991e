/*
 * Checks how the best candidate of a GPU batch becomes the search's best record. A real drive on
 * the reference sandbox supplies inputs, finish time and final state, and Claimed wraps them in a
 * batch as a GPU would report them. A winner without captured state goes through a resolver that
 * replays its inputs, and one with captured state is taken as it is. Refused or unchanged batches
 * must leave the record alone.
 */
#include "search/gpu/ApplyCudaBatchBest.h"

#include "search/SearchGame.h"
#include "search/gpu/ReferenceWinnerWorker.h"
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quenwick::test {
namespace apply_cuda_batch_best_test {

using vantorel::experimental::PhysicsSandbox;
using vantorel::experimental::PhysicsSandboxCudaSearchBatch;

constexpr CudaWinnerEvaluator kFinishTime{CudaWinnerTarget::FinishTime, false};
constexpr CudaWinnerEvaluator kVelocity{CudaWinnerTarget::Velocity, false};
// The turning drive finishes at 9.76 s.
constexpr std::uint32_t kFinishTick = 976;

// The drive through the circuit on the reference, and its finish.
struct Finished {
    // Members are initialised in this order, and the two below read the request, so it has to stay
    // first.
    SearchRequest request = GameRequest(TurningDrive(), 12000);
    InputEventList inputs = LoadedSandbox(request).ReadInputs().Value();
    // A new sandbox of its own, advanced from the start by 976 ticks of 10 ms to 9760 ms.
    StateView finish = LoadedSandbox(request).AdvanceTicks(kFinishTick).Value();
};

const Finished& Drive()
{
    // The drive is simulated once, on first use, and shared by the tests as a constant.
    static const Finished drive;
    return drive;
}

// A GPU batch that claims the drive's inputs as a mutation winner with this score.
PhysicsSandboxCudaSearchBatch Claimed(double score)
{
    PhysicsSandboxCudaSearchBatch batch;
    batch.bestChanged = true;
    batch.bestValid = true;
    batch.bestIsMutation = true;
    // The id 41 and the count 2 are plain markers that the first test looks for in the record.
    batch.bestCandidateId = 41;
    batch.bestMutationCount = 2;
    batch.bestEvaluationTick = kFinishTick;
    batch.bestScore = score;
    // Agrees with the tick above for a search that starts at 0: 976 * 10 = 9760.
    batch.bestTimeMs = 9760;
    // Neither a state nor a snapshot is set, so this winner has to be resolved by a replay unless
    // a test adds them.
    batch.bestInputs = Drive().inputs;
    return batch;
}

// Returns the message of the exception, or "no exception" when the batch was applied. The batch is
// a copy, so callers may reuse theirs.
std::string Failure(SearchBestCandidate& record, const SearchExecutionContext::CudaWinnerResolver& resolver,
                    std::int64_t startMs, PhysicsSandboxCudaSearchBatch batch, const CudaWinnerEvaluator& evaluator)
{
    try {
        ApplyCudaBatchBest(record, 10, resolver, startMs, batch, evaluator);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no exception";
}

TEST(ApplyCudaBatchBest, AFinishTimeWinnerIsConfirmedOnTheReference)
{
    ASSERT_TRUE(Drive().finish.finishTime.has_value());
    // The score is a double, so the finish estimate in nanoseconds is converted once and then
    // compared exactly.
    const double finishNs = static_cast<double>(Drive().finish.finishTime->estimatedNs);
    ReferenceWinnerWorker worker(Drive().request, SearchGame::Get().ReplayBytes(), {Drive().request.replayPath});

    SearchBestCandidate record;
    PhysicsSandboxCudaSearchBatch batch = Claimed(finishNs);
    ApplyCudaBatchBest(record, 10, worker.Resolver(), 0, batch, kFinishTime);
    ASSERT_TRUE(record.score.has_value());
    EXPECT_EQ(record.score->score, finishNs);
    // rfind from position 0 is a test for the prefix, which leaves the decimals of the time open.
    EXPECT_EQ(record.score->description.rfind("Precise finish time: 9.", 0), 0u) << record.score->description;
    EXPECT_TRUE(record.fromIteration);
    EXPECT_EQ(record.iterationIndex, 41u);
    EXPECT_EQ(record.mutationCount, 2u);
    EXPECT_EQ(record.evaluationTick, kFinishTick);
    // The recorded view is the replayed one and must equal the state of the drive simulated above.
    EXPECT_TRUE(SameStateView(record.view, Drive().finish));
    EXPECT_TRUE(record.state.has_value());
    EXPECT_EQ(record.inputs, Drive().inputs);
}

TEST(ApplyCudaBatchBest, AWinnerTheReferenceDoesNotReproduceIsRejected)
{
    ASSERT_TRUE(Drive().finish.finishTime.has_value());
    const double finishNs = static_cast<double>(Drive().finish.finishTime->estimatedNs);
    ReferenceWinnerWorker worker(Drive().request, SearchGame::Get().ReplayBytes(), {Drive().request.replayPath});

    // One record serves both refusals, so the checks at the end show that neither left anything
    // behind.
    SearchBestCandidate record;
    // One nanosecond faster than the inputs really finish, and a tick too early to finish at all.
    EXPECT_EQ(Failure(record, worker.Resolver(), 0, Claimed(finishNs - 1.0), kFinishTime),
              "reference winner finish time does not match CUDA");
    PhysicsSandboxCudaSearchBatch early = Claimed(finishNs);
    // Tick 975 is 9750 ms, before the finish.
    early.bestEvaluationTick = kFinishTick - 1;
    EXPECT_EQ(Failure(record, worker.Resolver(), 0, early, kFinishTime),
              "reference winner finish time does not match CUDA");
    EXPECT_FALSE(record.score.has_value());
    EXPECT_TRUE(record.inputs.empty());
}

TEST(ApplyCudaBatchBest, AWinnerNeedsACapturedStateOrAResolverAndATickInRange)
{
    SearchBestCandidate record;
    // With neither a captured state nor a resolver there is nothing to build the winner from.
    EXPECT_EQ(Failure(record, {}, 0, Claimed(1.0), kVelocity), "CUDA winner state was not captured");
    // Throws if it is called at all, so any other outcome shows that the refusal or success came
    // without a replay.
    const auto never = [](const InputEventList&, std::uint32_t) -> SearchExecutionContext::ResolvedCudaWinner {
        throw std::logic_error("not asked");
    };
    // This start is 2^32 ticks of 10 ms, one more than the largest 32-bit tick, before the
    // winner's own tick is even added.
    EXPECT_EQ(Failure(record, never, std::int64_t{10} << 32, Claimed(1.0), kVelocity), "CUDA winner tick is out of range");

    // A captured winner needs no replay.
    PhysicsSandbox sandbox = LoadedSandbox(Drive().request);
    PhysicsSandboxCudaSearchBatch captured = Claimed(42.0);
    // Tick 100 deliberately differs from the claimed 9.76 s, which shows below that the view comes
    // from the captured state and the time in the description from the batch.
    captured.bestState = sandbox.AdvanceTicks(100).Value();
    captured.bestSnapshot = sandbox.CaptureState().Value();
    ApplyCudaBatchBest(record, 10, never, 0, captured, kVelocity);
    ASSERT_TRUE(record.score.has_value());
    EXPECT_EQ(record.score->description, "Velocity: 42 m/s at 00:00:09.76");
    EXPECT_EQ(record.view.timeMs, captured.bestState.timeMs);
}

TEST(ApplyCudaBatchBest, ABatchWithoutANewBestLeavesTheRecordAlone)
{
    SearchBestCandidate record;
    record.score = IterationScore{7.0, 100.0, "kept"};
    record.mutationCount = 3;
    const auto never = [](const InputEventList&, std::uint32_t) -> SearchExecutionContext::ResolvedCudaWinner {
        throw std::logic_error("not asked");
    };
    // Each flag is cleared on its own while the other stays set, since either one must be enough
    // to skip the batch.
    PhysicsSandboxCudaSearchBatch unchanged = Claimed(99.0);
    unchanged.bestChanged = false;
    ApplyCudaBatchBest(record, 10, never, 0, unchanged, kVelocity);
    PhysicsSandboxCudaSearchBatch invalid = Claimed(99.0);
    invalid.bestValid = false;
    ApplyCudaBatchBest(record, 10, never, 0, invalid, kVelocity);
    EXPECT_EQ(record.score->description, "kept");
    EXPECT_EQ(record.mutationCount, 3u);
}

}  // namespace apply_cuda_batch_best_test
}  // namespace quenwick::test
