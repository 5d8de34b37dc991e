/*
 * Tests ExecuteCudaTimelineBatchOn and CountCudaTimelineCandidate without a GPU. Inputs builds
 * candidates with recognisable ids, cursors and tick times, a ScriptedTimelineDevice runs lambdas
 * in place of kernels and records allocations, copies and launches, and the tests compare those
 * records with the returned batch result. Failures are injected by call number, so the
 * expectations depend on the exact order and number of the executor's device calls; adding or
 * moving one shifts the numbers in the failure tests. The second half covers the finish
 * refinement, a second launch that reuses buffers of the first.
 */
#include "simulation/backends/cuda/CudaTimelineExecutor.h"
#include "simulation/backends/cuda/ScriptedTimelineDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cuda_timeline_executor_test {

using namespace vantorel::simulation;
using cuda_timeline_detail::DeviceTimelineDescriptor;
using cuda_timeline_detail::DeviceTimelineResult;
using cudatest::ScriptedTimelineDevice;

// Bytes one candidate takes in the state buffer. It is a written number, not a sizeof, so a change
// to the state's layout shows up as failed size expectations.
constexpr u64 StateBytes = 62728;
// Bytes of collision scratch per candidate. Scratch counts towards allocations and the peak, but
// not towards transfers in either direction.
constexpr u64 ScratchBytes = 55524;
// Tail of the diagnostic when a copy fails; the executor puts the name of the step in front of it.
const std::string OutOfMemory = " failed: cudaErrorMemoryAllocation (out of memory)";
// The same tail for a failed launch, event record or wait.
const std::string LaunchFailure = " failed: cudaErrorLaunchFailure (unspecified launch failure)";

// Candidates with `ticks[i]` ticks each, every `observeEvery`-th observed,
// each state marked with its index.
std::vector<CudaCandidateTimelineInput> Inputs(const std::vector<u32>& ticks, u32 observeEvery = 2)
{
    std::vector<CudaCandidateTimelineInput> inputs(ticks.size());
    for (std::size_t c = 0; c < ticks.size(); ++c) {
        // Ids start at 10 so that an id can't be mistaken for an index: index 0 has id 10.
        inputs[c].initialState.candidateId = static_cast<u32>(10 + c);
        // Cursors lie 100 apart, so a final value names both the candidate and the ticks it ran:
        // candidate 2 with two ticks ends at 202.
        inputs[c].initialState.controlCursor = 100 * c;
        for (u32 t = 0; t < ticks[c]; ++t) {
            CudaControlTick tick;
            // Times restart at 0 for each candidate, so a tick's time tells its place within its
            // candidate, not within the concatenated batch.
            tick.timeMs = 10 * t;
            // Zero means no tick is observed, and testing it first keeps the modulo from dividing
            // by zero. With 2, three ticks observe t = 0 and t = 2, giving two slots; two ticks
            // give one.
            tick.observe = observeEvery != 0 && t % observeEvery == 0 ? 1 : 0;
            inputs[c].ticks.push_back(tick);
        }
    }
    return inputs;
}

// A timeline kernel that runs every candidate to its end: each state's
// cursor moved by its tick count, one observation per slot marked with the
// candidate and slot, and `reported` observations reported (its slots when
// none is given).
std::function<void(cuda_timeline_detail::ExecuteTimelineParameters&)> Completing(std::vector<u32> reported = {})
{
    // The counts are captured by value because the kernel runs long after Completing has returned.
    return [reported](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        for (u32 c = 0; c < p.candidateCount; ++c) {
            const DeviceTimelineDescriptor& d = p.descriptors[c];
            // Adds to the cursor instead of setting it, so the final value is right only if the
            // initial state was uploaded first.
            p.states[c].controlCursor += d.tickCount;
            for (u32 o = 0; o < d.observationCount; ++o) {
                // All candidates share one observation array, and firstObservation is where this
                // candidate's slots begin. The mark 1000 * c + o lets a test see whose slot it got
                // back.
                p.observations[d.firstObservation + o].finishTickMs = 1000 * c + o;
            }
            DeviceTimelineResult& r = p.results[c];
            r.status = static_cast<u32>(CudaTimelineStatus::Success);
            r.executedTickCount = d.tickCount;
            // The list may be shorter than the batch, and later candidates then report all their
            // slots. A number above the slots is passed on unclipped, which leaves the limiting to
            // the executor.
            r.observationCount = c < reported.size() ? reported[c] : d.observationCount;
        }
    };
}

