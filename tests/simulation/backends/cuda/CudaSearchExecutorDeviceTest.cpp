/*
 * Drives CudaSearchExecutor through creation, batches, reservation and destruction on a scripted
 * device, and checks what a caller sees: status, diagnostic, reported best and leftover
 * allocations. Failures are chosen by number, such as the third upload, so the tests also fix the
 * order in which the executor allocates and copies. The scripted summary and incumbent take the
 * place of kernel results. Mutation batches need either an evaluated baseline or an incumbent in
 * the configuration, and the tests use both ways.
 */
#include "simulation/gpu_layouts/CudaSearchExecutor.h"

#include "simulation/backends/cuda/CudaSearchExecutorFixture.h"
#include "simulation/backends/cuda/ScriptedSearchDevice.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace cuda_search_executor_device_test {

using namespace vantorel::simulation;
using cudatest::CudaSearchKernel;
using cudatest::ExecutorFixture;
using cudatest::ScriptedSearchDevice;

// Holds the device that an executor works on. The tests create the executor after this object, so
// it is destroyed first and can still release its buffers.
struct ScriptedRun {
    ExecutorFixture fixture;
    ScriptedSearchDevice device;
    std::string diagnostic;

    std::optional<CudaSearchExecutor> Create()
    {
        return CudaSearchExecutor::CreateOnDevice(device, *fixture.configuration, &diagnostic);
    }

    // Sets the summary that batches read back, and it stays in force for later batches until
    // replaced. The status keeps its default, which counts as success. The counts are fixed and do
    // not follow the batch size.
    void ScriptSuccess(bool hasBest, u32 bestInputCount)
    {
        cuda_search_detail::DeviceBatchSummary summary;
        summary.evaluatedCandidateCount = 1;
        summary.evaluatorCalls = 10;
        summary.mutationImprovementCount = 3;
        summary.hasBest = hasBest;
        // A best found is also reported as newly changed; tests of a kept incumbent clear this
        // flag afterwards.
        summary.bestChanged = hasBest;
        summary.bestInputCount = bestInputCount;
        summary.bestCandidateId = 2;
        summary.bestMutation = true;
        device.summary = summary;
    }
};

TEST(CudaSearchExecutorDevice, CreationFillsTheResidentStateAndReleasesItWithTheExecutor)
{
    // The inner scope ends the executor's life before the device's, so that the device can be
    // inspected after the release.
    ScriptedRun run;
    {
        std::optional<CudaSearchExecutor> executor = run.Create();
        ASSERT_TRUE(executor.has_value()) << run.diagnostic;
        EXPECT_TRUE(run.diagnostic.empty());
        EXPECT_EQ(executor->BatchCapacity(), 4u);
        EXPECT_NE(run.device.mappedWord, nullptr);
        // Branch state, controls, ticks, window inputs, modifier, the compact
        // index both ways, evaluator; then the incumbent's three words.
        EXPECT_EQ(run.device.copiesToDevice, 8 + 3);
        // The fixture has no incumbent, so a mutation batch must wait for the baseline.
        const CudaSearchBatchExecution refused = executor->RunBatch(0, 1, false);
        EXPECT_EQ(refused.status, CudaSearchStatus::InvalidArgument);
        EXPECT_EQ(refused.diagnostic, "CUDA baseline must be evaluated before mutation batches");
        // A refused batch still reports the resident memory: the live allocations plus 4 bytes.
        EXPECT_EQ(refused.residentDeviceBytes, run.device.LiveBytes() + 4);
    }
    EXPECT_TRUE(run.device.live.empty());
    EXPECT_EQ(run.device.mappedWord, nullptr);
}

