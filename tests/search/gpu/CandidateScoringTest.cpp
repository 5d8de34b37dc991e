/*
 * Plays random car runs through the CPU targets and through CandidateScoring, and demands the same
 * best sample from both, down to the bits of score and time. One random target configuration
 * becomes two evaluators, built with the same tick length, and one random run with its gate is
 * walked by both sides. The first test compares single runs. The second adds the choice among
 * candidates, which the CPU side makes in candidate order and the device side by folding shuffled
 * samples. The last pins the sample order itself with hand-written rows.
 */
#include "simulation/gpu_kernels/CandidateScoring.h"

#include "search/evaluation/CandidateOrdering.h"
#include "search/gpu/CudaSearchConfiguration.h"
#include "search/targets/PointTarget.h"
#include "search/targets/PoseTarget.h"
#include "search/targets/PreciseFinishTimeTarget.h"
#include "search/targets/StuntPointsTarget.h"
#include "search/targets/VelocityTarget.h"
#include "search/targets/VolumeEntryTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace candidate_scoring_test {

using namespace quenwick;
using vantorel::simulation::CudaSearchEvaluatorConfiguration;
using vantorel::simulation::CudaSearchEvaluatorKind;
using vantorel::simulation::cuda_search_detail::DeviceSample;
using vantorel::simulation::cuda_search_detail::BetterSample;
using vantorel::simulation::gpu_kernels::SampleBefore;
using vantorel::simulation::gpu_kernels::CandidateScoring;
using vantorel::simulation::gpu_kernels::MaximisesScore;
using vantorel::simulation::gpu_kernels::ScoredTick;

// Step in milliseconds between two views of a run. Both evaluators are built with this same value,
// so they agree with each other and with the timestamps that RandomRun writes.
constexpr std::uint32_t Tick = 10;

// The executor's record of a target, laid out as the sandbox lays its GPU form.
CudaSearchEvaluatorConfiguration DeviceEvaluatorOf(const SearchComponentConfiguration& target)
{
    using namespace vantorel::experimental;
    const PhysicsSandboxCudaEvaluator evaluator = BuildCudaEvaluatorTarget(target, Tick);
    CudaSearchEvaluatorConfiguration out;
    // The kind is the index of the variant's active alternative, so the alternatives must stand in
    // the same order as the enumerators. Reordering either one alone would score a target as
    // another kind.
    out.kind = static_cast<CudaSearchEvaluatorKind>(evaluator.index());
    if (const auto* velocity = std::get_if<PhysicsSandboxCudaVelocityEvaluator>(&evaluator)) {
        // Bit 0 means projected and bit 1 means alignment is enabled, so a target with both has
        // the flags 3.
        out.optionFlags = (velocity->projected ? 1u : 0u) | (velocity->alignmentEnabled ? 2u : 0u);
        out.values[0] = velocity->direction.x;
        out.values[1] = velocity->direction.y;
        out.values[2] = velocity->direction.z;
        out.values[3] = velocity->minimumAlignment;
    } else if (const auto* point = std::get_if<PhysicsSandboxCudaPointEvaluator>(&evaluator)) {
        out.values[0] = point->target.x;
        out.values[1] = point->target.y;
        out.values[2] = point->target.z;
    } else if (const auto* pose = std::get_if<PhysicsSandboxCudaPoseEvaluator>(&evaluator)) {
        // Position goes into slots 0 to 2, the rotation as x, y, z, w into 3 to 6, and the
        // rotation weight into 7. The scoring reads bare slots, so this order has to be kept.
        const double values[8] = {pose->targetPosition.x, pose->targetPosition.y, pose->targetPosition.z,
                                  pose->targetRotationX,  pose->targetRotationY,  pose->targetRotationZ,
                                  pose->targetRotationW,  pose->rotationWeight};
        std::copy(std::begin(values), std::end(values), out.values);
    } else if (const auto* volume = std::get_if<PhysicsSandboxCudaVolumeEntryEvaluator>(&evaluator)) {
        const double values[6] = {volume->minimum.x, volume->minimum.y, volume->minimum.z,
                                  volume->maximum.x, volume->maximum.y, volume->maximum.z};
        std::copy(std::begin(values), std::end(values), out.values);
    }
    // Kinds that match none of the branches above leave with only their kind set and the other
    // fields at their defaults.
    return out;
}