// Checks both kinds of device resource, memory blocks and events, since a path that ends early
// could release one and leave the other.
bool NothingLeftOnTheDevice(const ScriptedTimelineDevice& device)
{
    return device.live.empty() && device.liveEvents == 0;
}

TEST(CudaTimelineExecutor, AnInvalidBatchTouchesNoDevice)
{
    const std::vector<CudaCandidateTimelineInput> one = Inputs({2});
    // Only the address matters here: the scripted kernels never read through the scene or
    // configuration pointer, so one int can serve as both.
    const int block = 0;
    // Each case breaks a single argument and keeps the other two valid, so no check can hide
    // behind another.
    const struct {
        const char* name;
        const void* scene;
        const void* configuration;
        std::span<const CudaCandidateTimelineInput> candidates;
    } cases[] = {
        {"no scene", nullptr, &block, one},
        {"no configuration", &block, nullptr, one},
        {"no candidates", &block, &block, {}},
    };
    for (const auto& c : cases) {
        ScriptedTimelineDevice device;
        const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, c.scene, c.configuration, c.candidates, false);
        EXPECT_EQ(result.status, CudaTimelineStatus::InvalidArgument) << c.name;
        EXPECT_EQ(result.diagnostic, "invalid CUDA timeline batch") << c.name;
        EXPECT_TRUE(result.candidates.empty()) << c.name;
        EXPECT_EQ(result.metrics.candidateCount, 0u) << c.name;
        // No allocation at all means the arguments are checked before the device is first used.
        EXPECT_EQ(device.allocations, 0) << c.name;
    }
}

// A batch's limits over the running totals of its candidates: exactly the
// limit is accepted, one more is refused and leaves the totals.
TEST(CudaTimelineExecutor, TheBatchLimitsCountEveryCandidatesTicksAndObservedTicks)
{
    u64 ticks = 0;
    u64 observed = 0;
    // The two calls together fill both limits exactly: 60,000,000 + 40,000,000 ticks and 6,000,000
    // + 4,000,000 observed ticks.
    EXPECT_EQ(CountCudaTimelineCandidate(60000000, 6000000, ticks, observed), nullptr);
    EXPECT_EQ(CountCudaTimelineCandidate(40000000, 4000000, ticks, observed), nullptr);
    EXPECT_EQ(ticks, 100000000u);
    EXPECT_EQ(observed, 10000000u);
    // Observes nothing, so only the tick limit can refuse it: the total would become 100,000,001.
    EXPECT_STREQ(CountCudaTimelineCandidate(1, 0, ticks, observed), "CUDA timeline tick capacity exceeded");
    EXPECT_EQ(ticks, 100000000u);

    ticks = 0;
    // One below the observation limit, with the ticks reset to 0, so that the tick limit plays no
    // part in the refusal that follows.
    observed = 9999999;
    EXPECT_EQ(CountCudaTimelineCandidate(1, 1, ticks, observed), nullptr);
    EXPECT_STREQ(CountCudaTimelineCandidate(1, 1, ticks, observed), "CUDA observation capacity exceeded");
    // The refused candidate's tick would have fitted by itself, but it isn't added either: both
    // totals move or neither does.
    EXPECT_EQ(ticks, 1u);
    EXPECT_EQ(observed, 10000000u);
}