// A first run counts the allocations of a successful creation. Each number from 1 to that count
// then fails once in a run of its own, which covers a partial creation at every stage.
TEST(CudaSearchExecutorDevice, EveryFailedAllocationLeavesNothingBehind)
{
    ScriptedRun probe;
    ASSERT_TRUE(probe.Create().has_value());
    const int allocations = probe.device.allocations;
    for (int failing = 1; failing <= allocations; ++failing) {
        ScriptedRun run;
        run.device.failAllocation = failing;
        EXPECT_FALSE(run.Create().has_value()) << failing;
        // The storage for the winner reduction is allocated last and has its own message. An
        // allocation added after it would break this rule.
        const bool reduction = failing == allocations;
        EXPECT_EQ(run.diagnostic, reduction ? "CUDA winner reduction allocation failed"
                                            : "CUDA resident search allocation failed")
            << failing;
        EXPECT_TRUE(run.device.live.empty()) << failing;
    }
}

TEST(CudaSearchExecutorDevice, DeviceFailuresAreReportedWithTheStepAndTheRuntimeError)
{
    // Copies are numbered from 1, and 0 leaves that failure switched off. The uploads follow the
    // order of creation: 1 is the branch state, 3 the ticks, 7 the compact offsets, 8 the
    // evaluator and 9 the first of the incumbent's three words. A new upload in between shifts the
    // numbers after it.
    const struct {
        int copyToDevice;
        int copyToHost;
        int reductionError;
        std::string text;
    } cases[] = {
        {0, 1, 0, "reading CUDA static configuration failed: cudaErrorMemoryAllocation (out of memory)"},
        {1, 0, 0, "uploading CUDA branch state failed: cudaErrorMemoryAllocation (out of memory)"},
        {3, 0, 0, "uploading CUDA baseline ticks failed: cudaErrorMemoryAllocation (out of memory)"},
        {7, 0, 0, "uploading CUDA compact input offsets failed: cudaErrorMemoryAllocation (out of memory)"},
        {8, 0, 0, "uploading CUDA evaluator configuration failed: cudaErrorMemoryAllocation (out of memory)"},
        {9, 0, 0, "initializing CUDA search state failed: cudaErrorMemoryAllocation (out of memory)"},
        {0, 0, ScriptedSearchDevice::LaunchFailure,
         "sizing CUDA winner reduction failed: cudaErrorLaunchFailure (unspecified launch failure)"},
    };
    // Each case gets a new device, so its copy counters start from zero.
    for (const auto& testCase : cases) {
        ScriptedRun run;
        run.device.failCopyToDevice = testCase.copyToDevice;
        run.device.failCopyToHost = testCase.copyToHost;
        run.device.reductionError = testCase.reductionError;
        EXPECT_FALSE(run.Create().has_value());
        EXPECT_EQ(run.diagnostic, testCase.text);
        EXPECT_TRUE(run.device.live.empty());
    }
}