std::unique_ptr<IterationEvaluator> CpuEvaluatorOf(const SearchComponentConfiguration& target)
{
    if (target.id == "velocity") {
        return CreateVelocityEvaluator(target.settings, Tick);
    }
    if (target.id == "point-target") {
        return CreatePointEvaluator(target.settings, Tick);
    }
    if (target.id == "pose-target") {
        return CreatePoseEvaluator(target.settings, Tick);
    }
    if (target.id == "stunt-points") {
        return CreateStuntPointsEvaluator(target.settings, Tick);
    }
    if (target.id == "precise-finish-time") {
        return CreatePreciseFinishTimeEvaluator(target.settings, Tick);
    }
    // Any id not matched above ends up here, so a new kind of target needs its own branch before
    // this line.
    return CreateVolumeEntryEvaluator(target.settings, Tick);
}

std::string Number(int value)
{
    return std::to_string(value);
}

// Targets of every kind the device scores, with settings that make ties and
// edges likely.
SearchComponentConfiguration RandomTarget(std::mt19937& random)
{
    // The lambda draws from the shared generator, so adding or moving a draw changes all later
    // targets and runs of a test.
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    switch (between(0, 5)) {
    case 5: {
        SettingsMap settings = PoseEvaluator::DefaultSettings();
        settings["x"] = Number(between(-5, 5));
        settings["z"] = Number(between(-5, 5));
        // Quarter turns only: 0, 90, 180 or 270 degrees, which can meet the quarter turns that
        // RandomRun gives the car.
        settings["yawDegrees"] = Number(between(0, 3) * 90);
        settings["pitchDegrees"] = Number(between(-20, 20));
        settings["rollDegrees"] = Number(between(0, 1) * 180);
        // Weights of 0, 25, 50, 75 or 100 percent, so both ends of the range come up.
        settings["rotationWeightPercent"] = Number(between(0, 4) * 25);
        return {"pose-target", settings};
    }
    case 3:
        return {"stunt-points", StuntPointsEvaluator::DefaultSettings()};
    case 4:
        return {"precise-finish-time", {}};
    case 0: {
        SettingsMap settings = VelocityEvaluator::DefaultSettings();
        settings["mode"] = between(0, 1) == 0 ? "total" : "projected";
        settings["alignmentEnabled"] = between(0, 1) == 0 ? "false" : "true";
        settings["directionX"] = Number(between(-3, 3));
        settings["directionY"] = Number(between(-3, 3));
        // Starts at 1 so that the direction is never the zero vector, even when x and y are both
        // drawn as 0.
        settings["directionZ"] = Number(between(1, 3));
        settings["minAlignmentPercent"] = Number(between(-100, 100));
        return {"velocity", settings};
    }
    case 1: {
        SettingsMap settings = PointEvaluator::DefaultSettings();
        settings["x"] = Number(between(-5, 5));
        // 0.1 has no exact binary form, so a side that rounded it differently could fail the
        // bitwise comparison.
        settings["y"] = "0.1";
        settings["z"] = Number(between(-5, 5));
        return {"point-target", settings};
    }
    // Reached by a draw of 2, the one value without a case of its own.
    default: {
        SettingsMap settings = VolumeEntryEvaluator::DefaultSettings();
        settings["centerX"] = Number(between(-5, 5));
        settings["sizeY"] = "0.3";
        settings["sizeZ"] = Number(between(1, 6));
        return {"volume-entry-time", settings};
    }
    }
}