// All candidates in one launch: one state, descriptor, result and scratch
// record each, the ticks concatenated, one observation slot per observed
// tick; every buffer released after.
TEST(CudaTimelineExecutor, ABatchRunsInOneLaunchOverBuffersSizedByItsTicks)
{
    // The candidate in the middle has no ticks, which tests the running offsets around an empty
    // range. The batch holds 5 ticks and 2 + 0 + 1 = 3 observation slots.
    const std::vector<CudaCandidateTimelineInput> inputs = Inputs({3, 0, 2});
    const int scene = 0;
    const int configuration = 0;
    ScriptedTimelineDevice device;
    std::vector<DeviceTimelineDescriptor> descriptors;
    std::vector<DeviceTimelineResult> uploadedResults;
    // Starts at a value that differs from the expected 1, so the check fails if the kernel never
    // ran.
    u32 word = 7;
    device.timeline = [&](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        // Copied while the kernel runs, because the device buffers are gone once the executor
        // returns.
        descriptors.assign(p.descriptors, p.descriptors + p.candidateCount);
        uploadedResults.assign(p.results, p.results + p.candidateCount);
        word = *p.cancellation;
        EXPECT_EQ(p.deviceScene, &scene);
        EXPECT_EQ(p.deviceStaticConfiguration, &configuration);
        EXPECT_EQ(device.BytesAt(p.collisionScratch), 3 * ScratchBytes);
        EXPECT_EQ(p.states[2].candidateId, 12u);
        // Tick 4 of the concatenated array is the second tick of candidate 2 (3 + 0 + 1), hence a
        // time of 10.
        EXPECT_EQ(p.ticks[4].timeMs, 10u);
        // Must come after the copies above, since it overwrites the results that the executor
        // uploaded.
        Completing()(p);
    };
    // The last argument asks for cancellation and reaches the kernel as word 1. The scripted
    // kernel ignores the word, so the batch still succeeds.
    const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &scene, &configuration, inputs, true);

    EXPECT_EQ(result.status, CudaTimelineStatus::Success);
    EXPECT_EQ(result.diagnostic, "CUDA timeline kernel completed with status success");
    // One letter per launch, T for the timeline and R for the refinement. No candidate completes
    // the race here, so no R follows.
    EXPECT_EQ(device.launched, "T");
    EXPECT_EQ(device.launchBlocks, std::vector<u32>{3});
    EXPECT_EQ(word, 1u);
    ASSERT_EQ(descriptors.size(), 3u);
    // Columns are first tick, tick count, first observation and observation count. The empty
    // candidate 1 still gets the running offsets 3 and 2, and candidate 2 starts at the same ones.
    const u64 expected[3][4] = {{0, 3, 0, 2}, {3, 0, 2, 0}, {3, 2, 2, 1}};
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(descriptors[c].firstTick, expected[c][0]) << c;
        EXPECT_EQ(descriptors[c].tickCount, expected[c][1]) << c;
        EXPECT_EQ(descriptors[c].firstObservation, expected[c][2]) << c;
        EXPECT_EQ(descriptors[c].observationCount, expected[c][3]) << c;
        // Results go up already marked as failed, with no failure tick, so a candidate whose
        // result the kernel leaves unwritten can't be read as a success.
        EXPECT_EQ(uploadedResults[c].status, static_cast<u32>(CudaTimelineStatus::InvalidArgument));
        EXPECT_EQ(uploadedResults[c].failureTick, 0xFFFFFFFFu);
        EXPECT_EQ(uploadedResults[c].observationCount, 0u);
    }
    // In order: states, descriptors, ticks, observations, results, collision scratch and the
    // cancellation word. The failure tests count allocations in this order.
    const std::vector<u64> allocations = {3 * StateBytes, 3 * 32, 5 * 72, 3 * 64, 3 * 24, 3 * ScratchBytes, 4};
    EXPECT_EQ(device.allocationSizes, allocations);
    // Observations and scratch are missing because the kernel fills them; nothing is uploaded for
    // either.
    EXPECT_EQ(device.copyToDeviceSizes, (std::vector<u64>{3 * StateBytes, 3 * 32, 5 * 72, 3 * 24, 4}));
    // States come back first, then results, then observations. The metrics test for a failed batch
    // relies on this order.
    EXPECT_EQ(device.copyToHostSizes, (std::vector<u64>{3 * StateBytes, 3 * 24, 3 * 64}));

    const CudaTimelineExecutionMetrics& m = result.metrics;
    EXPECT_EQ(m.candidateCount, 3u);
    EXPECT_EQ(m.tickCount, 5u);
    EXPECT_EQ(m.observationCapacity, 3u);
    EXPECT_EQ(m.hostToDeviceBytes, 3 * StateBytes + 3 * 32 + 5 * 72 + 3 * 24 + 4);
    EXPECT_EQ(m.deviceToHostBytes, 3 * StateBytes + 3 * 24 + 3 * 64);
    // The peak equals the sum of all seven allocations, as they are all held at the same time.
    EXPECT_EQ(m.peakDeviceBytes, 3 * StateBytes + 3 * 32 + 5 * 72 + 3 * 64 + 3 * 24 + 3 * ScratchBytes + 4);
    // The scripted device yields exactly 1.0 per launch, so this value can be compared exactly,
    // while the other times only get a lower bound.
    EXPECT_EQ(m.kernelMilliseconds, 1.0);
    EXPECT_GE(m.allocationMilliseconds, 0.0);
    EXPECT_GE(m.transferMilliseconds, 0.0);
    EXPECT_GE(m.synchronizationMilliseconds, 0.0);

    ASSERT_EQ(result.candidates.size(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
        const CudaCandidateTimelineOutput& output = result.candidates[c];
        EXPECT_EQ(output.status, CudaTimelineStatus::Success);
        EXPECT_EQ(output.executedTickCount, inputs[c].ticks.size());
        EXPECT_EQ(output.finalState.controlCursor, 100 * c + inputs[c].ticks.size());
        ASSERT_EQ(output.observations.size(), expected[c][3]);
        for (std::size_t o = 0; o < output.observations.size(); ++o) {
            EXPECT_EQ(output.observations[o].finishTickMs, 1000 * c + o);
        }
    }
    // Equal but for the candidate id: the smaller one wins.
    EXPECT_EQ(result.winnerCandidateIndex, std::optional<std::size_t>{0});
    EXPECT_EQ(result.winnerCandidateId, std::optional<u32>{10});
    EXPECT_TRUE(NothingLeftOnTheDevice(device));
}

