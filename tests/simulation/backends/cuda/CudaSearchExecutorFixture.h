#pragma once

#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

#include <memory>

namespace cudatest {

using namespace vantorel::simulation;

inline CudaSearchInputEvent Event(s32 timeMs, u32 action, u32 valueKind, s32 value)
{
    return {timeMs, action, valueKind, value};
}

// A branch at 1000 ms with 10 ms ticks, so the mutable boundary is 1010:
// accelerate and a steer before it, two steers in the window and a brake
// far past it. The header stands in for the device copy.
struct ExecutorFixture {
    CudaPackedStaticConfigurationHeader header;
    std::unique_ptr<CudaSearchExecutorConfiguration> configuration = std::make_unique<CudaSearchExecutorConfiguration>();

    ExecutorFixture()
    {
        CudaSearchExecutorConfiguration& c = *configuration;
        c.deviceScene = &header;
        c.deviceStaticConfiguration = &header;
        c.baselineTicks.resize(10);
        c.baselineInputs = {Event(0, 1, 1, 1), Event(500, 4, 2, 100), Event(1010, 4, 2, 200), Event(1050, 4, 2, -300),
                            Event(5000, 3, 1, 1)};
        CudaSearchModifierConfiguration steering;
        steering.window = {1010, 1100, 7};
        c.modifiers = {steering};
        c.maximumBatchSize = 4;
        c.tickDurationMs = 10;
        c.branchTimeMs = 1000;
        c.evaluationStartTimeMs = 1010;
        c.evaluationEndTimeMs = 1100;
        c.maximumEventCount = 16;
        c.evaluator.kind = CudaSearchEvaluatorKind::Velocity;
    }
};

}  // namespace cudatest
