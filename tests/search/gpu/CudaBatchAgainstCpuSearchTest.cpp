#include "search/gpu/HostKernelSearch.h"

#include "search/evaluation/CandidateOrdering.h"
#include "search/evaluation/CarPosition.h"
#include "simulation/gpu_kernels/CandidateStateFields.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/search_arithmetic/TargetScores.h"
#include "validation/api/sandbox/CudaSearchSessionRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quenwick::test {
namespace cuda_batch_against_cpu_search_test {

namespace vx = vantorel::experimental;
namespace sim = vantorel::simulation;
using cudasearchtest::HostKernel;
using cudasearchtest::HostKernelSearchDevice;
using cudasearchtest::HostSearchExecutor;

// The candidates' encodings, as the executor's plan chose them.
enum class Encoding { CompactSteering, SparseEvents, CoalescedEdits, Materialized };

Encoding EncodingOf(const HostKernelSearchDevice& device)
{
    const sim::cuda_search_detail::SearchInputFlags flags = device.generation.flags;
    return flags.compactSteering ? Encoding::CompactSteering
           : flags.sparseEvents  ? Encoding::SparseEvents
           : flags.coalescedEdits ? Encoding::CoalescedEdits
                                  : Encoding::Materialized;
}

// What the kernels left for each candidate of the last batch.
struct GpuCandidate {
    sim::cuda_search_detail::DeviceSample sample;
    sim::cuda_search_detail::DeviceCandidateStatus status;
    std::uint32_t windowInputCount = 0;
    std::uint32_t mutationCount = 0;
    bool simulated = false;
};

GpuCandidate GpuCandidateOf(const HostKernelSearchDevice& device, std::uint32_t slot)
{
    const sim::cuda_search_detail::FinalizeSearchBatchParameters& p = device.finalization;
    return {p.candidateSamples[sim::gpu_kernels::CandidateSampleIndex(slot)],
            {p.candidateStatuses[slot]},
            p.candidateWordsA[slot],
            p.candidateWordsB[slot],
            p.candidateFlags[slot] != 0};
}

// The pose target's position and rotation errors at a CPU view; none for
// the other targets, which report no details.
std::optional<std::pair<double, double>> PoseDetails(const vx::PhysicsSandboxCudaEvaluator& evaluator,
                                                     const StateView& view)
{
    const auto* pose = std::get_if<vx::PhysicsSandboxCudaPoseEvaluator>(&evaluator);
    if (pose == nullptr) {
        return std::nullopt;
    }
    const sim::gpu_kernels::PoseMeasure measure{
        {pose->targetPosition.x, pose->targetPosition.y, pose->targetPosition.z},
        {pose->targetRotationX, pose->targetRotationY, pose->targetRotationZ, pose->targetRotationW},
        pose->rotationWeight};
    const sim::gpu_kernels::PoseError error = measure.Error(CarPosition(view), CarRotation(view));
    return std::pair{error.position, error.rotation};
}

void ExpectDetails(const vx::PhysicsSandboxCudaEvaluator& evaluator, const StateView& view, double detail0,
                   double detail1, const std::string& where)
{
    const std::optional<std::pair<double, double>> details = PoseDetails(evaluator, view);
    EXPECT_TRUE(SameBits(detail0, details ? details->first : 0.0)) << where;
    EXPECT_TRUE(SameBits(detail1, details ? details->second : 0.0)) << where;
}

// Each candidate of the batch against its CPU evaluation: whether it ran,
// its mutations, its input count, its calls of the target, and its best
// tick's score, time and tick, bit for bit.
void ExpectCandidatesAsOnTheCpu(const HostKernelSearch& search, const HostKernelSearchDevice& device,
                                const std::vector<CpuCandidate>& cpu, const std::string& label)
{
    const std::uint64_t baselineInputCount = search.Baseline().size();
    const std::uint64_t outsideWindow = baselineInputCount - device.generation.windowInputCount;
    ASSERT_EQ(device.finalization.candidateCount, cpu.size()) << label;
    for (std::uint32_t slot = 0; slot < cpu.size(); ++slot) {
        const GpuCandidate gpu = GpuCandidateOf(device, slot);
        const CpuCandidate& expected = cpu[slot];
        const std::string where = label + ", candidate " + std::to_string(device.generation.firstCandidateId + slot);
        EXPECT_EQ(gpu.status.Status(), static_cast<std::uint32_t>(sim::CudaSearchStatus::Success)) << where;
        EXPECT_EQ(gpu.simulated, expected.evaluated) << where;
        EXPECT_EQ(gpu.mutationCount, expected.mutationCount) << where;
        EXPECT_EQ(gpu.status.EvaluatorCalls(), expected.evaluatorCalls) << where;
        EXPECT_EQ(gpu.sample.valid, expected.score.has_value()) << where;
        if (expected.evaluated) {
            EXPECT_EQ(gpu.windowInputCount + outsideWindow, expected.inputCount) << where;
        }
        if (!gpu.sample.valid || !expected.score) {
            continue;
        }
        EXPECT_TRUE(SameBits(gpu.sample.score, expected.score->score))
            << where << ": " << gpu.sample.score << " on the GPU, " << expected.score->score << " on the CPU";
        EXPECT_TRUE(SameBits(gpu.sample.timeMs, expected.score->timeMs))
            << where << ": " << gpu.sample.timeMs << " on the GPU, " << expected.score->timeMs << " on the CPU";
        EXPECT_EQ(gpu.sample.evaluationTick, expected.evaluationTick) << where;
        EXPECT_EQ(gpu.sample.preciseFinish, search.FinishTime()) << where;
        ExpectDetails(search.GpuEvaluator(), expected.view, gpu.sample.detail0, gpu.sample.detail1, where);
    }
}

// How many candidates, in id order, the CPU search would have taken over
// from the best before them.
std::uint64_t ImprovingCandidates(const IterationEvaluator& evaluator, const CpuCandidate& incumbent,
                                  const std::vector<CpuCandidate>& candidates)
{
    std::optional<IterationScore> best = incumbent.score;
    std::uint64_t bestInputs = incumbent.inputCount;
    std::uint64_t improving = 0;
    for (const CpuCandidate& candidate : candidates) {
        if (candidate.score && ImprovesOnBest(evaluator, *candidate.score, candidate.inputCount, best, bestInputs)) {
            ++improving;
            best = candidate.score;
            bestInputs = candidate.inputCount;
        }
    }
    return improving;
}

InputEventList InputsOf(const HostSearchExecutor& executor, const sim::CudaSearchBest& best)
{
    InputEventList inputs;
    for (const sim::CudaSearchInputEvent& event : best.inputs) {
        inputs.push_back(vx::FromCudaSearchInput(event));
    }
    inputs.insert(inputs.end(), executor.session->lateInputs.begin(), executor.session->lateInputs.end());
    return inputs;
}

// The replacement queues' slots past their counts hold no state.
void ClearUnusedReplacementSlots(sim::CudaCandidateState& state)
{
    const auto clear = [](auto& queue) {
        for (std::uint32_t i = queue.count; i < queue.capacity; ++i) {
            queue.values[i] = {};
        }
    };
    clear(state.body.collisionReplacements);
    clear(state.collisionReplacementOverflow);
}

// The best the batches left against the best the CPU search committed over
// the same ids: who it is, its score, time and tick, its mutations, its
// inputs, its state, and the counters summed over the batches.
void ExpectCommittedAsOnTheCpu(HostKernelSearch& search, const HostSearchExecutor& executor,
                               const std::vector<const sim::CudaSearchBatchExecution*>& batches,
                               const SearchResult& cpu)
{
    const sim::CudaSearchBatchExecution& last = *batches.back();
    ASSERT_TRUE(last.best.valid);
    const sim::CudaSearchBest& best = last.best;
    EXPECT_EQ(best.mutation, cpu.fromIteration);
    if (cpu.iterationIndex) {
        EXPECT_EQ(best.candidateId, *cpu.iterationIndex);
    }
    EXPECT_TRUE(SameBits(best.score, cpu.score.score))
        << best.score << " on the GPU, " << cpu.score.score << " on the CPU";
    EXPECT_TRUE(SameBits(best.timeMs, cpu.score.timeMs));
    EXPECT_EQ(best.evaluationTick,
              (static_cast<std::int64_t>(cpu.view.timeMs) - search.Plan().startMs) / kSearchTickMs);
    EXPECT_EQ(best.mutationCount, cpu.mutationCount);
    ExpectDetails(search.GpuEvaluator(), cpu.view, best.detail0, best.detail1, "the best");
    EXPECT_EQ(InputsOf(executor, best), cpu.inputs);

    std::uint64_t evaluatorCalls = 0;
    std::uint64_t mutations = 0;
    for (const sim::CudaSearchBatchExecution* batch : batches) {
        EXPECT_EQ(batch->status, sim::CudaSearchStatus::Success) << batch->diagnostic;
        evaluatorCalls += batch->evaluatorCalls;
        mutations += batch->totalMutationCount;
    }
    EXPECT_EQ(evaluatorCalls, cpu.evaluationCount);
    EXPECT_EQ(mutations, cpu.totalMutationCount);

    ASSERT_TRUE(best.stateCaptured);
    std::optional<sim::CudaCandidateState> expected = search.EncodedState(cpu.state);
    ASSERT_TRUE(expected.has_value());
    auto actual = std::make_unique<sim::CudaCandidateState>(best.state);
    expected->candidateId = actual->candidateId;
    ClearUnusedReplacementSlots(*actual);
    ClearUnusedReplacementSlots(*expected);
    const std::optional<std::string> differs = gpu_kernels_test::FirstDifferingField(*actual, *expected);
    EXPECT_FALSE(differs.has_value()) << "the captured states differ in " << *differs << " (all: "
                                      << gpu_kernels_test::DifferingFields(*actual, *expected) << ")";
    search.RestoreBranch();
}

// A search on the host device from its baseline on, held to the CPU.
struct HostRun {
    HostKernelSearchDevice device;
    HostSearchExecutor executor;
    sim::CudaSearchBatchExecution baseline;
    CpuCandidate cpuBaseline;
    std::vector<std::unique_ptr<sim::CudaSearchBatchExecution>> batches;
    // The CPU evaluation of every id so far.
    std::vector<CpuCandidate> cpu;
    std::uint64_t nextId = 0;

