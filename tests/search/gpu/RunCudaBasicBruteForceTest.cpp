/*
 * Drives RunCudaBasicBruteForce against a fake device whose sessions answer from a script, so the
 * batch loop can be checked without running a kernel. The fixture wires the device to the scripted
 * session, and a test sets the baseline and the script before it calls Run, because a session
 * copies both when it is created. What the run asked for comes back through vectors of batch
 * sizes, first ids and session configurations that the fixture owns. The tests cover batch
 * splitting under an iteration limit, confirmation of winners, promotion into a new session,
 * failure and cancellation, and batch size calibration.
 */
#include "search/gpu/RunCudaBasicBruteForce.h"

#include "search/SearchGame.h"
#include "search/algorithms/ScriptedComponents.h"
#include "search/gpu/ReferenceWinnerWorker.h"
#include "search/records/SearchCancelled.h"
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenwick::test {
namespace run_cuda_basic_brute_force_test {

using vantorel::experimental::PhysicsSandbox;
using vantorel::experimental::PhysicsSandboxCudaFinishTimeEvaluator;
using vantorel::experimental::PhysicsSandboxCudaRandomSteeringModifier;
using vantorel::experimental::PhysicsSandboxState;

// The turning drive finishes at 9.76 s.
constexpr std::uint32_t kFinishTick = 976;

// A session that answers each batch from a script and remembers what it was asked.
class ScriptedSession final : public CudaSearchSession {
public:
    using Script = std::function<CudaSessionOutcome<CudaSearchBatch>(std::uint64_t first, std::uint32_t count)>;

    // The baseline and the script are taken by value, so later changes to the fixture do not reach
    // a session that already exists. The two vectors are held by reference, so the record survives
    // the session, and they must outlive it in turn.
    ScriptedSession(CudaSearchBatch baseline, Script script, std::vector<std::uint32_t>& sizes,
                    std::vector<std::uint64_t>& firstIds)
        : baseline_(std::move(baseline)), script_(std::move(script)), sizes_(sizes), firstIds_(firstIds)
    {
    }

    // Nothing is recorded here, so the sizes and ids hold search batches alone and a test can
    // compare them with the iteration count directly.
    CudaSessionOutcome<CudaSearchBatch> EvaluateBaseline(const CudaCancellationProbe&) override { return CudaSessionOutcome<CudaSearchBatch>::Success(baseline_); }
    CudaSessionOutcome<CudaSearchBatch> RunBatch(std::uint64_t first, std::uint32_t count,
                                                 const CudaCancellationProbe&) override
    {
        // Recorded before the script answers, so a batch that fails or is cancelled still shows up
        // in the record.
        sizes_.push_back(count);
        firstIds_.push_back(first);
        return script_(first, count);
    }
    // Grants whatever is asked, so a growing batch size is never held back by the session itself.
    CudaSessionOutcome<std::uint32_t> ReserveBatchCapacity(std::uint32_t count) override { return CudaSessionOutcome<std::uint32_t>::Success(count); }
    CudaSessionOutcome<bool> UpdateConditionTimes(double, double) override { return CudaSessionOutcome<bool>::Success(true); }

private:
    CudaSearchBatch baseline_;
    Script script_;
    std::vector<std::uint32_t>& sizes_;
    std::vector<std::uint64_t>& firstIds_;
};

// Builds a fully evaluated batch in which no winner is set; a test that wants a winner fills in
// the best fields on top. The memory figure grows by 1,000,000 bytes per candidate, so 256
// candidates report 256,000,000 bytes.
CudaSearchBatch Counted(std::uint64_t first, std::uint32_t count)
{
    CudaSearchBatch batch;
    batch.firstCandidateId = first;
    batch.candidateCount = count;
    batch.evaluatedCandidateCount = count;
    batch.evaluatorCalls = count;
    batch.totalMutationCount = count;
    batch.metrics.residentDeviceBytes = 1'000'000ull * count;
    batch.metrics.simulationThreadsPerBlock = 32;
    batch.metrics.simulationRegistersPerThread = 64;
    batch.metrics.simulationActiveBlocksPerMultiprocessor = 16;
    batch.metrics.simulationTheoreticalOccupancy = 0.5;
    batch.metrics.simulationKernelMilliseconds = 1.0;
    return batch;
}

// The GPU run of the turning drive, a finish-time search from 1 s.
class RunCudaBasicBruteForceTest : public ::testing::Test {
protected:
    // The branch state and the inputs are read before any tick is advanced. The mutator and the
    // evaluator only fill their places in the context: one returns an empty mutation and the other
    // no score, so the results under test come from the scripted session.
    RunCudaBasicBruteForceTest()
        : request_(GameRequest(TurningDrive(), 12000)),
          sandbox_(LoadedSandbox(request_)),
          inputs_(sandbox_.ReadInputs().Value()),
          branch_(sandbox_.CaptureState().Value()),
          mutator_(1010, [](const InputMutationContext&) { return InputMutation{}; }),
          evaluator_({1010, 12000}, [](const StateView&) { return std::nullopt; })
    {
        settings_.batchSize = 256;
        settings_.modifiers = {PhysicsSandboxCudaRandomSteeringModifier{{1010, 2000, 1}}};
        settings_.evaluator = PhysicsSandboxCudaFinishTimeEvaluator{};
        // Reads the baseline and the script when the run opens a session, not when the fixture is
        // built, which is why a test can still replace them in its body. A run that opens several
        // sessions adds one configuration for each.
        device_.createSession = [this](const CudaSearchSessionConfiguration& configuration) {
            configurations_.push_back(configuration);
            return CudaSessionOutcome<std::unique_ptr<CudaSearchSession>>::Success(
                std::make_unique<ScriptedSession>(baseline_, script_, sizes_, firstIds_));
        };
        // Wide limits, so that memory does not bound the batch sizes used here: 64 GiB at the
        // 1,000,000 bytes per candidate reported by Counted would hold about 68,700 candidates.
        device_.queryLimits = [] {
            CudaCalibrationSafetyLimits limits;
            limits.totalMemoryBytes = limits.freeMemoryBytes = 64ull << 30;
            limits.maxThreadsPerBlock = 1024;
            limits.maxGridSizeX = 2147483647u;
            limits.registersPerBlock = limits.registersPerMultiprocessor = 65536;
            limits.maxThreadsPerMultiprocessor = 2048;
            limits.maxBlocksPerMultiprocessor = 32;
            limits.multiprocessorCount = 40;
            return limits;
        };
        // The default answer is a batch that succeeds and finds nothing better, which leaves the
        // baseline as the result.
        script_ = [](std::uint64_t first, std::uint32_t count) { return CudaSessionOutcome<CudaSearchBatch>::Success(Counted(first, count)); };
    }

    // The baseline claims the drive's own finish, captured on the device.
    void CapturedBaseline()
    {
        // A second sandbox does the driving, so the fixture's own stays at the branch state. The
        // state and the snapshot are taken at the same tick and must stay a pair. The finish time
        // is dereferenced below, so the drive has to be finished by tick 976.
        PhysicsSandbox reference = LoadedSandbox(request_);
        baseline_ = Counted(0, 1);
        baseline_.bestChanged = baseline_.bestValid = true;
        baseline_.bestState = reference.AdvanceTicks(kFinishTick).Value();
        baseline_.bestSnapshot = reference.CaptureState().Value();
        baseline_.bestScore = static_cast<double>(baseline_.bestState.finishTime->estimatedNs);
        baseline_.bestEvaluationTick = kFinishTick;
        baseline_.bestInputs = inputs_;
    }

    // Without a resolver the run has to confirm a winner from the state the session captured, so
    // the baseline needs a snapshot. With one, the winner is resolved through it instead.
    SearchResult Run(const SearchRunControl* control, SearchExecutionContext::CudaWinnerResolver resolver = {})
    {
        const SearchExecutionContext context{sandbox_, 10, mutator_, evaluator_, control, 12000, nullptr, 0.0,
                                             std::move(resolver), {}};
        return RunCudaBasicBruteForce(context, device_, settings_, {0, 12000}, 1010, branch_, inputs_, promote_, 0);
    }

    // Turns the outcome into text, so a run that wrongly succeeds fails the comparison with "no
    // exception" instead of passing unnoticed.
    std::string Failure(const SearchRunControl* control, SearchExecutionContext::CudaWinnerResolver resolver = {})
    {
        try {
            Run(control, std::move(resolver));
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no exception";
    }

    // Members are initialised in the order they are declared: the sandbox is loaded from the
    // request, and the inputs and the branch state are read from the sandbox. Moving one above its
    // source would read an object that is not yet built.
    SearchRequest request_;
    PhysicsSandbox sandbox_;
    InputEventList inputs_;
    PhysicsSandboxState branch_;
    ScriptedMutator mutator_;
    ScriptedEvaluator evaluator_;
    CudaSearchSettings settings_;
    bool promote_ = false;
    CudaSearchDevice device_;
    CudaSearchBatch baseline_;
    ScriptedSession::Script script_;
    // These three records keep growing over all runs of a test; a test that runs twice has to
    // clear them or look at the back.
    std::vector<CudaSearchSessionConfiguration> configurations_;
    std::vector<std::uint32_t> sizes_;
    std::vector<std::uint64_t> firstIds_;
};

TEST_F(RunCudaBasicBruteForceTest, FixedBatchesAdvanceTheIdsUntilTheIterationLimit)
{
    CapturedBaseline();
    const SearchRunControl control = Limited(1000);
    const SearchResult result = Run(&control);
    // Three full batches make 768 candidates, and the last is cut to the 232 that remain of 1000.
    EXPECT_EQ(sizes_, (std::vector<std::uint32_t>{256, 256, 256, 232}));
    EXPECT_EQ(firstIds_, (std::vector<std::uint64_t>{0, 256, 512, 768}));
    EXPECT_EQ(result.iterationCount, 1000u);
    // One more than the iterations, because the baseline is evaluated as well.
    EXPECT_EQ(result.evaluationCount, 1001u);
    // No batch reported a winner, so the result is the baseline, with its score and its state.
    EXPECT_FALSE(result.fromIteration);
    EXPECT_EQ(result.improvementCount, 0u);
    EXPECT_EQ(result.score.score, baseline_.bestScore);
    EXPECT_TRUE(SameStateView(result.view, baseline_.bestState));

    ASSERT_EQ(configurations_.size(), 1u);
    const CudaSearchSessionConfiguration& configuration = configurations_[0];
    EXPECT_EQ(configuration.maximumBatchSize, 256u);
    EXPECT_EQ(configuration.earliestMutationTimeMs, 1010);
    EXPECT_EQ(configuration.evaluationEndTimeMs, 12000);
    EXPECT_TRUE(configuration.captureBestState);
}

TEST_F(RunCudaBasicBruteForceTest, WinnersAreReplayedOnTheReferenceAndAWrongOneIsRejected)
{
    CapturedBaseline();
    ReferenceWinnerWorker worker(request_, SearchGame::Get().ReplayBytes(), {request_.replayPath});
    double claimedNs = 0.0;
    // The claimed time is captured by reference, so both runs below use the same script and differ
    // only in the claim.
    script_ = [&](std::uint64_t first, std::uint32_t count) {
        CudaSearchBatch batch = Counted(first, count);
        // Candidate 300 lies in the second batch, which covers the ids 256 to 511.
        if (first == 256) {
            batch.bestChanged = batch.bestValid = batch.bestIsMutation = true;
            batch.mutationImprovementCount = 1;
            batch.bestCandidateId = 300;
            batch.bestMutationCount = 1;
            batch.bestEvaluationTick = kFinishTick;
            batch.bestScore = claimedNs;
            // The winner carries the unchanged inputs, so a replay finishes exactly when the
            // baseline does. A claim 1000 ns earlier therefore contradicts the replay, while the
            // equal claim agrees with it.
            batch.bestInputs = inputs_;
        }
        return CudaSessionOutcome<CudaSearchBatch>::Success(std::move(batch));
    };
    const double finishNs = baseline_.bestScore;
    const SearchRunControl control = Limited(1024);

    claimedNs = finishNs - 1000.0;
    EXPECT_EQ(Failure(&control, worker.Resolver()), "reference winner finish time does not match CUDA");

    claimedNs = finishNs;
    sizes_.clear();
    const SearchResult result = Run(&control, worker.Resolver());
    EXPECT_TRUE(result.fromIteration);
    EXPECT_EQ(result.iterationIndex, 300u);
    // The improvement is counted although the score equals the baseline's, since the batch itself
    // says that the best has changed.
    EXPECT_EQ(result.improvementCount, 1u);
    EXPECT_EQ(result.score.score, finishNs);
    EXPECT_TRUE(SameStateView(result.state.View(), result.view));
    // With a resolver the device does not capture states.
    EXPECT_FALSE(configurations_.back().captureBestState);
}

TEST_F(RunCudaBasicBruteForceTest, APromotedWinnerSeedsTheNextSession)
{
    CapturedBaseline();
    promote_ = true;
    PhysicsSandbox reference = LoadedSandbox(request_);
    // Tick 500 is 5000 ms, or 5e9 ns, which is the score and the time the winner claims below. The
    // snapshot is captured at the same tick.
    const StateView at500 = reference.AdvanceTicks(500).Value();
    const PhysicsSandboxState snapshot = reference.CaptureState().Value();
    script_ = [&](std::uint64_t first, std::uint32_t count) {
        CudaSearchBatch batch = Counted(first, count);
        // Only the first batch has a winner, so there is one promotion and therefore two sessions
        // for the two batches.
        if (first == 0) {
            batch.bestChanged = batch.bestValid = batch.bestIsMutation = true;
            batch.mutationImprovementCount = 1;
            batch.bestCandidateId = 17;
            batch.bestEvaluationTick = 500;
            batch.bestScore = 5e9;
            batch.bestTimeMs = 5000;
            batch.bestState = at500;
            batch.bestSnapshot = snapshot;
            batch.bestInputs = inputs_;
        }
        return CudaSessionOutcome<CudaSearchBatch>::Success(std::move(batch));
    };
    const SearchRunControl control = Limited(512);
    const SearchResult result = Run(&control);

    ASSERT_EQ(configurations_.size(), 2u);
    // The first session starts without an incumbent; the second is opened with the winner's id,
    // tick and score, so its candidates compete with that winner.
    EXPECT_FALSE(configurations_[0].incumbent.has_value());
    ASSERT_TRUE(configurations_[1].incumbent.has_value());
    const CudaSearchIncumbent& incumbent = *configurations_[1].incumbent;
    EXPECT_TRUE(incumbent.mutation);
    EXPECT_EQ(incumbent.candidateId, 17u);
    EXPECT_EQ(incumbent.evaluationTick, 500u);
    EXPECT_EQ(incumbent.score, 5e9);
    EXPECT_TRUE(incumbent.preciseFinish);
    EXPECT_EQ(configurations_[1].maximumBatchSize, 256u);
    // Ids go on where they were.
    EXPECT_EQ(firstIds_, (std::vector<std::uint64_t>{0, 256}));
    EXPECT_EQ(result.iterationIndex, 17u);
    EXPECT_EQ(result.mutationCount, 0u);
}

TEST_F(RunCudaBasicBruteForceTest, FailuresAndCancellationsEndTheRun)
{
    CapturedBaseline();
    const SearchRunControl control = Limited(1000);
    // The session's diagnostic is kept and prefixed with the step that failed.
    script_ = [](std::uint64_t, std::uint32_t) { return CudaSessionOutcome<CudaSearchBatch>::Failure("device lost"); };
    EXPECT_EQ(Failure(&control), "executing CUDA search batch failed: device lost");

    // Cancellation arrives as a successful outcome with a flag set, not as a failure, so the run
    // has to look at the flag to end with SearchCancelled.
    script_ = [](std::uint64_t first, std::uint32_t count) {
        CudaSearchBatch batch = Counted(first, count);
        batch.cancelled = true;
        return CudaSessionOutcome<CudaSearchBatch>::Success(batch);
    };
    EXPECT_THROW(Run(&control), SearchCancelled);

    // A baseline without a captured state and no resolver cannot be confirmed.
    baseline_.bestSnapshot.reset();
    // The script still cancels every batch, so this message shows that the baseline is confirmed
    // before a batch can end the run.
    EXPECT_EQ(Failure(&control), "CUDA winner state was not captured");
}

TEST_F(RunCudaBasicBruteForceTest, CalibrationMeasuresGrowingBatchesAndSettlesOnTheBest)
{
    CapturedBaseline();
    settings_.calibrationEnabled = true;
    // Throughput peaks at 8 candidates; the device clock moves by each batch's time.
    std::int64_t clockNs = 0;
    // The clock and the script hold references to locals of this test, so they may only be called
    // while its body runs.
    device_.monotonicNowNs = [&clockNs] { return clockNs; };
    script_ = [&clockNs](std::uint64_t first, std::uint32_t count) {
        // The distance counts doublings away from 8. At 8 candidates it is 0, giving 1000 per
        // second and 8 ms for the batch; at 16 it is 1, giving 500 per second and 32 ms; at 1 it
        // is 3, giving 250 per second and 4 ms.
        const double distance = std::abs(std::log2(static_cast<double>(count)) - 3.0);
        const double throughput = 1000.0 / (1.0 + distance);
        // The clock moves nowhere else, so the time the run measures around a batch is exactly the
        // scripted one and the choice of size is repeatable.
        clockNs += static_cast<std::int64_t>(std::llround(count / throughput * 1e9));
        return CudaSessionOutcome<CudaSearchBatch>::Success(Counted(first, count));
    };
    std::vector<std::uint32_t> reported;
    std::vector<SearchStage> stages;
    SearchRunControl control = Limited(3000);
    control.cudaBatchSizeChanged = [&](std::uint32_t size) { reported.push_back(size); };
    control.progress = [&](const SearchProgress& progress) { stages.push_back(progress.stage); };
    const SearchResult result = Run(&control);

    ASSERT_GE(reported.size(), 5u);
    EXPECT_EQ(reported.front(), 1u);
    EXPECT_EQ(reported.back(), 8u);
    // After calibration every batch has the chosen size, but the last, which the limit cuts.
    ASSERT_GE(sizes_.size(), 2u);
    // The last batch may be cut by the limit, so the one before it is the one that shows the
    // settled size.
    EXPECT_EQ(sizes_[sizes_.size() - 2], 8u);
    EXPECT_LE(sizes_.back(), 8u);
    // Calibration opens its first session for a single candidate, not for the 256 in the settings.
    EXPECT_EQ(configurations_.at(0).maximumBatchSize, 1u);
    EXPECT_NE(std::find(stages.begin(), stages.end(), SearchStage::CalibratingCuda), stages.end());
    EXPECT_EQ(stages.back(), SearchStage::Searching);
    EXPECT_EQ(result.iterationCount, 3000u);
}

}  // namespace run_cuda_basic_brute_force_test
}  // namespace quenwick::test