TEST(CudaSearchExecutorDevice, ABaselineRunsEveryKernelAndReportsTheBestWithAbsoluteTimes)
{
    ScriptedRun run;
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value()) << run.diagnostic;
    // The 2 is the number of incumbent inputs to read back and matches the two events set below.
    run.ScriptSuccess(true, 2);
    run.device.incumbentSample.score = 12.5;
    run.device.incumbentSample.evaluationTick = 4;
    // These times count from the boundary at 1010 ms, as the kernels leave them. The executor adds
    // the boundary, so 0 and 30 are reported as 1010 and 1040.
    run.device.incumbentInputs = {cudatest::Event(0, 4, 2, 9), cudatest::Event(30, 4, 2, 8)};
    const CudaSearchBatchExecution baseline = executor->EvaluateBaseline();
    ASSERT_EQ(baseline.status, CudaSearchStatus::Success) << baseline.diagnostic;
    EXPECT_EQ(run.device.launched,
              (std::vector<CudaSearchKernel>{CudaSearchKernel::SeedCandidateBestSamples,
                                             CudaSearchKernel::GenerateSearchCandidates,
                                             CudaSearchKernel::CaptureSearchWinnerState,
                                             CudaSearchKernel::FinalizeSearchBatch}));
    EXPECT_EQ(run.device.simulationBlocks, (std::vector<u32>{1}));
    const CudaSimulationKernelArguments& arguments = run.device.simulationArguments;
    EXPECT_TRUE(arguments.baseline);
    EXPECT_EQ(arguments.candidateCount, 1u);
    EXPECT_EQ(arguments.branchTimeMs, 1000);
    // The boundary lies one tick of 10 ms after the branch at 1000.
    EXPECT_EQ(arguments.mutableBoundaryMs, 1010);
    EXPECT_EQ(arguments.evaluationTickCount, 10u);
    EXPECT_EQ(arguments.baselineTickCount, 10u);
    EXPECT_EQ(arguments.windowInputCount, 2u);
    EXPECT_EQ(arguments.windowEventCapacity, 13u);
    EXPECT_EQ(arguments.compactInputCount, 2u);
    EXPECT_TRUE(arguments.flags.compactSteering);
    EXPECT_FALSE(arguments.flags.sparseEvents || arguments.flags.coalescedEdits);
    EXPECT_EQ(arguments.editStorage.slots[0], nullptr);
    // The scratch is described with the executor's capacity of 4, not with this batch's single
    // candidate.
    EXPECT_EQ(arguments.collision.capacity, 4u);
    EXPECT_EQ(arguments.conditionProgram, nullptr);
    EXPECT_NE(arguments.branchState, nullptr);
    EXPECT_EQ(arguments.cancellation, run.device.mappedWord);
    // The script reports 3 improvements, but a baseline contains no mutations, so the executor
    // returns 0. The mutation batch at the end of the test reads the same summary and does return
    // 3.
    EXPECT_EQ(baseline.mutationImprovementCount, 0u);
    EXPECT_EQ(baseline.evaluatorCalls, 10u);
    EXPECT_GT(baseline.hostToDeviceBytes, 0u);
    ASSERT_TRUE(baseline.best.valid);
    EXPECT_TRUE(baseline.best.stateCaptured);
    EXPECT_EQ(baseline.best.score, 12.5);
    EXPECT_EQ(baseline.best.evaluationTick, 4u);
    std::vector<s32> times;
    for (const CudaSearchInputEvent& event : baseline.best.inputs) {
        times.push_back(event.timeMs);
    }
    // Prefix, the incumbent's window at the boundary, then the tail.
    EXPECT_EQ(times, (std::vector<s32>{0, 500, 1010, 1040, 5000}));
    EXPECT_EQ(baseline.kernelMilliseconds, 7.0);
    EXPECT_EQ(baseline.simulationThreadsPerBlock, 32u);
    EXPECT_EQ(baseline.simulationTheoreticalOccupancy, 4.0 * 32.0 / 1024.0);
    // The events created for timing and polling must be gone once the batch has returned.
    EXPECT_EQ(run.device.liveEvents, 0);

    // The refusal has no lasting effect: the mutation batch after it runs normally.
    EXPECT_EQ(executor->EvaluateBaseline().diagnostic, "CUDA baseline was already evaluated");
    const CudaSearchBatchExecution batch = executor->RunBatch(1, 4, false);
    EXPECT_EQ(batch.status, CudaSearchStatus::Success);
    EXPECT_EQ(batch.mutationImprovementCount, 3u);
}

TEST(CudaSearchExecutorDevice, BatchRequestsOutsideTheExecutorAreRefused)
{
    ScriptedRun run;
    // A seeded incumbent counts as an evaluated baseline, which is why EvaluateBaseline is refused
    // below and mutation batches are accepted at once.
    run.fixture.configuration->incumbent = CudaSearchIncumbent{true, 9, 2, 1, 3.0, 0.0, 0.0, 0.0, false};
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value()) << run.diagnostic;
    EXPECT_EQ(executor->EvaluateBaseline().diagnostic, "CUDA baseline was already evaluated");
    constexpr u64 last = std::numeric_limits<u64>::max();
    // Two candidates from the largest ID would need max and max + 1, and the second does not fit
    // in 64 bits. One candidate at max is accepted further down, so the limit applies to the last
    // ID used, not to the one after it.
    EXPECT_EQ(executor->RunBatch(last, 2, false).diagnostic, "CUDA candidate ID range overflow");
    // With a capacity of 4, the sizes 1 to 4 are valid. Zero and five are the nearest values
    // outside, and 4 is accepted below.
    EXPECT_EQ(executor->RunBatch(0, 0, false).diagnostic, "invalid CUDA search batch size");
    EXPECT_EQ(executor->RunBatch(0, 5, false).diagnostic, "invalid CUDA search batch size");
    // No summary scripted: the device's empty summary reports success.
    EXPECT_EQ(executor->RunBatch(last, 1, false).status, CudaSearchStatus::Success);
    EXPECT_EQ(executor->RunBatch(0, 4, false).status, CudaSearchStatus::Success);
}