// A run of the car near the targets: coarse positions and speeds (so equal
// scores come up), moves along single axes (parallel segments) and stops.
std::vector<StateView> RandomRun(std::mt19937& random)
{
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Half-unit steps: coarse(16) gives values from -8 to 8, all exact in a float.
    const auto coarse = [&](int span) { return static_cast<float>(between(-span, span)) * 0.5f; };
    // At least two views, because the first serves only as the predecessor of the second. A run of
    // 2 views has one tick to score, a run of 40 has 39.
    std::vector<StateView> views(static_cast<std::size_t>(between(2, 40)));
    // One view is carried through the whole loop, so whatever a step doesn't redraw keeps its
    // value from the tick before.
    StateView view;
    view.timeMs = static_cast<std::uint64_t>(between(1, 300)) * Tick;
    view.car.position = {coarse(16), coarse(2), coarse(16)};
    for (StateView& out : views) {
        // A draw of 3 matches no branch and leaves the car where it was, which gives a segment of
        // zero length.
        const int move = between(0, 3);
        if (move == 0) {
            view.car.position.x += coarse(4);
        } else if (move == 1) {
            view.car.position = {coarse(16), coarse(2), coarse(16)};
        } else if (move == 2) {
            view.car.position.z += static_cast<float>(between(-100, 100)) * 0.013f;
        }
        // Turned by quarter turns now and then, else tumbling a little; the
        // quaternion's sign flips at times.
        if (between(0, 3) == 0) {
            const float half = static_cast<float>(std::sqrt(0.5));
            const float sign = between(0, 1) == 0 ? 1.0f : -1.0f;
            view.car.rotationX = 0.0f;
            view.car.rotationY = 0.0f;
            view.car.rotationZ = between(0, 1) * half * sign;
            view.car.rotationW = (between(0, 1) == 0 ? half : 1.0f) * sign;
        } else {
            const float x = static_cast<float>(between(-100, 100)) * 0.003f;
            const float y = static_cast<float>(between(-100, 100)) * 0.003f;
            const float z = static_cast<float>(between(-100, 100)) * 0.009f;
            // The vector (x, y, z, 1) is divided by its own length, giving a unit quaternion up to
            // rounding. The length is at least 1, so the division is always defined.
            const float norm = std::sqrt(1.0f + x * x + y * y + z * z);
            view.car.rotationX = x / norm;
            view.car.rotationY = y / norm;
            view.car.rotationZ = z / norm;
            view.car.rotationW = 1.0f / norm;
        }
        view.car.linearSpeed = between(0, 5) == 0 ? vantorel::Vector3{}
                                                  : vantorel::Vector3{coarse(40), coarse(4), coarse(40)};
        // Two ticks in three keep the earlier stunt score, so equal scores follow one another. A
        // new draw may also be lower than the last.
        if (between(0, 2) == 0) {
            view.stuntsScore = static_cast<std::uint32_t>(between(0, 6)) * 50;
        }
        // The race ends now and then, with an estimate resolved or not.
        view.raceCompleted = between(0, 25) == 0;
        // A completed race always carries an estimate, while about one in eleven of the other
        // ticks carries one without completion.
        if (view.raceCompleted || between(0, 10) == 0) {
            // With upper at 3000002 the three values are 3000000, 3000002, 3000002 for shape 0,
            // then 3000001, 3000002, 3000001 for shape 1, and 3000001, 3000002, 3000002 otherwise.
            // Only 36 values of upper exist, so candidates often tie on them.
            const auto upper = static_cast<std::uint64_t>(between(1, 9)) * 1000000 + static_cast<std::uint64_t>(between(0, 3));
            const int shape = between(0, 4);
            view.finishTime = vantorel::FinishTimeEstimate{shape == 0 ? upper - 2 : upper - 1, upper,
                                                           shape == 1 ? upper - 1 : upper};
        } else {
            view.finishTime.reset();
        }
        // Stored before the time moves on, so the first view keeps the drawn start time and each
        // later one is a Tick further.
        out = view;
        view.timeMs += Tick;
    }
    return views;
}

// Flattens a view into the plain record that the device scoring takes. Widening float to double is
// exact, so no difference in score can come from this step.
ScoredTick TickOf(const StateView& view)
{
    ScoredTick tick;
    tick.timeMs = view.timeMs;
    tick.position = {static_cast<double>(view.car.position.x), static_cast<double>(view.car.position.y),
                     static_cast<double>(view.car.position.z)};
    tick.velocity = {static_cast<double>(view.car.linearSpeed.x), static_cast<double>(view.car.linearSpeed.y),
                     static_cast<double>(view.car.linearSpeed.z)};
    tick.rotation = {static_cast<double>(view.car.rotationX), static_cast<double>(view.car.rotationY),
                     static_cast<double>(view.car.rotationZ), static_cast<double>(view.car.rotationW)};
    tick.raceCompleted = view.raceCompleted;
    // The bounds below are filled only when this is true; otherwise they stay at their defaults
    // and the flag tells that there is no estimate.
    tick.hasFinishTime = view.finishTime.has_value();
    if (view.finishTime) {
        tick.finishLowerBoundNs = view.finishTime->lowerBoundNs;
        tick.finishUpperBoundNs = view.finishTime->upperBoundNs;
        tick.finishEstimatedNs = view.finishTime->estimatedNs;
    }
    tick.stuntsScore = view.stuntsScore.value_or(0);
    return tick;
}