TEST(CudaTimelineExecutor, ABatchWithoutObservedTicksAllocatesNoObservationsAndNoTicksAllocatesNoTicks)
{
    const int block = 0;
    // Without observed ticks the observation buffer is left out, and without ticks the tick buffer
    // too. The kernel then sees null pointers for them, not empty blocks.
    for (const u32 ticks : {0u, 2u}) {
        const std::vector<CudaCandidateTimelineInput> inputs = Inputs({ticks}, 0);
        ScriptedTimelineDevice device;
        device.timeline = [&](cuda_timeline_detail::ExecuteTimelineParameters& p) {
            EXPECT_EQ(p.observations, nullptr);
            EXPECT_EQ(p.ticks == nullptr, ticks == 0);
            Completing()(p);
        };
        const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
        EXPECT_EQ(result.status, CudaTimelineStatus::Success) << ticks;
        // Of the usual seven allocations, two ticks leave six (no observations) and zero ticks
        // leave five (no ticks either).
        EXPECT_EQ(device.allocations, ticks == 0 ? 5 : 6);
        ASSERT_EQ(result.candidates.size(), 1u);
        EXPECT_TRUE(result.candidates[0].observations.empty());
        EXPECT_EQ(result.metrics.observationCapacity, 0u);
        EXPECT_TRUE(NothingLeftOnTheDevice(device));
    }
}

// A candidate gets the observations it reported, never more than its
// slots.
TEST(CudaTimelineExecutor, ACandidateGetsTheObservationsItReportedUpToItsSlots)
{
    const int block = 0;
    const std::vector<CudaCandidateTimelineInput> inputs = Inputs({4, 2});
    ScriptedTimelineDevice device;
    // The candidates own 2 and 1 slots. The first reports fewer than it has, the second reports 5
    // and must be cut down to 1.
    device.timeline = Completing({1, 5});
    const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
    ASSERT_EQ(result.candidates.size(), 2u);
    ASSERT_EQ(result.candidates[0].observations.size(), 1u);
    EXPECT_EQ(result.candidates[0].observations[0].finishTickMs, 0u);
    ASSERT_EQ(result.candidates[1].observations.size(), 1u);
    // The mark 1000 shows that candidate 1 is read from its own first slot, index 2 of the shared
    // array, even though candidate 0 used only one of its two slots.
    EXPECT_EQ(result.candidates[1].observations[0].finishTickMs, 1000u);
}

