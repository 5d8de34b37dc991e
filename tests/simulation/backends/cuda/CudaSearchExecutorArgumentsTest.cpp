/*
 * Checks the parameters CudaSearchExecutor hands to a batch's kernels, by running it on a scripted
 * device that records them instead of computing a search. A test sets up the configuration,
 * creates the executor, runs a baseline or a mutation batch and then reads the recorded structs.
 * Equal pointers in two structs show that two kernels share a buffer, while BytesAt gives the size
 * of the allocation behind a pointer. Sizes follow the reserved capacity and counts follow the
 * batch, so the two are checked separately. Configuration changes have to come before creation,
 * which turns them into buffers and flags.
 */
#include "simulation/gpu_layouts/CudaSearchExecutor.h"

#include "simulation/backends/cuda/CudaSearchExecutorFixture.h"
#include "simulation/backends/cuda/ScriptedSearchDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What each kernel of a batch is given: the executor's buffers (told apart
// by their sizes and by what creation uploaded into them), the batch's
// counts and flags, and the same buffer wherever one kernel reads what an
// earlier one wrote.
namespace cuda_search_executor_arguments_test {

using namespace vantorel::simulation;
using cudatest::CudaSearchKernel;
using cudatest::Event;
using cudatest::ExecutorFixture;
using cudatest::LaunchShape;
using cudatest::ScriptedSearchDevice;
using cuda_search_detail::DeviceSample;

// The fixture: capacity 4, a window of 13 events holding two steers at 0
// and 40 ms after the boundary, one tail input, ten evaluation ticks.
constexpr u64 Capacity = 4;
// Event slots reserved per candidate, not the number of inputs in use: the fixture fills 2 of the
// 13 and the coalesced test 3. Buffers holding events for a full batch therefore have 4 * 13 = 52
// entries.
constexpr u64 Window = 13;

// The executor is declared after the device so that it is destroyed first; it gives its buffers
// back to the device when it goes.
struct ScriptedBatch {
    ExecutorFixture fixture;
    ScriptedSearchDevice device;
    std::string diagnostic;
    std::optional<CudaSearchExecutor> executor;

