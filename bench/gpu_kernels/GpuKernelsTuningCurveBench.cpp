#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace gpu_kernels_tuning_curve_bench {

using namespace vantorel::simulation;

// A speed curve of the given number of keys over 0 to 1000 km/h, read at
// spread speeds in m/s: as the optimized backend reads it (a binary search
// over precomputed windows) and as the kernels do on the CPU (the
// reference's forward scan over the configuration's keys, with the software
// narrowing). For information: the kernels' speed on a device is what counts.
struct SpeedCurve {
    explicit SpeedCurve(std::size_t keyCount)
    {
        std::vector<CFuncKeysReal::Key> points;
        for (std::size_t i = 0; i < keyCount; ++i) {
            const float position = 1000.0f * static_cast<float>(i) / static_cast<float>(keyCount - 1);
            points.push_back({position, 1.0f / (1.0f + 0.01f * position)});
            keys.push_back({points.back().x, points.back().value});
        }
        curve.SetKeys(points, CFuncKeysReal::Linear);
        std::mt19937 random(6);
        std::uniform_real_distribution<float> speed(0.0f, 280.0f);
        speeds.resize(1024);
        for (float& s : speeds) {
            s = speed(random);
        }
    }

    CFuncKeysReal curve;
    std::vector<CudaTuningCurveKey> keys;
    std::vector<float> speeds;
};

void SpeedCurveOptimizedCpu(benchmark::State& state)
{
    const SpeedCurve fixture(static_cast<std::size_t>(state.range(0)));
    dodo::simulation::DeterministicExecutionScope scope;
    OptimizedCpuCompiledTuningCurve compiled;
    compiled.TryBuild(fixture.curve);
    float sink = 0.0f;
    for (auto _ : state) {
        for (float speed : fixture.speeds) {
            sink += compiled.EvaluateSpeed(speed);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(fixture.speeds.size()));
}
BENCHMARK(SpeedCurveOptimizedCpu)->Arg(4)->Arg(12)->Arg(64);

void SpeedCurveHostAndDevice(benchmark::State& state)
{
    const SpeedCurve fixture(static_cast<std::size_t>(state.range(0)));
    const gpu_kernels::TuningCurveView view{fixture.keys.data(), static_cast<u32>(fixture.keys.size()), false};
    float sink = 0.0f;
    for (auto _ : state) {
        for (float speed : fixture.speeds) {
            sink += gpu_kernels::SpeedCurveValue(view, speed);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(fixture.speeds.size()));
}
BENCHMARK(SpeedCurveHostAndDevice)->Arg(4)->Arg(12)->Arg(64);

}  // namespace gpu_kernels_tuning_curve_bench