// A candidate's own failure is no batch failure: every output comes back,
// the batch takes the first failing status, the winner is a successful one.
TEST(CudaTimelineExecutor, TheBatchTakesTheFirstFailingStatusAndTheWinnerIsAmongTheSuccessful)
{
    const int block = 0;
    const std::vector<CudaCandidateTimelineInput> inputs = Inputs({3, 3, 3});
    ScriptedTimelineDevice device;
    device.timeline = [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        // Fills in a complete, successful run first; the lines below then overwrite only what this
        // test is about.
        Completing()(p);
        const CudaTimelineStatus statuses[] = {CudaTimelineStatus::Cancelled, CudaTimelineStatus::Success,
                                               CudaTimelineStatus::UnsupportedPhysicsTransition};
        for (u32 c = 0; c < 3; ++c) {
            p.results[c].status = static_cast<u32>(statuses[c]);
        }
        p.results[0].failureTick = 1;
        p.results[0].failureDetail = 77;
        p.results[0].executedTickCount = 1;
        p.results[0].executedRespawnCount = 2;
        // Changes the id on the device from 11 to 41, to show that the winner's id is taken from
        // the returned state and not from the input.
        p.states[1].candidateId = 41;
    };
    const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
    // First means lowest index: candidate 0 is cancelled and candidate 2 has a different failure,
    // so the batch reports the cancellation.
    EXPECT_EQ(result.status, CudaTimelineStatus::Cancelled);
    EXPECT_EQ(result.diagnostic, "CUDA timeline kernel completed with status cancelled");
    ASSERT_EQ(result.candidates.size(), 3u);
    const CudaCandidateTimelineOutput& first = result.candidates[0];
    EXPECT_EQ(first.status, CudaTimelineStatus::Cancelled);
    EXPECT_EQ(first.failureTick, 1u);
    EXPECT_EQ(first.failureDetail, 77u);
    EXPECT_EQ(first.executedTickCount, 1u);
    EXPECT_EQ(first.executedRespawnCount, 2u);
    EXPECT_EQ(result.candidates[2].status, CudaTimelineStatus::UnsupportedPhysicsTransition);
    EXPECT_EQ(result.winnerCandidateIndex, std::optional<std::size_t>{1});
    EXPECT_EQ(result.winnerCandidateId, std::optional<u32>{41});
}

// One fault to inject: script arms it on a new device, and status and diagnostic are what the
// batch must then return. The name only labels failed expectations.
struct FailingStep {
    const char* name;
    std::function<void(ScriptedTimelineDevice&)> script;
    CudaTimelineStatus status;
    std::string diagnostic;
};

// Runs the same batch once per step. A new device each time restarts the call counters that the
// scripts refer to.
void ExpectEachStepFails(const std::vector<FailingStep>& steps, const std::vector<CudaCandidateTimelineInput>& inputs,
                         const std::function<void(ScriptedTimelineDevice&)>& kernels)
{
    const int block = 0;
    for (const FailingStep& step : steps) {
        ScriptedTimelineDevice device;
        kernels(device);
        // Runs after the kernels are installed, so a step can replace them as well as arm a
        // failure.
        step.script(device);
        const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
        EXPECT_EQ(result.status, step.status) << step.name;
        EXPECT_EQ(result.diagnostic, step.diagnostic) << step.name;
        EXPECT_TRUE(result.candidates.empty()) << step.name;
        EXPECT_FALSE(result.winnerCandidateIndex.has_value()) << step.name;
        EXPECT_TRUE(NothingLeftOnTheDevice(device)) << step.name;
    }
}

// Every device step that fails ends the batch with its own text, no
// outputs and nothing left on the device.
TEST(CudaTimelineExecutor, EveryFailingDeviceStepFailsTheBatchWithItsText)
{
    const auto failure = CudaTimelineStatus::DeviceFailure;
    std::vector<FailingStep> steps;
    // Call numbers start at 1, and seven is the full set of allocations of a batch that has both
    // ticks and observed ticks.
    for (int call = 1; call <= 7; ++call) {
        steps.push_back({"allocation", [call](ScriptedTimelineDevice& d) { d.failAllocation = call; }, failure,
                         "CUDA timeline device allocation failed"});
    }
    // The first four uploads are states, descriptors, ticks and results and share one text; the
    // fifth, the cancellation word, has its own.
    for (int call = 1; call <= 4; ++call) {
        steps.push_back({"upload", [call](ScriptedTimelineDevice& d) { d.failCopyToDevice = call; }, failure,
                         "CUDA host-to-device transfer" + OutOfMemory});
    }
    steps.push_back({"cancellation word", [](ScriptedTimelineDevice& d) { d.failCopyToDevice = 5; }, failure,
                     "CUDA cancellation transfer" + OutOfMemory});
    // Two events bracket the kernel to time it, so creating either one can fail.
    for (int call = 1; call <= 2; ++call) {
        steps.push_back({"event", [call](ScriptedTimelineDevice& d) { d.failEvent = call; }, failure,
                         "CUDA event creation failed"});
    }
    steps.push_back({"start record", [](ScriptedTimelineDevice& d) { d.failRecord = 1; }, failure,
                     "CUDA timeline launch" + LaunchFailure});
    steps.push_back({"launch",
                     [](ScriptedTimelineDevice& d) { d.timelineLaunchError = ScriptedTimelineDevice::LaunchFailure; },
                     failure, "CUDA timeline launch" + LaunchFailure});
    // By now the kernel has been launched, so this failure counts as synchronization, whereas a
    // failed start record counts as launch.
    steps.push_back({"stop record", [](ScriptedTimelineDevice& d) { d.failRecord = 2; }, failure,
                     "CUDA timeline synchronization" + LaunchFailure});
    steps.push_back({"wait", [](ScriptedTimelineDevice& d) { d.failSynchronize = 1; }, failure,
                     "CUDA timeline synchronization" + LaunchFailure});
    for (int call = 1; call <= 3; ++call) {
        steps.push_back({"download", [call](ScriptedTimelineDevice& d) { d.failCopyToHost = call; }, failure,
                         "CUDA device-to-host transfer" + OutOfMemory});
    }
    // Three and two ticks give every buffer a size above zero. Without observed ticks a buffer
    // would be skipped, and the call numbers above would point at other steps or at none.
    ExpectEachStepFails(steps, Inputs({3, 2}), [](ScriptedTimelineDevice& d) { d.timeline = Completing(); });
}

