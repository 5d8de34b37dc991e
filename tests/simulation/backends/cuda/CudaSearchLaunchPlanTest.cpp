/*
 * Covers the arithmetic done before a launch: how many blocks a batch needs, which launch bound
 * finishes in the fewest waves, and which simulation variant a search requires. A wave is one
 * filling of the device, so the wave count is the number of blocks divided by multiprocessors
 * times resident blocks, rounded up. These are plain functions of their arguments, tested from
 * tables.
 */
#include "simulation/backends/cuda/CudaSearchLaunchPlan.h"

#include <gtest/gtest.h>

namespace cuda_search_launch_plan_test {

using namespace vantorel::simulation;

// Metrics in which just the resident block count is set, the one the choice of variant depends on
// here.
CudaKernelMetrics Resident(u32 blocks)
{
    CudaKernelMetrics metrics;
    metrics.activeBlocksPerMultiprocessor = blocks;
    return metrics;
}

TEST(CudaSearchLaunchPlan, BatchesLaunchOneThreadPerCandidate)
{
    // Generation packs 128 candidates into a block and simulation 32, both rounded up: 129 gives 2
    // and 5. The last row guards the rounding, because adding 31 or 127 to it in 32 bits would
    // wrap to a tiny count.
    const struct {
        u32 candidates;
        u32 generationBlocks;
        u32 simulationBlocks;
    } cases[] = {{1, 1, 1}, {32, 1, 1}, {33, 1, 2}, {128, 1, 4}, {129, 2, 5}, {0xFFFFFFFFu, 33554432u, 134217728u}};
    for (const auto& c : cases) {
        const CudaSearchLaunchShape shape = CudaSearchLaunchShapeFor(c.candidates);
        EXPECT_EQ(shape.generationBlocks, c.generationBlocks) << c.candidates;
        EXPECT_EQ(shape.simulationBlocks, c.simulationBlocks) << c.candidates;
    }
}

TEST(CudaSearchLaunchPlan, TheVariantWithStrictlyFewerWavesWins)
{
    // 40 multiprocessors; 2000 blocks.
    const struct {
        // With 16 resident blocks 2000 / 640 makes 4 waves, with 25 it makes 2 and with 50 just 1.
        // In the second row both tails need 2 waves, so the dense tail does not displace the tail.
        const char* name;
        u32 throughput;
        u32 tail;
        u32 denseTail;
        u32 chosen;
    } cases[] = {
        {"equal waves keep the throughput variant", 16, 16, 16, 16},
        {"the tail fits in fewer waves", 16, 25, 25, 17},
        {"the dense tail fits in fewer still", 16, 25, 50, 24},
        {"the dense tail against the throughput variant", 25, 16, 50, 24},
        {"a variant that fits nowhere never wins", 0, 0, 16, 24},
        {"all fit nowhere", 0, 0, 0, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseCudaSimulationMinimumBlocks(2000, 40, Resident(c.throughput), Resident(c.tail),
                                                    Resident(c.denseTail)),
                  c.chosen)
            << c.name;
    }
    // No resident block gives the largest value instead of a division by zero, so such a variant
    // can never have strictly fewer waves.
    EXPECT_EQ(CudaSimulationWaves(2000, 40, 0), ~u64{0});
    EXPECT_EQ(CudaSimulationWaves(2000, 40, 25), 2u);
}

TEST(CudaSearchLaunchPlan, StuntsNeedTheFullStateUnlessTheFinishTimeIsSearched)
{
    using enum CudaSearchEvaluatorKind;
    const struct {
        bool stunts;
        CudaSearchEvaluatorKind evaluator;
        bool plainTicks;
        CudaRegisteredSimulationVariant variant;
    } cases[] = {
        {true, StuntPoints, true, {CudaSimulationStateType::Full, true, false}},
        {true, Velocity, false, {CudaSimulationStateType::Full, true, false}},
        {true, FinishTime, true, {CudaSimulationStateType::Physics, false, true}},
        {false, StuntPoints, false, {CudaSimulationStateType::Physics, false, false}},
        {false, Point, true, {CudaSimulationStateType::Physics, false, true}},
    };
    for (const auto& c : cases) {
        // Stunts and a target other than the finish time are both needed for the full state, which
        // then drops the plain tick flag even when it was requested. The stunt points target alone
        // does not bring it in.
        EXPECT_EQ(ChooseCudaRegisteredSimulationVariant(c.stunts, c.evaluator, c.plainTicks), c.variant);
    }
    for (auto kind : {Velocity, Point, Pose, VolumeEntry, StuntPoints, FinishTime}) {
        EXPECT_EQ(CudaSearchEvaluatorMaximises(kind), kind == Velocity || kind == StuntPoints);
    }
}

}  // namespace cuda_search_launch_plan_test