    // Reads the configuration as it stands at the call, so a test makes its changes first. The
    // function returns void because ASSERT_TRUE needs that, and a failed assertion leaves this
    // function, not the test that called it.
    void Create()
    {
        executor = CudaSearchExecutor::CreateOnDevice(device, *fixture.configuration, &diagnostic);
        ASSERT_TRUE(executor.has_value()) << diagnostic;
    }
};

// Reads the scripted device's memory directly through the pointer, which works because that memory
// lies on the host. The count must not exceed the entries behind the pointer.
template<typename T>
std::vector<T> Contents(const T* device, std::size_t count)
{
    return std::vector<T>(device, device + count);
}

// Reduces events to their times so that a window can be compared with a short list of numbers.
// Window events count from the mutable boundary, as in {0, 40}, not from the start of the run.
std::vector<s32> Times(const std::vector<CudaSearchInputEvent>& events)
{
    std::vector<s32> times;
    for (const CudaSearchInputEvent& event : events) {
        times.push_back(event.timeMs);
    }
    return times;
}

// Compares addresses, not the edits stored there: two kernels agree when their slots 0 to 10 point
// to the same places. The counts are compared as well, since equal pointers alone do not show that
// both kernels assume the same layout. A failure prints the slot number.
void ExpectSameEdits(const cuda::candidate_events::CoalescedEditStorage& a,
                     const cuda::candidate_events::CoalescedEditStorage& b)
{
    for (std::size_t slot = 0; slot < 11; ++slot) {
        EXPECT_EQ(a.slots[slot], b.slots[slot]) << slot;
    }
    EXPECT_EQ(a.candidateCount, b.candidateCount);
    EXPECT_EQ(a.editCapacity, b.editCapacity);
    EXPECT_EQ(a.coalescedInputCount, b.coalescedInputCount);
}

// Also called for batches without sparse events, through ExpectSameCandidateInputs. There it shows
// that both kernels were given the same unused storage, with null pointers on the compact path.
void ExpectSameSparse(const cuda::sparse_candidate_events::Storage& a, const cuda::sparse_candidate_events::Storage& b)
{
    EXPECT_EQ(a.countsA, b.countsA);
    EXPECT_EQ(a.countsB, b.countsB);
    EXPECT_EQ(a.eventsA, b.eventsA);
    EXPECT_EQ(a.eventsB, b.eventsB);
    EXPECT_EQ(a.candidateCount, b.candidateCount);
    EXPECT_EQ(a.windowCapacity, b.windowCapacity);
}

// Equal pointers mean that the later kernel works in the simulation's scratch memory and has none
// of its own. The capacity has to match too, because both must divide the same buffers in the same
// way.
void ExpectSameCollision(const cuda_search_detail::SearchCollisionScratch& a,
                         const cuda_search_detail::SearchCollisionScratch& b)
{
    EXPECT_EQ(a.tilesA, b.tilesA);
    EXPECT_EQ(a.tilesB, b.tilesB);
    EXPECT_EQ(a.shapePoses, b.shapePoses);
    EXPECT_EQ(a.shapeBounds, b.shapeBounds);
    EXPECT_EQ(a.surfaceHits, b.surfaceHits);
    EXPECT_EQ(a.meshRanges, b.meshRanges);
    EXPECT_EQ(a.words, b.words);
    EXPECT_EQ(a.shorts, b.shorts);
    EXPECT_EQ(a.capacity, b.capacity);
    EXPECT_EQ(a.collisionShapeCount, b.collisionShapeCount);
    EXPECT_EQ(a.stunts, b.stunts);
}

// The branch and clock of the kernels that simulate.
template<typename A, typename B>
void ExpectSameBranch(const A& a, const B& b)
{
    // The two arguments are different parameter structs that share these member names, hence the
    // template. A kernel that simulates again must start from the same branch on the same clock,
    // or its result would belong to another run than the one that was scored.
    EXPECT_EQ(a.deviceScene, b.deviceScene);
    EXPECT_EQ(a.deviceStaticConfiguration, b.deviceStaticConfiguration);
    EXPECT_EQ(a.branchState, b.branchState);
    EXPECT_EQ(a.branchControls, b.branchControls);
    EXPECT_EQ(a.baselineTicks, b.baselineTicks);
    EXPECT_EQ(a.tickDurationMs, b.tickDurationMs);
    EXPECT_EQ(a.prestartDurationMs, b.prestartDurationMs);
    EXPECT_EQ(a.branchTimeMs, b.branchTimeMs);
    EXPECT_EQ(a.mutableBoundaryMs, b.mutableBoundaryMs);
    EXPECT_EQ(a.evaluationStartTimeMs, b.evaluationStartTimeMs);
    EXPECT_EQ(a.windowEventCapacity, b.windowEventCapacity);
}

// The candidates' inputs as every kernel after the generation reads them.
template<typename A, typename B>
void ExpectSameCandidateInputs(const A& a, const B& b)
{
    // A candidate's inputs can arrive as full events, compact values, coalesced edits or sparse
    // events, and the flags say which. Pointers and flags are compared together, since the right
    // buffer read under the wrong flag would still give other inputs.
    EXPECT_EQ(a.windowInputs, b.windowInputs);
    EXPECT_EQ(a.windowInputCount, b.windowInputCount);
    EXPECT_EQ(a.candidateInputs, b.candidateInputs);
    EXPECT_EQ(a.compactValues, b.compactValues);
    EXPECT_EQ(a.compactOffsets, b.compactOffsets);
    EXPECT_EQ(a.compactInputCount, b.compactInputCount);
    EXPECT_EQ(a.flags.compactSteering, b.flags.compactSteering);
    EXPECT_EQ(a.flags.coalescedEdits, b.flags.coalescedEdits);
    EXPECT_EQ(a.flags.sparseEvents, b.flags.sparseEvents);
    ExpectSameEdits(a.editStorage, b.editStorage);
    ExpectSameSparse(a.sparseStorage, b.sparseStorage);
}

// The unchanged fixture leads to the compact path: its window inputs are canonical and can be
// stored as one value per steer. The test follows those values from the generation into the
// simulation.
TEST(CudaSearchExecutorArguments, TheCompactPathGeneratesFromTheUploadedWindowIntoCompactValues)
{
    ScriptedBatch run;
    run.Create();
    ASSERT_EQ(run.executor->EvaluateBaseline().status, CudaSearchStatus::Success);
    const ScriptedSearchDevice& device = run.device;
    // The simulation does not appear in this list, as the device records it apart in
    // simulationArguments; the winner reduction likewise goes to reductions. With neither an edit
    // encoding nor a refinement to do, four entries remain.
    EXPECT_EQ(device.launched,
              (std::vector<CudaSearchKernel>{CudaSearchKernel::SeedCandidateBestSamples,
                                             CudaSearchKernel::GenerateSearchCandidates,
                                             CudaSearchKernel::CaptureSearchWinnerState,
                                             CudaSearchKernel::FinalizeSearchBatch}));
    EXPECT_EQ(device.launchShapes, (std::vector<LaunchShape>{{1, 1}, {1, 128}, {1, 1}, {1, 1}}));

    const auto& seed = device.seedParameters;
    // Five samples for a capacity of four: the extra one is the incumbent's, so that the reduction
    // can weigh it against the batch. The incumbent's own copy is a separate buffer of a single
    // sample.
    EXPECT_EQ(device.BytesAt(seed.candidateSamples), (Capacity + 1) * sizeof(DeviceSample));
    EXPECT_EQ(device.BytesAt(seed.incumbentSample), sizeof(DeviceSample));

    const auto& g = device.generationParameters;
    // The boundary is at 1010 ms, so the steers at 1010 and 1050 ms are uploaded as 0 and 40.
    EXPECT_EQ(Times(Contents(g.windowInputs, 2)), (std::vector<s32>{0, 40}));
    EXPECT_EQ(g.windowInputCount, 2u);
    EXPECT_EQ(g.tailInputCount, 1u);
    // Stops the test if the count is wrong, because the lines below read through the modifiers
    // pointer.
    ASSERT_EQ(g.modifierCount, 1u);
    // The modifier's window made relative to the boundary.
    EXPECT_EQ(g.modifiers->window.minimumTimeMs, 0);
    // 90 ms after the boundary at 1010 ms is the absolute time 1100.
    EXPECT_EQ(g.modifiers->window.maximumTimeMs, 90);
    EXPECT_EQ(g.smoothWeights, nullptr);
    EXPECT_EQ(g.branchControls->accelerate, 1u);
    EXPECT_EQ(g.branchControls->steerValue, 100);
    EXPECT_EQ(g.tickDurationMs, 10u);
    EXPECT_EQ(g.firstCandidateId, 0u);
    EXPECT_EQ(g.candidateCount, 1u);
    EXPECT_TRUE(g.baseline);
    EXPECT_FALSE(g.useLegacyMutationPipelineForTesting);
    EXPECT_TRUE(g.canonicalInputs);
    EXPECT_TRUE(g.flags.compactSteering);
    EXPECT_FALSE(g.flags.coalescedEdits || g.flags.sparseEvents);
    EXPECT_EQ(g.windowEventCapacity, Window);
    // Both window inputs are compact, so compact slot 0 belongs to input 0 and slot 1 to input 1.
    // The opposite mapping, compactOffsets in the simulation's arguments, is the same {0, 1} for
    // that reason.
    EXPECT_EQ(Contents(g.compactIndices, 2), (std::vector<u32>{0, 1}));
    EXPECT_EQ(g.compactInputCount, 2u);
    // Room for two values for each of four candidates, 4 * 2 * 4 = 32 bytes, although this batch
    // has one candidate. A later batch of up to the capacity reuses the buffer without allocating.
    EXPECT_EQ(device.BytesAt(g.compactValues), Capacity * 2 * sizeof(s32));
    EXPECT_EQ(g.candidateSamples, seed.candidateSamples);
    EXPECT_EQ(device.BytesAt(g.mutationRecords), 624 * Capacity * sizeof(u32));
    // Nothing is materialised or edited on this path.
    EXPECT_EQ(g.candidateInputs, nullptr);
    EXPECT_EQ(g.inputScratchA, nullptr);
    EXPECT_EQ(g.inputScratchB, nullptr);
    EXPECT_EQ(g.editIndexScratch, nullptr);
    EXPECT_EQ(g.sharedEligibleIndices, nullptr);
    EXPECT_EQ(g.sharedEligibleCount, 0u);
    EXPECT_EQ(g.editStorage.slots[0], nullptr);
    EXPECT_EQ(g.sparseStorage.countsA, nullptr);
    EXPECT_EQ(device.BytesAt(g.candidateWordsA), Capacity * sizeof(u32));
    EXPECT_EQ(device.BytesAt(g.candidateWordsB), Capacity * sizeof(u32));
    // The two word buffers have the same size, so the size checks above would also pass if one
    // buffer were handed over twice.
    EXPECT_NE(g.candidateWordsA, g.candidateWordsB);
    EXPECT_EQ(device.BytesAt(g.candidateStatuses), Capacity * sizeof(u32));
    EXPECT_EQ(device.BytesAt(g.candidateFlags), Capacity);
    // The kernels watch the very word that the host sets when a probe asks for a stop.
    EXPECT_EQ(g.cancellation, device.mappedWord);

    const CudaSimulationKernelArguments& s = device.simulationArguments;
    EXPECT_EQ(s.candidateSamples, seed.candidateSamples);
    EXPECT_EQ(s.compactValues, g.compactValues);
    EXPECT_EQ(Contents(s.compactOffsets, 2), (std::vector<u32>{0, 1}));
    EXPECT_EQ(s.windowInputs, g.windowInputs);
    EXPECT_EQ(s.candidateWordsA, g.candidateWordsA);
    EXPECT_EQ(s.candidateStatuses, g.candidateStatuses);
    EXPECT_EQ(s.candidateFlags, g.candidateFlags);
    EXPECT_EQ(s.branchControls, g.branchControls);
    // The fixture scores a velocity, which needs no refinement. With a finish time evaluator this
    // buffer exists and holds one state per candidate of a full batch.
    EXPECT_EQ(s.refinementStates, nullptr);
}

// Takes the simulation's arguments as the reference and compares the capture and the finalization
// with them. The compact path test ties those arguments to the generation, so together they cover
// the chain from generated inputs to the stored incumbent.
TEST(CudaSearchExecutorArguments, TheKernelsAfterTheSimulationReadWhatTheEarlierOnesWrote)
{
    ScriptedBatch run;
    run.Create();
    ASSERT_EQ(run.executor->EvaluateBaseline().status, CudaSearchStatus::Success);
    const ScriptedSearchDevice& device = run.device;
    const auto& g = device.generationParameters;
    const CudaSimulationKernelArguments& s = device.simulationArguments;
    ASSERT_EQ(device.reductions.size(), 1u);
    const CudaWinnerReduction& reduction = device.reductions[0];

    const auto& capture = device.captureParameters;
    ExpectSameBranch(capture, s);
    ExpectSameCandidateInputs(capture, s);
    // The reduction's output names the winner, so the capture and the finalization must both read
    // that sample and no copy of it.
    EXPECT_EQ(capture.reductionOutput, reduction.output);
    // Only the finish time has refinements.
    EXPECT_EQ(capture.finishRefinements, nullptr);
    EXPECT_EQ(capture.candidateCount, 1u);
    EXPECT_EQ(capture.candidateWordsA, g.candidateWordsA);
    EXPECT_EQ(capture.candidateStatuses, g.candidateStatuses);
    ExpectSameCollision(capture.collision, s.collision);
    // Room for one state whatever the capacity, since the capture concerns the reduced winner
    // alone.
    EXPECT_EQ(device.BytesAt(capture.winnerState), sizeof(CudaCandidateState));

    const auto& f = device.finalizationParameters;
    EXPECT_EQ(f.reductionOutput, reduction.output);
    EXPECT_EQ(f.winnerState, capture.winnerState);
    EXPECT_EQ(f.candidateSamples, g.candidateSamples);
    ExpectSameCandidateInputs(f, s);
    EXPECT_EQ(f.candidateWordsA, g.candidateWordsA);
    EXPECT_EQ(f.candidateWordsB, g.candidateWordsB);
    EXPECT_EQ(f.candidateStatuses, g.candidateStatuses);
    EXPECT_EQ(f.candidateFlags, g.candidateFlags);
    EXPECT_EQ(f.candidateCount, 1u);
    EXPECT_EQ(f.windowEventCapacity, Window);
    EXPECT_EQ(f.evaluationTickCount, 10u);
    // The velocity is maximised.
    EXPECT_TRUE(f.maximise);
    EXPECT_TRUE(f.baseline);
    EXPECT_TRUE(f.captureBestState);
    EXPECT_EQ(f.incumbentSample, device.seedParameters.incumbentSample);
    // The winner and the incumbent have equally large samples, so their addresses must be
    // compared. Sharing one buffer would overwrite the old best before it could be compared with
    // the new one. The states below are kept apart in the same way.
    EXPECT_NE(f.incumbentSample, f.reductionOutput);
    EXPECT_EQ(device.BytesAt(f.incumbentState), sizeof(CudaCandidateState));
    EXPECT_NE(f.incumbentState, f.winnerState);
    // The incumbent is a single candidate: 13 event slots here, not the 52 of a full batch.
    EXPECT_EQ(device.BytesAt(f.incumbentInputs), Window * sizeof(CudaSearchInputEvent));
    EXPECT_EQ(device.BytesAt(f.incumbentInputCount), sizeof(u32));
    EXPECT_EQ(device.BytesAt(f.incumbentMutationCount), sizeof(u32));
    EXPECT_NE(f.incumbentInputCount, f.incumbentMutationCount);
    EXPECT_EQ(device.BytesAt(f.summary), sizeof(cuda_search_detail::DeviceBatchSummary));
}

// Compares the storage queries, made when buffers are allocated, with the reductions that later
// use the storage. It does so for the initial capacity and again after a reservation.
TEST(CudaSearchExecutorArguments, TheWinnerIsReducedOverTheBatchAndTheIncumbentWithTheStorageSizedForIt)
{
    ScriptedBatch run;
    run.Create();
    const ScriptedSearchDevice& device = run.device;
    // Sized at creation for the capacity and the incumbent.
    ASSERT_EQ(device.storageQueries.size(), 1u);
    EXPECT_EQ(device.storageQueries[0].sampleCount, Capacity + 1);
    EXPECT_TRUE(device.storageQueries[0].maximise);
    ASSERT_EQ(run.executor->EvaluateBaseline().status, CudaSearchStatus::Success);
    ASSERT_EQ(device.reductions.size(), 1u);
    // Copied, not referenced, because the second batch appends to the device's reductions and may
    // move the vector's elements.
    const CudaWinnerReduction baseline = device.reductions[0];
    EXPECT_EQ(baseline.samples, device.seedParameters.candidateSamples);
    // One candidate and the incumbent, so 2 of the 5 samples take part.
    EXPECT_EQ(baseline.sampleCount, 2u);
    EXPECT_EQ(device.BytesAt(baseline.output), sizeof(DeviceSample));
    EXPECT_NE(baseline.output, device.seedParameters.incumbentSample);
    // The scripted device asks for 256 bytes plus one per sample: 256 + 5 = 261 here. The whole
    // storage is passed although reducing two samples would need just 258.
    EXPECT_EQ(baseline.storageBytes, 256 + Capacity + 1);
    EXPECT_EQ(device.BytesAt(baseline.storage), baseline.storageBytes);
    EXPECT_TRUE(baseline.maximise);
    // The size was asked for with the same sample and output addresses that the reduction then
    // receives.
    EXPECT_EQ(device.storageQueries[0].samples, baseline.samples);
    EXPECT_EQ(device.storageQueries[0].output, baseline.output);

    // A larger capacity sizes the storage anew over the new samples.
    ASSERT_TRUE(run.executor->ReserveBatchCapacity(64, &run.diagnostic)) << run.diagnostic;
    // The second query belongs to the reservation itself: no further batch has run yet, and
    // batches do not query again.
    ASSERT_EQ(device.storageQueries.size(), 2u);
    EXPECT_EQ(device.storageQueries[1].sampleCount, 65u);
    // Candidate 0 was the baseline, so the mutations start at 1. Sixty-four candidates fill the
    // new capacity and give 64 + 1 = 65 samples.
    ASSERT_EQ(run.executor->RunBatch(1, 64, false).status, CudaSearchStatus::Success);
    ASSERT_EQ(device.reductions.size(), 2u);
    const CudaWinnerReduction batch = device.reductions[1];
    EXPECT_EQ(batch.samples, device.storageQueries[1].samples);
    // seedParameters now describes the second batch, so this shows that the seeding moved to the
    // enlarged sample buffer together with the reduction.
    EXPECT_EQ(batch.samples, device.seedParameters.candidateSamples);
    EXPECT_EQ(device.BytesAt(batch.samples), 65 * sizeof(DeviceSample));
    EXPECT_EQ(batch.sampleCount, 65u);
    // The output holds one sample at either capacity, so the reservation leaves it where it was.
    EXPECT_EQ(batch.output, baseline.output);
    EXPECT_EQ(batch.storageBytes, 256 + 65u);
    EXPECT_EQ(device.BytesAt(batch.storage), batch.storageBytes);
}

// The legacy pipeline rules out the three compressed forms of input, which leaves full events for
// each candidate. The finish time evaluator adds the refinement, launched between generation and
// capture.
TEST(CudaSearchExecutorArguments, TheGeneralPathMaterialisesInputsAndRefinesFinishTimesOfAMutationBatch)
{
    ScriptedBatch run;
    CudaSearchExecutorConfiguration& c = *run.fixture.configuration;
    c.useLegacyMutationPipelineForTesting = true;
    c.evaluator.kind = CudaSearchEvaluatorKind::FinishTime;
    // A configured incumbent, even an empty one, lets a mutation batch run without a baseline
    // first.
    c.incumbent = CudaSearchIncumbent{};
    c.lateInputCount = 2;
    run.Create();
    ASSERT_EQ(run.executor->RunBatch(7, 3, false).status, CudaSearchStatus::Success);
    const ScriptedSearchDevice& device = run.device;
    EXPECT_EQ(device.launched,
              (std::vector<CudaSearchKernel>{CudaSearchKernel::SeedCandidateBestSamples,
                                             CudaSearchKernel::GenerateSearchCandidates,
                                             CudaSearchKernel::RefineSearchFinishTimes,
                                             CudaSearchKernel::CaptureSearchWinnerState,
                                             CudaSearchKernel::FinalizeSearchBatch}));
    EXPECT_EQ(device.launchShapes, (std::vector<LaunchShape>{{1, 1}, {1, 128}, {1, 32}, {1, 1}, {1, 1}}));

    // Every event after the boundary is in the window: no tail, but the
    // inputs the caller keeps past the horizon still follow the window.
    constexpr u64 window = 14;
    const auto& g = device.generationParameters;
    // The fixture's last input at 5000 ms, a tail input in the other tests, now falls into the
    // window as 5000 - 1010 = 3990.
    EXPECT_EQ(Times(Contents(g.windowInputs, 3)), (std::vector<s32>{0, 40, 3990}));
    EXPECT_EQ(g.windowInputCount, 3u);
    // These two are the configured late inputs, not inputs left over from the baseline.
    EXPECT_EQ(g.tailInputCount, 2u);
    EXPECT_EQ(g.firstCandidateId, 7u);
    EXPECT_EQ(g.candidateCount, 3u);
    EXPECT_FALSE(g.baseline);
    EXPECT_TRUE(g.useLegacyMutationPipelineForTesting);
    EXPECT_FALSE(g.flags.compactSteering || g.flags.coalescedEdits || g.flags.sparseEvents);
    EXPECT_EQ(g.windowEventCapacity, window);
    EXPECT_EQ(g.compactIndices, nullptr);
    EXPECT_EQ(g.compactInputCount, 0u);
    EXPECT_EQ(g.compactValues, nullptr);
    // 4 * 14 = 56 events, sized for the capacity although the batch has three candidates. The
    // candidate inputs and both scratch buffers each take this much.
    const u64 events = Capacity * window * sizeof(CudaSearchInputEvent);
    EXPECT_EQ(device.BytesAt(g.candidateInputs), events);
    EXPECT_EQ(device.BytesAt(g.inputScratchA), events);
    EXPECT_EQ(device.BytesAt(g.inputScratchB), events);
    EXPECT_NE(g.inputScratchA, g.inputScratchB);
    EXPECT_EQ(device.BytesAt(g.editIndexScratch), Capacity * window * sizeof(u32));

    const CudaSimulationKernelArguments& s = device.simulationArguments;
    EXPECT_EQ(s.candidateInputs, g.candidateInputs);
    // One state and one index for each candidate of a full batch, which leaves room even if the
    // whole batch has to be refined.
    EXPECT_EQ(device.BytesAt(s.refinementStates), Capacity * sizeof(CudaCandidatePhysicsState));
    EXPECT_EQ(device.BytesAt(s.refinementIndices), Capacity * sizeof(u32));

    const auto& r = device.refinementParameters;
    // The refinement simulates again, so it needs the simulation's branch, clock, inputs and
    // scratch. The checks below also tie it to the states and indices the simulation was given.
    ExpectSameBranch(r, s);
    ExpectSameCandidateInputs(r, s);
    EXPECT_EQ(r.baselineTickCount, 10u);
    EXPECT_EQ(r.candidateSamples, g.candidateSamples);
    EXPECT_EQ(device.BytesAt(r.finishRefinements), Capacity * sizeof(cuda::finish::Refinement));
    EXPECT_EQ(r.refinementStates, s.refinementStates);
    EXPECT_EQ(r.refinementIndices, s.refinementIndices);
    EXPECT_EQ(r.candidateWordsA, g.candidateWordsA);
    EXPECT_EQ(r.candidateStatuses, g.candidateStatuses);
    EXPECT_EQ(r.candidateFlags, g.candidateFlags);
    ExpectSameCollision(r.collision, s.collision);
    EXPECT_EQ(r.cancellation, device.mappedWord);
    EXPECT_EQ(r.candidateCount, 3u);

    // The capture receives the refinements here, where the velocity batch passes it null.
    EXPECT_EQ(device.captureParameters.finishRefinements, r.finishRefinements);
    ASSERT_EQ(device.reductions.size(), 1u);
    // Three candidates and the incumbent.
    EXPECT_EQ(device.reductions[0].sampleCount, 4u);
    // The finish time is minimised.
    EXPECT_FALSE(device.reductions[0].maximise);
    EXPECT_FALSE(device.finalizationParameters.maximise);
    EXPECT_FALSE(device.finalizationParameters.baseline);
    EXPECT_EQ(device.finalizationParameters.candidateCount, 3u);
}

TEST(CudaSearchExecutorArguments, CoalescedEditsAreEncodedFromTheGeneratedInputsWithTheGenerationsShape)
{
    // The fixture's inputs lie at 0, 500, 1010, 1050 and 5000 ms. Inserting at index 3 puts the
    // second event at 1010 directly behind the first, which keeps the times in order and gives the
    // window three inputs.
    ScriptedBatch run;
    // Two steers at one time make the inputs non-canonical.
    run.fixture.configuration->baselineInputs.insert(run.fixture.configuration->baselineInputs.begin() + 3,
                                                     Event(1010, 4, 2, 250));
    run.Create();
    ASSERT_EQ(run.executor->EvaluateBaseline().status, CudaSearchStatus::Success);
    const ScriptedSearchDevice& device = run.device;
    // The encoding is the one launch more than on the compact path. It must follow the generation,
    // whose full events it reads, and the size is asserted before the list is indexed.
    ASSERT_EQ(device.launched.size(), 5u);
    EXPECT_EQ(device.launched[2], CudaSearchKernel::EncodeSearchCandidateEdits);
    EXPECT_EQ(device.launchShapes[2], device.launchShapes[1]);

    const auto& g = device.generationParameters;
    EXPECT_FALSE(g.canonicalInputs);
    EXPECT_TRUE(g.flags.coalescedEdits);
    EXPECT_FALSE(g.flags.compactSteering || g.flags.sparseEvents);
    // The edits fit at the start of input scratch A, laid out for this batch.
    EXPECT_EQ(g.editStorage.slots[0], g.inputScratchA);
    // The edits are laid out for the batch's single candidate, not for the capacity of four; the
    // slots' positions depend on these counts, so later kernels must receive the same ones.
    EXPECT_EQ(g.editStorage.candidateCount, 1u);
    EXPECT_EQ(g.editStorage.editCapacity, 3u);
    EXPECT_EQ(g.editStorage.coalescedInputCount, 3u);

    const auto& e = device.encodingParameters;
    EXPECT_EQ(e.windowInputs, g.windowInputs);
    EXPECT_EQ(e.windowInputCount, 3u);
    EXPECT_EQ(e.candidateInputs, g.candidateInputs);
    // The full events are still allocated for 4 * 13 = 52 slots, because the edits are derived
    // from them.
    EXPECT_EQ(device.BytesAt(e.candidateInputs), Capacity * Window * sizeof(CudaSearchInputEvent));
    EXPECT_EQ(e.windowEventCapacity, Window);
    EXPECT_EQ(e.candidateWordsA, g.candidateWordsA);
    EXPECT_EQ(e.editIndexScratch, g.editIndexScratch);
    // The equality above would also hold for two null pointers.
    EXPECT_NE(e.editIndexScratch, nullptr);
    ExpectSameEdits(e.editStorage, g.editStorage);
    EXPECT_EQ(e.candidateStatuses, g.candidateStatuses);
    EXPECT_EQ(e.candidateFlags, g.candidateFlags);
    EXPECT_EQ(e.candidateCount, 1u);
    ExpectSameEdits(device.simulationArguments.editStorage, g.editStorage);
}

TEST(CudaSearchExecutorArguments, SparseEventsPassTheirStorageAndTheEventsTheModifiersMayEdit)
{
    ScriptedBatch run;
    CudaSearchModifierConfiguration existing;
    existing.kind = CudaSearchModifierKind::ExistingEvent;
    // Given in absolute time: 1010 to 1100 ms is 0 to 90 ms after the boundary, which takes in the
    // steers at 0 and 40.
    existing.window = {1010, 1100, 3};
    existing.maximumCount = 1;
    // Replaces the fixture's modifier, so that the batch does nothing but edit events that already
    // exist; that is what selects the sparse form here.
    run.fixture.configuration->modifiers = {existing};
    run.Create();
    ASSERT_EQ(run.executor->EvaluateBaseline().status, CudaSearchStatus::Success);
    const ScriptedSearchDevice& device = run.device;
    const auto& g = device.generationParameters;
    EXPECT_TRUE(g.flags.sparseEvents);
    EXPECT_FALSE(g.flags.compactSteering || g.flags.coalescedEdits);
    // Both window steers lie in the modifier's window.
    EXPECT_EQ(Contents(g.sharedEligibleIndices, 2), (std::vector<u32>{0, 1}));
    EXPECT_EQ(g.sharedEligibleCount, 2u);
    const cuda::sparse_candidate_events::Storage& sparse = g.sparseStorage;
    // The A and B buffers each have 4 * 13 = 52 entries for a full batch, while candidateCount
    // below gives the one candidate of this batch.
    EXPECT_EQ(device.BytesAt(sparse.countsA), Capacity * Window * sizeof(u32));
    EXPECT_EQ(device.BytesAt(sparse.countsB), Capacity * Window * sizeof(u32));
    EXPECT_EQ(device.BytesAt(sparse.eventsA), Capacity * Window * sizeof(CudaSearchInputEvent));
    EXPECT_EQ(device.BytesAt(sparse.eventsB), Capacity * Window * sizeof(CudaSearchInputEvent));
    EXPECT_EQ(sparse.candidateCount, 1u);
    EXPECT_EQ(sparse.windowCapacity, Window);
    ExpectSameSparse(device.simulationArguments.sparseStorage, sparse);
    ExpectSameSparse(device.finalizationParameters.sparseStorage, sparse);
}

}  // namespace cuda_search_executor_arguments_test