// A failed batch keeps what it measured up to the failure.
TEST(CudaTimelineExecutor, AFailedBatchKeepsTheMetricsMeasuredUpToTheFailure)
{
    const int block = 0;
    const std::vector<CudaCandidateTimelineInput> inputs = Inputs({2});
    ScriptedTimelineDevice device;
    device.timeline = Completing();
    // The second download is the results. The states have already arrived by then, which is why
    // only StateBytes are counted as received below.
    device.failCopyToHost = 2;
    const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
    EXPECT_EQ(result.status, CudaTimelineStatus::DeviceFailure);
    EXPECT_EQ(result.metrics.candidateCount, 1u);
    EXPECT_EQ(result.metrics.hostToDeviceBytes, StateBytes + 32 + 2 * 72 + 24 + 4);
    EXPECT_EQ(result.metrics.deviceToHostBytes, StateBytes);
    EXPECT_EQ(result.metrics.kernelMilliseconds, 1.0);
}

}  // namespace cuda_timeline_executor_test

namespace cuda_timeline_executor_test {

// The timeline kernel completes candidate 0's race without an estimate; the
// refinement kernel gives the estimate it is scripted to.
struct RefinementScript {
    // A refinement the executor accepts: the candidate ends up with the estimate 42 and the lower
    // bound 41. Tests replace it to provoke a refusal.
    cuda::finish::Refinement refinement{true, false, {}, {41, 42, 42}};
    std::vector<u8> flags;
    // Appended to at each refinement launch, so it holds one entry per candidate only while the
    // script has served a single launch.
    std::vector<u32> cursorsAtRefinement;