// Creation writes a seeded incumbent's sample but not its state: the state
// is reported only once a batch has replaced the incumbent with a winner of
// its own.
TEST(CudaSearchExecutorDevice, ASeededIncumbentsStateIsReportedOnlyOnceABatchReplacedIt)
{
    ScriptedRun run;
    run.fixture.configuration->incumbent = CudaSearchIncumbent{true, 9, 2, 1, 3.0, 0.0, 0.0, 0.0, false};
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value()) << run.diagnostic;
    run.ScriptSuccess(true, 2);
    // Overrides ScriptSuccess: there is a best, but it is still the seeded incumbent. Its score is
    // valid while no state for it has been captured.
    run.device.summary->bestChanged = false;
    const CudaSearchBatchExecution kept = executor->RunBatch(0, 4, false);
    ASSERT_TRUE(kept.best.valid);
    EXPECT_FALSE(kept.best.stateCaptured);
    run.device.summary->bestChanged = true;
    EXPECT_TRUE(executor->RunBatch(4, 4, false).best.stateCaptured);
    // Nothing changes in this third batch, yet the state is still reported, because the second
    // batch left a captured one for the same incumbent.
    run.device.summary->bestChanged = false;
    EXPECT_TRUE(executor->RunBatch(8, 4, false).best.stateCaptured);
}

TEST(CudaSearchExecutorDevice, AProbeThatAsksToStopSetsTheMappedWordOnceWhileTheBatchRuns)
{
    ScriptedRun run;
    run.fixture.configuration->incumbent = CudaSearchIncumbent{};
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value()) << run.diagnostic;
    // The batch is found running three times before it is finished, which gives four polls in all.
    run.device.notReadyPolls = 3;
    int calls = 0;
    // The probe asks for a stop on its second call. It must not be called again after that,
    // although two more polls still find the batch running.
    const CudaSearchBatchExecution batch = executor->RunBatch(0, 2, [&] { return ++calls == 2; });
    // The status comes from the scripted summary, so setting the word does not by itself make the
    // batch cancelled.
    EXPECT_EQ(batch.status, CudaSearchStatus::Success);
    // Once before the launch, once at the first poll that found the batch running.
    EXPECT_EQ(calls, 2);
    // The word is noted as a poll begins: 0 at the first, before the probe has answered, and 1
    // from the second on.
    EXPECT_EQ(run.device.wordAtPolls, (std::vector<u32>{0, 1, 1, 1}));
    EXPECT_EQ(run.device.sleeps, 3);
}

TEST(CudaSearchExecutorDevice, AFailedLaunchEndsTheBatchAndReleasesItsEvents)
{
    ScriptedRun run;
    run.fixture.configuration->incumbent = CudaSearchIncumbent{};
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value()) << run.diagnostic;
    // Stays in force until it is set back to 0 below.
    run.device.simulationError = ScriptedSearchDevice::LaunchFailure;
    const CudaSearchBatchExecution batch = executor->RunBatch(0, 1, false);
    EXPECT_EQ(batch.status, CudaSearchStatus::DeviceFailure);
    EXPECT_EQ(batch.diagnostic,
              "launching CUDA simulation kernel failed: cudaErrorLaunchFailure (unspecified launch failure)");
    EXPECT_EQ(run.device.liveEvents, 0);

    run.device.simulationError = 0;
    // Events are counted over the device's whole life, so the number is relative to those already
    // created. The third event of the next batch fails, and the two before it have to be released.
    run.device.failEvent = run.device.events + 3;
    const CudaSearchBatchExecution noEvents = executor->RunBatch(0, 1, false);
    EXPECT_EQ(noEvents.diagnostic, "CUDA search event creation failed");
    EXPECT_EQ(run.device.liveEvents, 0);

    cuda_search_detail::DeviceBatchSummary cancelled;
    // The summary carries the status as a plain number, which the executor turns back into the
    // name in its message. The same executor has gone through two failures by now and still runs
    // batches.
    cancelled.status = static_cast<s32>(CudaSearchStatus::Cancelled);
    run.device.summary = cancelled;
    EXPECT_EQ(executor->RunBatch(0, 1, false).diagnostic, "CUDA search batch status: cancelled");
}