    std::vector<const sim::CudaSearchBatchExecution*> Results() const
    {
        std::vector<const sim::CudaSearchBatchExecution*> results{&baseline};
        for (const auto& batch : batches) {
            results.push_back(batch.get());
        }
        return results;
    }
    const sim::CudaSearchBatchExecution& Last() const { return *batches.back(); }
};

// The executor and its baseline, whose sample and commit are the CPU's.
void StartAndCompare(HostKernelSearch& search, std::uint32_t capacity, HostRun& run, bool legacy = false)
{
    run.executor = search.Executor(run.device, capacity, legacy);
    ASSERT_TRUE(run.executor.executor.has_value()) << run.executor.diagnostic;
    run.baseline = run.executor.executor->EvaluateBaseline();
    ASSERT_EQ(run.baseline.status, sim::CudaSearchStatus::Success) << run.baseline.diagnostic;
    run.cpuBaseline = search.Evaluate(std::nullopt);
    ExpectCandidatesAsOnTheCpu(search, run.device, {run.cpuBaseline}, "baseline");
    EXPECT_EQ(run.baseline.best.valid, run.cpuBaseline.score.has_value());
    if (run.cpuBaseline.score) {
        ExpectCommittedAsOnTheCpu(search, run.executor, {&run.baseline}, search.CpuSearch(0));
    }
}

// The next count ids as one batch: each candidate's sample, the batch's
// improvements, and the best committed over every id so far.
void BatchAndCompare(HostKernelSearch& search, std::uint32_t count, HostRun& run)
{
    const std::uint64_t first = run.nextId;
    run.batches.push_back(std::make_unique<sim::CudaSearchBatchExecution>(
        run.executor.executor->RunBatch(first, count, false)));
    ASSERT_EQ(run.Last().status, sim::CudaSearchStatus::Success) << run.Last().diagnostic;
    run.nextId += count;
    std::vector<CpuCandidate> batch;
    for (std::uint64_t id = first; id < run.nextId; ++id) {
        batch.push_back(search.Evaluate(id));
    }
    ExpectCandidatesAsOnTheCpu(search, run.device, batch, "batch from " + std::to_string(first));
    const auto evaluated = std::count_if(batch.begin(), batch.end(), [](const CpuCandidate& c) { return c.evaluated; });
    EXPECT_EQ(run.Last().evaluatedCandidateCount, static_cast<std::uint32_t>(evaluated));
    // The incumbent the batch weighs its candidates against: the best of
    // everything before it.
    CpuCandidate incumbent = run.cpuBaseline;
    for (const CpuCandidate& earlier : run.cpu) {
        if (earlier.score && ImprovingCandidates(search.Evaluator(), incumbent, {earlier}) != 0) {
            incumbent = earlier;
        }
    }
    EXPECT_EQ(run.Last().mutationImprovementCount, ImprovingCandidates(search.Evaluator(), incumbent, batch));
    run.cpu.insert(run.cpu.end(), batch.begin(), batch.end());
    ExpectCommittedAsOnTheCpu(search, run.executor, run.Results(), search.CpuSearch(run.nextId));
}

SearchRequest Request(const std::string& script, std::uint32_t horizonMs,
                      std::vector<SearchComponentConfiguration> passes, SearchComponentConfiguration target)
{
    SearchRequest request = GameRequest(script, horizonMs);
    request.modifierPasses = std::move(passes);
    request.evaluationTarget = std::move(target);
    return request;
}

// The badly steered drive's one bad steering event redrawn: every pass
// steers at random, over a window of canonical inputs.
TEST(CudaBatchAgainstCpuSearch, CompactSteeringCandidatesScoreAndCommitAsOnTheCpu)
{
    HostKernelSearch search(GameRequest());
    HostRun run;
    StartAndCompare(search, 8, run);
    BatchAndCompare(search, 8, run);
    EXPECT_EQ(EncodingOf(run.device), Encoding::CompactSteering);
    EXPECT_TRUE(run.Last().best.mutation);
}

// The lateral car, whose session takes the legacy handling's kernels, on
// its circuit (the turning one): the bad steering redrawn, scored and
// committed as on the CPU.
TEST(CudaBatchAgainstCpuSearch, TheLateralCarsCandidatesScoreAndCommitAsOnTheCpu)
{
    SearchRequest request = GameRequest();
    request.replayPath = SearchGame::Get().LateralReplayPath();
    HostKernelSearch search(request);
    HostRun run;
    StartAndCompare(search, 8, run);
    BatchAndCompare(search, 8, run);
    BatchAndCompare(search, 8, run);
    EXPECT_GT(run.Last().evaluatedCandidateCount, 0u);
    EXPECT_EQ(EncodingOf(run.device), Encoding::CompactSteering);
    EXPECT_EQ(run.device.simulatedHandling, std::optional(sim::CudaHandlingSpecialization::Legacy));
}

// The stunts map's jump: the steering on the ramp redrawn, scored by the
// stunt points once the car has landed. The candidates run the stunt rules
// in records of their own and score and commit as on the CPU, whose best
// state carries the race's stunts.
TEST(CudaBatchAgainstCpuSearch, StuntPointCandidatesScoreAndCommitAsOnTheCpu)
{
    SearchRequest request = Request(StuntsDriveWithSteering(), 10000,
                                    {MutatorPass("random-steering", {{"minTimeMs", "3500"}, {"maxTimeMs", "5000"}})},
                                    Target("stunt-points", {{"targetTimeMs", "10000"}}));
    request.replayPath = SearchGame::Get().StuntsReplayPath();
    HostKernelSearch search(request);
    HostRun run;
    StartAndCompare(search, 8, run);
    ASSERT_TRUE(run.cpuBaseline.score.has_value());
    EXPECT_EQ(run.baseline.best.score, static_cast<double>(gametest::StuntsDriveScore));
    BatchAndCompare(search, 8, run);
    BatchAndCompare(search, 8, run);
    EXPECT_NE(run.device.simulation.collision.stunts, nullptr);
    // The steering on the ramp changes the jump: most candidates land
    // with stunt points other than the drive's, and they differ among
    // themselves, so the scores above compare stunts, not one constant.
    std::set<double> points;
    std::size_t otherThanTheDrive = 0;
    for (const CpuCandidate& candidate : run.cpu) {
        ASSERT_TRUE(candidate.score.has_value());
        points.insert(candidate.score->score);
        otherThanTheDrive += SameBits(candidate.score->score, run.cpuBaseline.score->score) ? 0 : 1;
    }
    EXPECT_GT(otherThanTheDrive, run.cpu.size() / 2);
    EXPECT_GT(points.size(), run.cpu.size() / 2);
    EXPECT_TRUE(run.Last().best.mutation);
}

// Existing events moved and retimed, steering held for a while: edits of a
// canonical window, scored by the distance to a point past the first turn.
TEST(CudaBatchAgainstCpuSearch, SparseEditsScoreAndCommitAsOnTheCpu)
{
    HostKernelSearch search(Request(TurningDrive(), 6000,
                                    {MutatorPass("existing-event-perturbation",
                                                 {{"minTimeMs", "3000"}, {"maxTimeMs", "4000"}}),
                                     MutatorPass("input-insertion", {{"minTimeMs", "3500"}, {"maxTimeMs", "4500"}})},
                                    Target("point-target", {{"minTimeMs", "4500"}, {"maxTimeMs", "6000"},
                                                            {"x", "60"}, {"y", "15.9"}, {"z", "105"}})));
    HostRun run;
    StartAndCompare(search, 8, run);
    BatchAndCompare(search, 8, run);
    EXPECT_EQ(EncodingOf(run.device), Encoding::SparseEvents);
}

// Two steering events at one time make the window non-canonical; the
// candidates travel as coalesced edits and are scored against a pose.
TEST(CudaBatchAgainstCpuSearch, CoalescedEditsScoreAndCommitAsOnTheCpu)
{
    const auto twoSteersAtOnce = [](InputEventList inputs) {
        const auto at = std::find_if(inputs.begin(), inputs.end(), [](const InputEvent& event) {
            return event.timeMs == 3610 && event.action == vx::PhysicsSandboxInputAction::Steer;
        });
        InputEvent earlier = *at;
        earlier.value.analog = -30000;
        inputs.insert(at, earlier);
        return inputs;
    };
    HostKernelSearch search(Request(TurningDrive(), 6000,
                                    {MutatorPass("random-steering", {{"minTimeMs", "3500"}, {"maxTimeMs", "4000"}}),
                                     MutatorPass("input-deletion", {{"minTimeMs", "3500"}, {"maxTimeMs", "4500"},
                                                                    {"steerMaxCount", "1"}})},
                                    Target("pose-target", {{"minTimeMs", "5000"}, {"maxTimeMs", "6000"},
                                                           {"x", "64"}, {"y", "15.9"}, {"z", "107.5"},
                                                           {"yawDegrees", "60"}, {"rotationWeightPercent", "30"}})),
                            twoSteersAtOnce);
    HostRun run;
    StartAndCompare(search, 8, run);
    BatchAndCompare(search, 8, run);
    EXPECT_EQ(EncodingOf(run.device), Encoding::CoalescedEdits);
}

// The materialised pipeline the executor keeps for testing, over the
// second turn to the finish, timed by the refinement of the finishing tick:
// some candidates finish sooner than the drive, most later.
TEST(CudaBatchAgainstCpuSearch, MaterializedCandidatesFinishAsOnTheCpu)
{
    HostKernelSearch search(Request(TurningDrive(), 12000,
                                    {MutatorPass("smooth-steering", {{"minTimeMs", "7400"}, {"maxTimeMs", "8200"},
                                                                     {"radiusMs", "100"}, {"amplitudeMin", "-0.03"},
                                                                     {"amplitudeMax", "0.03"}}),
                                     MutatorPass("input-deletion", {{"minTimeMs", "7000"}, {"maxTimeMs", "7500"},
                                                                    {"steerEnabled", "false"},
                                                                    {"accelerateEnabled", "true"}})},
                                    Target("precise-finish-time", {})));
    HostRun run;
    StartAndCompare(search, 8, run, true);
    BatchAndCompare(search, 8, run);
    EXPECT_EQ(EncodingOf(run.device), Encoding::Materialized);
    EXPECT_TRUE(run.Last().best.mutation);
    EXPECT_NE(run.Last().best.state.finishTime.present, 0u);
}

// The entry into a box at the checkpoint, over two batches of retimed and
// reshaped first-turn inputs: the second weighs its candidates against the
// best the first left on the device.
TEST(CudaBatchAgainstCpuSearch, ABatchWeighsItsCandidatesAgainstTheIncumbentOfTheLast)
{
    HostKernelSearch search(Request(TurningDrive(), 8000,
                                    {MutatorPass("existing-event-perturbation",
                                                 {{"minTimeMs", "2500"}, {"maxTimeMs", "3700"},
                                                  {"steerDeltaMin", "-0.05"}, {"steerDeltaMax", "0.05"},
                                                  {"maxTimeShiftMs", "60"}, {"toggleAccelerate", "false"},
                                                  {"toggleBrake", "false"}})},
                                    Target("volume-entry-time", {{"centerX", "100"}, {"centerY", "16"},
                                                                 {"centerZ", "110"}, {"sizeX", "4"},
                                                                 {"sizeY", "4"}, {"sizeZ", "8"}})));
    HostRun run;
    StartAndCompare(search, 6, run);
    BatchAndCompare(search, 6, run);
    EXPECT_TRUE(run.Last().bestChanged);
    BatchAndCompare(search, 6, run);
    EXPECT_TRUE(run.Last().bestChanged);
    EXPECT_EQ(run.Last().best.candidateId, 9u);
}

// A condition program refuses ticks of every candidate and the whole
// baseline: the kernels score what the CPU's program lets through.
TEST(CudaBatchAgainstCpuSearch, AConditionProgramGatesTheTicksAsOnTheCpu)
{
    SearchRequest request = GameRequest();
    request.conditionProgram = CompiledCondition("kmh(car.speed) < 75\niterations > 2");
    HostKernelSearch search(request);
    HostRun run;
    StartAndCompare(search, 8, run);
    EXPECT_FALSE(run.baseline.best.valid);
    BatchAndCompare(search, 8, run);
}

// A batch cancelled before its kernels run, or while they simulate, commits
// nothing: the batch after it over the same ids is the CPU's.
TEST(CudaBatchAgainstCpuSearch, ACancelledBatchLeavesTheIncumbentToTheNext)
{
    HostKernelSearch search(GameRequest());
    HostRun run;
    StartAndCompare(search, 8, run);
    sim::CudaSearchExecutor& executor = *run.executor.executor;

    const sim::CudaSearchBatchExecution before = executor.RunBatch(0, 8, true);
    run.device.beforeLaunch = [](HostKernel kernel, volatile std::uint32_t* cancellation) {
        if (kernel == HostKernel::SimulateSearchCandidates) {
            *cancellation = 1;
        }
    };
    const sim::CudaSearchBatchExecution during = executor.RunBatch(0, 8, false);
    run.device.beforeLaunch = {};
    for (const sim::CudaSearchBatchExecution* cancelled : {&before, &during}) {
        EXPECT_EQ(cancelled->status, sim::CudaSearchStatus::Cancelled);
        EXPECT_EQ(cancelled->diagnostic, "CUDA search batch status: cancelled");
        EXPECT_FALSE(cancelled->bestChanged);
        EXPECT_EQ(cancelled->evaluatedCandidateCount, 0u);
        EXPECT_EQ(cancelled->evaluatorCalls, 0u);
        EXPECT_FALSE(cancelled->best.mutation);
        EXPECT_TRUE(SameBits(cancelled->best.score, run.baseline.best.score));
    }
    BatchAndCompare(search, 8, run);
}

// The point lies past the finish line, so the best tick of every candidate
// completes the race, or comes after it when the window opens later: the
// captured state holds the finish as the CPU's does, though only the
// finish-time target has its candidates refined.
TEST(CudaBatchAgainstCpuSearch, AWinnerThatFinishedIsCapturedWithItsFinish)
{
    for (const char* windowStart : {"9300", "10500"}) {
        HostKernelSearch search(Request(TurningDrive(), 12000,
                                        {MutatorPass("random-steering",
                                                     {{"minTimeMs", "9300"}, {"maxTimeMs", "9300"}})},
                                        Target("point-target", {{"minTimeMs", windowStart}, {"maxTimeMs", "12000"},
                                                                {"x", "150"}, {"y", "15.9"}, {"z", "160"}})));
        HostRun run;
        StartAndCompare(search, 4, run);
        BatchAndCompare(search, 4, run);
        EXPECT_TRUE(run.Last().best.state.race.progress.raceCompleted) << windowStart;
        EXPECT_NE(run.Last().best.state.finishTime.present, 0u) << windowStart;
    }
}

// The car of every handling model, each on its circuit: the geared
// drive's on dry roads and through the pool's water, the standard car
// rolling down its slope, the lateral, radius-steering and slip-response
// cars on the turning circuit.
enum class SearchedCarKind { GearedDriveDry, GearedDriveWater, Standard, Lateral, RadiusSteering, SlipResponse };

// Such a car's search: its drive with one steering command that random
// steering redraws, the specialisation its session chooses, and where its
// targets lie along the drive.
struct SearchedCar {
    std::string replayPath;
    std::string script;
    std::string steeringMs;
    sim::CudaHandlingSpecialization handling;
    // A point and a pose (the yaw) past the steering, before the short horizon.
    std::array<const char*, 3> point;
    const char* poseYawDegrees;
    std::uint32_t shortHorizonMs;
    // A box the drive enters at or just before the checkpoint, and a horizon past it.
    std::array<const char*, 3> checkpointBoxCenter;
    std::array<const char*, 3> checkpointBoxSize;
    std::uint32_t checkpointHorizonMs;
    std::uint32_t finishHorizonMs;
    // Whether its inputs move it: the standard handling is suspension
    // only, so its candidates all score as its drive.
    bool steers = true;
};

// A car on the turning circuit, steering too little into the first turn:
// the point and pose lie past it, the box spans the checkpoint, which the
// drive crosses along x.
SearchedCar TurningCircuitCar(std::string replayPath, ReplayVehicleHandlingModel model,
                              sim::CudaHandlingSpecialization handling)
{
    return {std::move(replayPath),
            BadlySteeredDrive(gametest::CarDriveCommands(model)),
            std::to_string(kBadSteeringMs),
            handling,
            {"60", "15.9", "105"},
            "60",
            6000,
            {"112", "16", "112"},
            {"4", "8", "32"},
            8000,
            10500};
}

// A car driving along z at x = 112 on a circuit in a line: the point and
// pose lie on its way, facing along it, the box at the checkpoint.
struct LineCircuitDrive {
    std::string replayPath;
    std::string script;
    std::uint32_t steeringMs;
    sim::CudaHandlingSpecialization handling;
    const char* pointZ;
    std::uint32_t shortHorizonMs;
    std::uint32_t checkpointHorizonMs;
    std::uint32_t finishHorizonMs;
    bool steers;
};

SearchedCar LineCircuitCar(LineCircuitDrive drive)
{
    return {std::move(drive.replayPath),
            std::move(drive.script),
            std::to_string(drive.steeringMs),
            drive.handling,
            {"112", "15.9", drive.pointZ},
            "0",
            drive.shortHorizonMs,
            {"112", "16", "140"},
            {"8", "4", "4"},
            drive.checkpointHorizonMs,
            drive.finishHorizonMs,
            drive.steers};
}

SearchedCar SearchedCarOf(SearchedCarKind kind)
{
    using Model = ReplayVehicleHandlingModel;
    using Handling = sim::CudaHandlingSpecialization;
    const SearchGame& game = SearchGame::Get();
    switch (kind) {
    case SearchedCarKind::Lateral: return TurningCircuitCar(game.LateralReplayPath(), Model::Lateral, Handling::Legacy);
    case SearchedCarKind::RadiusSteering:
        return TurningCircuitCar(game.RadiusSteeringReplayPath(), Model::RadiusSteering, Handling::Generic);
    case SearchedCarKind::SlipResponse:
        return TurningCircuitCar(game.ReplayPath(), Model::SlipResponse, Handling::Generic);
    case SearchedCarKind::Standard:
        // No pedals: the car rolls down the slope and on; the steering at
        // 4 s changes its controls and nothing else.
        return LineCircuitCar({game.StandardReplayPath(),
                               DriveWithSteering(gametest::CarDriveCommands(Model::Standard), {{4000, 0}, {4100, 0}}),
                               4000, Handling::Legacy, "120", 7000, 9000, 13500, false});
    case SearchedCarKind::GearedDriveDry:
    case SearchedCarKind::GearedDriveWater: break;
    }
    // Full throttle, with a moment's steering at 1.5 s.
    const bool water = kind == SearchedCarKind::GearedDriveWater;
    return LineCircuitCar({water ? game.GearedDrivePoolReplayPath() : game.GearedDriveReplayPath(),
                           DriveWithSteering(gametest::CarDriveCommands(Model::GearedDrive), {{1500, 0}, {1600, 0}}),
                           1500, water ? Handling::GearedDriveWater : Handling::GearedDriveDry, "100", 4000,
                           water ? 7000u : 6500u, water ? 10000u : 8500u, true});
}

// The kinds of target the GPU search takes.
enum class SearchedTarget { Velocity, Point, Pose, CheckpointEntry, FinishTime };

struct CarAndTarget {
    SearchedCarKind car;
    SearchedTarget target;
};

SearchRequest CarRequest(const SearchedCar& car, SearchedTarget kind)
{
    const char* from = car.steeringMs.c_str();
    std::uint32_t horizonMs = car.shortHorizonMs;
    if (kind == SearchedTarget::CheckpointEntry) {
        horizonMs = car.checkpointHorizonMs;
    } else if (kind == SearchedTarget::FinishTime) {
        horizonMs = car.finishHorizonMs;
    }
    const std::string to = std::to_string(horizonMs);
    const auto& [x, y, z] = car.point;
    SearchComponentConfiguration target;
    switch (kind) {
    case SearchedTarget::Velocity: target = Target("velocity", {{"maxTimeMs", to.c_str()}}); break;
    case SearchedTarget::Point:
        target = Target("point-target", {{"minTimeMs", from}, {"maxTimeMs", to.c_str()}, {"x", x}, {"y", y}, {"z", z}});
        break;
    case SearchedTarget::Pose:
        target = Target("pose-target", {{"minTimeMs", from}, {"maxTimeMs", to.c_str()}, {"x", x}, {"y", y}, {"z", z},
                                        {"yawDegrees", car.poseYawDegrees}, {"rotationWeightPercent", "30"}});
        break;
    case SearchedTarget::CheckpointEntry: {
        const auto& [cx, cy, cz] = car.checkpointBoxCenter;
        const auto& [sx, sy, sz] = car.checkpointBoxSize;
        target = Target("volume-entry-time", {{"centerX", cx}, {"centerY", cy}, {"centerZ", cz},
                                              {"sizeX", sx}, {"sizeY", sy}, {"sizeZ", sz}});
        break;
    }
    case SearchedTarget::FinishTime: target = Target("precise-finish-time", {}); break;
    }
    SearchRequest request =
        Request(car.script, horizonMs, {MutatorPass("random-steering", {{"minTimeMs", from}, {"maxTimeMs", from}})},
                std::move(target));
    request.replayPath = car.replayPath;
    return request;
}

class HandlingModelsAgainstCpuSearch : public ::testing::TestWithParam<CarAndTarget> {};

// Every handling model's candidates, through the specialisation their
// sessions choose: each candidate scored, and the best committed, as the
// CPU search scores and commits them, for every kind of target; the drive
// itself scores on every one, and a car that steers scores otherwise when
// steered otherwise.
TEST_P(HandlingModelsAgainstCpuSearch, CandidatesScoreAndCommitAsOnTheCpu)
{
    const SearchedCar car = SearchedCarOf(GetParam().car);
    HostKernelSearch search(CarRequest(car, GetParam().target));
    HostRun run;
    StartAndCompare(search, 4, run);
    ASSERT_TRUE(run.cpuBaseline.score.has_value());
    BatchAndCompare(search, 4, run);
    EXPECT_EQ(run.device.simulatedHandling, std::optional(car.handling));
    EXPECT_GT(run.Last().evaluatedCandidateCount, 0u);
    const auto scoresAsTheDrive = [&](const CpuCandidate& candidate) {
        return candidate.score && SameBits(candidate.score->score, run.cpuBaseline.score->score);
    };
    EXPECT_EQ(std::all_of(run.cpu.begin(), run.cpu.end(), scoresAsTheDrive), !car.steers);
}

std::vector<CarAndTarget> EveryCarAndTarget()
{
    std::vector<CarAndTarget> cases;
    for (SearchedCarKind car : {SearchedCarKind::GearedDriveDry, SearchedCarKind::GearedDriveWater,
                                SearchedCarKind::Standard, SearchedCarKind::Lateral, SearchedCarKind::RadiusSteering,
                                SearchedCarKind::SlipResponse}) {
        for (SearchedTarget target : {SearchedTarget::Velocity, SearchedTarget::Point, SearchedTarget::Pose,
                                      SearchedTarget::CheckpointEntry, SearchedTarget::FinishTime}) {
            cases.push_back({car, target});
        }
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<CarAndTarget>& info)
{
    static constexpr const char* cars[] = {"GearedDriveDry", "GearedDriveWater", "Standard",
                                           "Lateral",        "RadiusSteering",   "SlipResponse"};
    static constexpr const char* targets[] = {"Velocity", "Point", "Pose", "CheckpointEntry", "FinishTime"};
    return std::string(cars[static_cast<int>(info.param.car)]) + targets[static_cast<int>(info.param.target)];
}

INSTANTIATE_TEST_SUITE_P(EveryCarAndTarget, HandlingModelsAgainstCpuSearch, ::testing::ValuesIn(EveryCarAndTarget()),
                         CaseName);

}  // namespace cuda_batch_against_cpu_search_test
}  // namespace quenwick::test