    // The refinement kernel keeps a raw pointer to this script, so the script must stay alive
    // until the device has finished its launches.
    void Install(ScriptedTimelineDevice& device)
    {
        device.timeline = [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
            Completing()(p);
            // Completed, but with no finish time present: this pair is what makes the executor ask
            // for a refinement.
            p.states[0].race.progress.raceCompleted = true;
            p.states[0].body.current.position = {1.0f, 2.0f, 3.0f};
        };
        device.refinement = [this](cuda_timeline_detail::RefineFinishTimesParameters& p) {
            flags.assign(p.refinementFlags, p.refinementFlags + p.candidateCount);
            for (u32 c = 0; c < p.candidateCount; ++c) {
                cursorsAtRefinement.push_back(static_cast<u32>(p.states[c].controlCursor));
                // The records arrive unresolved, so a flagged candidate that the kernel skips
                // would not pass for a refined one.
                EXPECT_FALSE(p.refinements[c].resolved);
                if (p.refinementFlags[c] != 0) {
                    p.refinements[c] = refinement;
                }
            }
        };
    }
};

// The refinement starts the flagged candidates again from their initial
// states and only their finish estimate changes.
TEST(CudaTimelineExecutor, ACandidateThatCompletedTheRaceWithoutAnEstimateGetsTheRefinedOne)
{
    const int block = 0;
    const std::vector<CudaCandidateTimelineInput> inputs = Inputs({3, 2});
    ScriptedTimelineDevice device;
    RefinementScript script;
    script.Install(device);
    const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
    ASSERT_EQ(result.status, CudaTimelineStatus::Success) << result.diagnostic;
    EXPECT_EQ(device.launched, "TR");
    EXPECT_EQ(device.launchBlocks, (std::vector<u32>{2, 2}));
    EXPECT_EQ(script.flags, (std::vector<u8>{1, 0}));
    // The timeline had moved the cursors to 3 and 102. Seeing 0 and 100 proves that the initial
    // states were uploaded again before the second launch.
    EXPECT_EQ(script.cursorsAtRefinement, (std::vector<u32>{0, 100}));
    EXPECT_EQ(device.refinementParameters.descriptors, device.timelineParameters.descriptors);
    EXPECT_EQ(device.refinementParameters.ticks, device.timelineParameters.ticks);
    EXPECT_EQ(device.refinementParameters.collisionScratch, device.timelineParameters.collisionScratch);
    // The states buffer is overwritten for the second launch, so the final states have to be
    // downloaded before that.
    EXPECT_EQ(device.refinementParameters.states, device.timelineParameters.states);

    ASSERT_EQ(result.candidates.size(), 2u);
    const CudaCandidateState& refined = result.candidates[0].finalState;
    EXPECT_EQ(refined.finishTime.present, 1);
    EXPECT_EQ(refined.finishTime.value.estimatedNs, 42u);
    EXPECT_EQ(refined.finishTime.value.lowerBoundNs, 41u);
    // Still the cursor from the timeline run: the refinement adds the finish time and leaves the
    // rest of the final state alone.
    EXPECT_EQ(refined.controlCursor, 3u);
    EXPECT_EQ(refined.body.current.position.z, 3.0f);
    EXPECT_EQ(result.candidates[1].finalState.finishTime.present, 0);

    const CudaTimelineExecutionMetrics& m = result.metrics;
    // The refinement adds two buffers to the first seven: one flag byte and one 32-byte record per
    // candidate. All nine are held together at the peak.
    EXPECT_EQ(m.peakDeviceBytes, 2 * StateBytes + 2 * 32 + 5 * 72 + 3 * 64 + 2 * 24 + 2 * ScratchBytes + 4 + 2 + 2 * 32);
    // The second bracket is the refinement's own upload: the initial states again, the flags and
    // the records.
    EXPECT_EQ(m.hostToDeviceBytes, (2 * StateBytes + 2 * 32 + 5 * 72 + 2 * 24 + 4) + (2 * StateBytes + 2 + 2 * 32));
    // Only the refinement records come down the second time, as the states were already fetched
    // after the timeline.
    EXPECT_EQ(m.deviceToHostBytes, (2 * StateBytes + 2 * 24 + 3 * 64) + 2 * 32);
    EXPECT_EQ(m.kernelMilliseconds, 2.0);
    EXPECT_TRUE(NothingLeftOnTheDevice(device));
}

TEST(CudaTimelineExecutor, OnlyARunThatCompletedTheRaceWithoutAnEstimateIsRefined)
{
    const int block = 0;
    // Each case breaks one of the four conditions for a refinement: not completed at the start, no
    // estimate yet, a successful run, and completed at the end.
    const struct {
        const char* name;
        std::function<void(CudaCandidateTimelineInput&)> input;
        std::function<void(cuda_timeline_detail::ExecuteTimelineParameters&)> kernel;
    } cases[] = {
        {"completed at the start", [](CudaCandidateTimelineInput& in) { in.initialState.race.progress.raceCompleted = true; },
         [](cuda_timeline_detail::ExecuteTimelineParameters& p) { p.states[0].race.progress.raceCompleted = true; }},
        {"with an estimate", [](CudaCandidateTimelineInput&) {},
         [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
             p.states[0].race.progress.raceCompleted = true;
             p.states[0].finishTime.present = 1;
         }},
        {"failed", [](CudaCandidateTimelineInput&) {},
         [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
             p.states[0].race.progress.raceCompleted = true;
             p.results[0].status = static_cast<u32>(CudaTimelineStatus::UnsupportedPhysicsTransition);
         }},
        {"not completed", [](CudaCandidateTimelineInput&) {}, [](cuda_timeline_detail::ExecuteTimelineParameters&) {}},
    };
    for (const auto& c : cases) {
        std::vector<CudaCandidateTimelineInput> inputs = Inputs({2});
        c.input(inputs[0]);
        ScriptedTimelineDevice device;
        device.timeline = [&](cuda_timeline_detail::ExecuteTimelineParameters& p) {
            Completing()(p);
            // Runs after Completing, which sets the status to success and would otherwise undo the
            // failed case.
            c.kernel(p);
        };
        const CudaTimelineBatchResult result = ExecuteCudaTimelineBatchOn(device, &block, &block, inputs, false);
        EXPECT_EQ(device.launched, "T") << c.name;
        EXPECT_EQ(result.candidates.size(), 1u) << c.name;
    }
}

TEST(CudaTimelineExecutor, ARefinementThatGivesNoValidEstimateFailsTheBatch)
{
    // Each entry departs from the accepted {true, false, {}, {41, 42, 42}} in one respect: the
    // first flag off, the second flag on, both 42s raised to 43, or the last value lowered to 41.
    const cuda::finish::Refinement refinements[] = {
        {false, false, {}, {41, 42, 42}},
        {true, true, {}, {41, 42, 42}},
        {true, false, {}, {41, 43, 43}},
        {true, false, {}, {41, 42, 41}},
    };
    std::vector<FailingStep> steps;
    for (const cuda::finish::Refinement& refinement : refinements) {
        steps.push_back({"estimate", [refinement](ScriptedTimelineDevice& d) {
                             auto script = std::make_shared<RefinementScript>();
                             script->refinement = refinement;
                             script->Install(d);
                             // The device keeps the script alive through its kernels.
                             d.refinement = [script, inner = d.refinement](auto& p) { inner(p); };
                         },
                         CudaTimelineStatus::DeviceFailure, "CUDA finish refinement failed"});
    }
    // Installs nothing, because each step brings its own script with both kernels.
    ExpectEachStepFails(steps, Inputs({3, 2}), [](ScriptedTimelineDevice&) {});
}

TEST(CudaTimelineExecutor, EveryFailingRefinementStepFailsTheBatchWithItsText)
{
    const auto failure = CudaTimelineStatus::DeviceFailure;
    std::vector<FailingStep> steps;
    // The batch's own take seven allocations, five uploads, two events,
    // two records, one wait and three downloads.
    for (int call = 8; call <= 9; ++call) {
        steps.push_back({"allocation", [call](ScriptedTimelineDevice& d) { d.failAllocation = call; }, failure,
                         "CUDA finish refinement allocation failed"});
    }
    // Three uploads, one each for states, flags and records, numbered after the five of the
    // timeline.
    for (int call = 6; call <= 8; ++call) {
        steps.push_back({"upload", [call](ScriptedTimelineDevice& d) { d.failCopyToDevice = call; }, failure,
                         "CUDA finish refinement upload" + OutOfMemory});
    }
    for (int call = 3; call <= 4; ++call) {
        steps.push_back({"event", [call](ScriptedTimelineDevice& d) { d.failEvent = call; }, failure,
                         "CUDA finish refinement event creation failed"});
    }
    steps.push_back({"launch",
                     [](ScriptedTimelineDevice& d) { d.refinementLaunchError = ScriptedTimelineDevice::LaunchFailure; },
                     failure, "CUDA finish refinement" + LaunchFailure});
    // Unlike in the timeline run, the start record, launch, stop record and wait of the refinement
    // all share one text.
    for (int call = 3; call <= 4; ++call) {
        steps.push_back({"record", [call](ScriptedTimelineDevice& d) { d.failRecord = call; }, failure,
                         "CUDA finish refinement" + LaunchFailure});
    }
    steps.push_back({"wait", [](ScriptedTimelineDevice& d) { d.failSynchronize = 2; }, failure,
                     "CUDA finish refinement" + LaunchFailure});
    // The timeline's outputs have already been downloaded at this point, yet the batch must still
    // return no candidates.
    steps.push_back({"download", [](ScriptedTimelineDevice& d) { d.failCopyToHost = 4; }, failure,
                     "CUDA finish refinement download" + OutOfMemory});
    // The lambda below holds a share of this script, so it outlives every device whose kernels
    // point to it.
    auto script = std::make_shared<RefinementScript>();
    ExpectEachStepFails(steps, Inputs({3, 2}), [script](ScriptedTimelineDevice& d) { script->Install(d); });
}

}  // namespace cuda_timeline_executor_test