TEST(CudaSearchExecutorDevice, ReservationGrowsTheCapacityOrLeavesTheExecutorAsItWas)
{
    ScriptedRun run;
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value()) << run.diagnostic;
    const u64 bytesBefore = run.device.LiveBytes();
    // Starts with text in it to show that a successful call clears the caller's string.
    std::string diagnostic = "stale";
    // A request below the present capacity succeeds without shrinking anything.
    EXPECT_TRUE(executor->ReserveBatchCapacity(2, &diagnostic));
    EXPECT_TRUE(diagnostic.empty());
    EXPECT_EQ(executor->BatchCapacity(), 4u);
    EXPECT_FALSE(executor->ReserveBatchCapacity(0, &diagnostic));
    EXPECT_EQ(diagnostic, "CUDA batch capacity must be positive");

    // Fails the fifth allocation of the reservation, so the four before it must be returned and
    // the old buffers kept. The count then moves past this number, which lets the next reservation
    // succeed.
    run.device.failAllocation = run.device.allocations + 5;
    EXPECT_FALSE(executor->ReserveBatchCapacity(64, &diagnostic));
    EXPECT_EQ(diagnostic, "CUDA calibration could not reserve a larger real batch");
    EXPECT_EQ(executor->BatchCapacity(), 4u);
    EXPECT_EQ(run.device.LiveBytes(), bytesBefore);

    EXPECT_TRUE(executor->ReserveBatchCapacity(64, &diagnostic)) << diagnostic;
    EXPECT_EQ(executor->BatchCapacity(), 64u);
    EXPECT_GT(run.device.LiveBytes(), bytesBefore);
    // Destroys the caller's configuration to show that the executor no longer needs it after
    // creation and reservation.
    run.fixture.configuration.reset();
    EXPECT_EQ(executor->RunBatch(0, 64, false).diagnostic, "CUDA baseline must be evaluated before mutation batches");
    // The reported size follows the enlarged buffers, even for a refused batch.
    EXPECT_EQ(executor->RunBatch(0, 64, false).residentDeviceBytes, run.device.LiveBytes() + 4);
}

// Whether there is a condition is settled at creation, so the two situations need two executors.
TEST(CudaSearchExecutorDevice, ConditionTimesChangeOnlyWithAConditionAndFiniteValues)
{
    ScriptedRun run;
    std::optional<CudaSearchExecutor> executor = run.Create();
    ASSERT_TRUE(executor.has_value());
    EXPECT_FALSE(executor->UpdateConditionTimes(1.0, 2.0));
    ScriptedRun withCondition;
    // A program of one default instruction is enough to count as a condition.
    withCondition.fixture.configuration->condition = CudaSearchConditionConfiguration{{CudaSearchConditionInstruction{}}};
    std::optional<CudaSearchExecutor> conditioned = withCondition.Create();
    ASSERT_TRUE(conditioned.has_value()) << withCondition.diagnostic;
    EXPECT_TRUE(conditioned->UpdateConditionTimes(1.0, 2.0));
    // One bad value is enough for a refusal: NaN is tried as the first argument and infinity as
    // the second, each beside a finite one.
    EXPECT_FALSE(conditioned->UpdateConditionTimes(std::numeric_limits<double>::quiet_NaN(), 2.0));
    EXPECT_FALSE(conditioned->UpdateConditionTimes(1.0, std::numeric_limits<double>::infinity()));
}

}  // namespace cuda_search_executor_device_test