// Which ticks a condition program lets through: most, not all.
std::vector<bool> RandomGate(std::mt19937& random, std::size_t ticks)
{
    // One entry per view, so gate[k] belongs to run[k]. Entry 0 is drawn too, but both evaluation
    // loops start at 1 and never read it.
    std::vector<bool> gate(ticks);
    for (std::size_t k = 0; k < ticks; ++k) {
        gate[k] = random() % 5 != 0;
    }
    return gate;
}

// Running best of the CPU side, kept across all candidates of a batch. An empty score means that
// nothing has scored yet, and the other fields then mean nothing.
struct CpuBest {
    std::optional<IterationScore> score;
    std::uint64_t inputCount = 0;
    std::uint64_t candidate = 0;
    std::uint32_t evaluationTick = 0;
};

// One candidate's run as the CPU search evaluates it at its plan: the
// first view is the tick before the evaluation starts.
// The condition gate decides which ticks reach the target; the run stops
// after the tick that completes the race.
void EvaluateOnCpu(const IterationEvaluator& evaluator, const std::vector<StateView>& run,
                   const std::vector<bool>& gate, std::uint64_t candidate, std::uint64_t inputCount, CpuBest& best)
{
    // A new session per call keeps one candidate's run apart from the next; only best outlives the
    // call.
    const std::unique_ptr<IterationEvaluationSession> session = evaluator.CreateSession();
    for (std::size_t k = 1; k < run.size(); ++k) {
        // With the gate closed the session isn't called at all, so it never sees that pair of
        // views.
        const std::optional<IterationScore> score =
            gate[k] ? session->Evaluate(run[k - 1], run[k]) : std::optional<IterationScore>{};
        if (score && ImprovesOnBest(evaluator, *score, inputCount, best.score, best.inputCount)) {
            // Ticks are counted from the first evaluated view, so run[1] is evaluation tick 0.
            // EvaluateOnDevice passes the same k - 1.
            best = {score, inputCount, candidate, static_cast<std::uint32_t>(k - 1)};
        }
        if (run[k].raceCompleted) {
            break;
        }
    }
}

DeviceSample EvaluateOnDevice(const CudaSearchEvaluatorConfiguration& evaluator, const std::vector<StateView>& run,
                              const std::vector<bool>& gate, std::uint64_t candidate, std::uint32_t inputCount)
{
    CandidateScoring scoring(evaluator);
    // Unlike the CPU loop, this one neither skips closed ticks nor stops when the race completes.
    // Observe gets every pair with its gate, so the results match only if the scoring itself
    // applies both rules.
    for (std::size_t k = 1; k < run.size(); ++k) {
        scoring.Observe(static_cast<std::uint32_t>(k - 1), TickOf(run[k - 1]), TickOf(run[k]), gate[k]);
    }
    EXPECT_FALSE(scoring.SawNonFiniteMeasure());
    DeviceSample sample = scoring.Best();
    // The scoring is never told whose run it sees, so identity and input count are added
    // afterwards. The order key equals the candidate number, which lets full ties fall to the
    // lower number.
    sample.candidateId = candidate;
    sample.orderKey = candidate;
    sample.inputCount = inputCount;
    return sample;
}

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count as
// equal.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

TEST(CandidateScoring, OneRunScoresAsTheCpuTargetAtEveryTick)
{
    std::mt19937 random(59);
    int scored = 0;
    for (int i = 0; i < 4000; ++i) {
        const SearchComponentConfiguration target = RandomTarget(random);
        const std::vector<StateView> run = RandomRun(random);
        const std::vector<bool> gate = RandomGate(random, run.size());
        CpuBest cpu;
        // The temporary evaluator lives until the end of this full statement, so it outlasts the
        // session made inside the call.
        EvaluateOnCpu(*CpuEvaluatorOf(target), run, gate, 0, 0, cpu);
        const DeviceSample device = EvaluateOnDevice(DeviceEvaluatorOf(target), run, gate, 0, 0);
        // Checked first, because the score may be read only when both sides found one.
        ASSERT_EQ(device.valid, cpu.score.has_value()) << target.id << " run " << i;
        if (!cpu.score) {
            continue;
        }
        ++scored;
        ASSERT_TRUE(SameBits(device.score, cpu.score->score)) << target.id << " run " << i;
        ASSERT_TRUE(SameBits(device.timeMs, cpu.score->timeMs)) << target.id << " run " << i;
        ASSERT_EQ(device.evaluationTick, cpu.evaluationTick) << target.id << " run " << i;
        ASSERT_EQ(device.preciseFinish, target.id == "precise-finish-time");
    }
    // Most runs score; the rest find nothing, as the CPU does.
    EXPECT_GT(scored, 1500);
}

