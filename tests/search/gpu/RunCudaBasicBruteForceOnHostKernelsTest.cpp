#include "search/gpu/HostKernelSearch.h"

#include "search/gpu/RunCudaBasicBruteForce.h"
#include "search/run/SameStateView.h"
#include "search/run/SearchClock.h"

#include <gtest/gtest.h>

namespace quenwick::test {
namespace run_cuda_basic_brute_force_on_host_kernels_test {

// The first-turn inputs retimed and reshaped, scored by the entry into a
// box at the checkpoint.
SearchRequest RetimedFirstTurn()
{
    SearchRequest request = GameRequest(TurningDrive(), 8000);
    request.modifierPasses = {MutatorPass("existing-event-perturbation",
                                          {{"minTimeMs", "2500"}, {"maxTimeMs", "3700"}, {"steerDeltaMin", "-0.05"},
                                           {"steerDeltaMax", "0.05"}, {"maxTimeShiftMs", "60"},
                                           {"toggleAccelerate", "false"}, {"toggleBrake", "false"}})};
    request.evaluationTarget = Target("volume-entry-time", {{"centerX", "100"}, {"centerY", "16"}, {"centerZ", "110"},
                                                            {"sizeX", "4"}, {"sizeY", "4"}, {"sizeZ", "8"}});
    return request;
}

// The GPU loop over executors on the host device, from the branch.
SearchResult GpuSearch(HostKernelSearch& search, std::uint32_t batchSize, std::uint64_t iterations,
                       bool autoPromoteBest)
{
    cudasearchtest::HostKernelSearchDevice device;
    const CudaSearchDevice seam = search.SearchDevice(device);
    const CudaSearchSettings settings = search.GpuSettings(batchSize);
    search.RestoreBranch();
    const SearchRunControl control = Limited(iterations);
    return RunCudaBasicBruteForce(search.Context(&control), seam, settings, search.Plan(), search.EarliestMs(),
                                  search.Branch(), search.Baseline(), autoPromoteBest, MonotonicNowNs());
}

// The CPU's view with only what a GPU winner's view reports of the car.
StateView AsTheGpuReportsIt(const StateView& view)
{
    StateView reported = view;
    reported.car = {};
    reported.car.rotationX = view.car.rotationX;
    reported.car.rotationY = view.car.rotationY;
    reported.car.rotationZ = view.car.rotationZ;
    reported.car.rotationW = view.car.rotationW;
    reported.car.position = view.car.position;
    reported.car.linearSpeed = view.car.linearSpeed;
    reported.car.angularSpeed = view.car.angularSpeed;
    reported.car.force = view.car.force;
    reported.car.torque = view.car.torque;
    return reported;
}

void ExpectTheCpusBest(const SearchResult& gpu, const SearchResult& cpu)
{
    EXPECT_EQ(gpu.fromIteration, cpu.fromIteration);
    EXPECT_EQ(gpu.iterationIndex, cpu.iterationIndex);
    EXPECT_EQ(gpu.mutationCount, cpu.mutationCount);
    EXPECT_TRUE(SameBits(gpu.score.score, cpu.score.score)) << gpu.score.score << " " << cpu.score.score;
    EXPECT_TRUE(SameBits(gpu.score.timeMs, cpu.score.timeMs));
    EXPECT_EQ(gpu.score.description, cpu.score.description);
    EXPECT_EQ(gpu.inputs, cpu.inputs);
    EXPECT_TRUE(SameStateView(gpu.view, AsTheGpuReportsIt(cpu.view)));
    EXPECT_TRUE(SameStateView(gpu.state.View(), gpu.view));
    EXPECT_EQ(gpu.iterationCount, cpu.iterationCount);
    EXPECT_EQ(gpu.evaluationCount, cpu.evaluationCount);
    EXPECT_EQ(gpu.totalMutationCount, cpu.totalMutationCount);
}

// Twelve iterations in batches of five, five and two.
TEST(RunCudaBasicBruteForceOnHostKernels, FindsTheCpuSearchsBestOverTheSameIterations)
{
    HostKernelSearch search(RetimedFirstTurn());
    const SearchResult gpu = GpuSearch(search, 5, 12, false);
    const SearchResult cpu = search.CpuSearch(12);
    ASSERT_TRUE(cpu.fromIteration);
    ExpectTheCpusBest(gpu, cpu);
}

// One candidate a batch: each improvement becomes the baseline of a new
// session seeded with it, as the CPU search promotes its incumbent.
TEST(RunCudaBasicBruteForceOnHostKernels, PromotesEachImprovementAsTheCpuSearchDoes)
{
    HostKernelSearch search(RetimedFirstTurn());
    const SearchResult gpu = GpuSearch(search, 1, 8, true);
    const SearchResult cpu = search.CpuSearch(8, true);
    ASSERT_TRUE(cpu.fromIteration);
    ExpectTheCpusBest(gpu, cpu);
}

}  // namespace run_cuda_basic_brute_force_on_host_kernels_test
}  // namespace quenwick::test