TEST(CandidateScoring, TheBestSampleOfABatchIsTheCpuSearchesCommittedBest)
{
    std::mt19937 random(60);
    for (int batch = 0; batch < 400; ++batch) {
        const SearchComponentConfiguration target = RandomTarget(random);
        const std::unique_ptr<IterationEvaluator> cpuEvaluator = CpuEvaluatorOf(target);
        const CudaSearchEvaluatorConfiguration deviceEvaluator = DeviceEvaluatorOf(target);
        const bool maximise = MaximisesScore(deviceEvaluator.kind);

        CpuBest cpu;
        std::vector<DeviceSample> samples;
        const int candidates = std::uniform_int_distribution<int>(1, 24)(random);
        for (int c = 0; c < candidates; ++c) {
            const std::vector<StateView> run = RandomRun(random);
            const std::vector<bool> gate = RandomGate(random, run.size());
            // Only three different input counts for up to 24 candidates, so ties reach the
            // comparison by candidate number too.
            const auto inputs = static_cast<std::uint32_t>(std::uniform_int_distribution<int>(3, 5)(random));
            // Candidates are fed in rising order into the same cpu record, which therefore holds
            // the best of all candidates so far. Numbers start at 1, which keeps them apart from
            // the 0 of an untouched record.
            EvaluateOnCpu(*cpuEvaluator, run, gate, static_cast<std::uint64_t>(c + 1), inputs, cpu);
            samples.push_back(EvaluateOnDevice(deviceEvaluator, run, gate, static_cast<std::uint64_t>(c + 1), inputs));
        }
        // The reduction may meet the samples in any order.
        std::shuffle(samples.begin(), samples.end(), random);
        // Folded from the empty sample, as the winner reduction starts.
        DeviceSample winner;
        const BetterSample better{maximise};
        for (const DeviceSample& sample : samples) {
            // The running winner is passed on either side at random, so a reduction that favoured
            // one argument on a tie would show up. If no sample is valid, the winner stays
            // invalid, matching an empty CPU score.
            winner = random() % 2 == 0 ? better(sample, winner) : better(winner, sample);
        }
        ASSERT_EQ(winner.valid, cpu.score.has_value()) << "batch " << batch;
        if (cpu.score) {
            ASSERT_EQ(winner.candidateId, cpu.candidate) << target.id << " batch " << batch;
            ASSERT_TRUE(SameBits(winner.score, cpu.score->score));
            ASSERT_EQ(winner.evaluationTick, cpu.evaluationTick);
        }
    }
}

TEST(CandidateScoring, SamplesOrderByScoreThenInputsThenCandidate)
{
    const auto sample = [](double score, std::uint32_t inputs, std::uint64_t key) {
        DeviceSample s;
        s.valid = true;
        s.score = score;
        s.inputCount = inputs;
        s.orderKey = key;
        return s;
    };
    struct Row {
        bool maximise;
        DeviceSample a;
        DeviceSample b;
        bool aFirst;
    };
    // The first two rows hold the same samples and differ only in direction. In the third, 3
    // inputs beat 4 despite the higher key; in the fourth, key 1 beats key 2. The last two put a
    // valid sample ahead of an empty one, even with -1.0 while maximising.
    const Row rows[] = {
        {false, sample(1.0, 9, 9), sample(2.0, 1, 1), true},
        {true, sample(1.0, 9, 9), sample(2.0, 1, 1), false},
        {false, sample(2.0, 3, 9), sample(2.0, 4, 1), true},
        {false, sample(2.0, 4, 2), sample(2.0, 4, 1), false},
        {false, sample(2.0, 4, 1), DeviceSample{}, true},
        {true, DeviceSample{}, sample(-1.0, 4, 1), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SampleBefore(row.maximise, row.a, row.b), row.aFirst);
        // No sample may come before itself, as a strict order requires; otherwise equal samples
        // would each claim to be first.
        EXPECT_FALSE(SampleBefore(row.maximise, row.a, row.a));
    }
}

}  // namespace candidate_scoring_test
