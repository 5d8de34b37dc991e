/*
 * Compares two ways of evaluating one linear key curve, for 4, 12 and 64 keys. The curve is filled
 * first and the compiled form is built from it, both before timing. CompareForms then feeds the
 * same random speeds to each.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"

#include "OptimizedCpuComparison.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A speed curve of the given number of keys over 0 to 1000 km/h, evaluated
// at spread speeds: the reference's forward scan against the compiled
// binary search.
void BM_CompiledCurveVersusReference(benchmark::State& state)
{
    const auto keyCount = static_cast<std::size_t>(state.range(0));
    std::vector<CFuncKeysReal::Key> keys;
    for (std::size_t i = 0; i < keyCount; ++i) {
        // Spreads the keys evenly with both ends included, which needs at least two keys: four
        // give 0, 333.3, 666.7 and 1000. The values fall from 1 at standstill to 1 / 11 at 1000.
        const float position = 1000.0f * static_cast<float>(i) / static_cast<float>(keyCount - 1);
        keys.push_back({position, 1.0f / (1.0f + 0.01f * position)});
    }
    CFuncKeysReal curve;
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    dodo::simulation::DeterministicExecutionScope scope;
    vantorel::simulation::OptimizedCpuCompiledTuningCurve compiled;
    compiled.TryBuild(curve);
    std::mt19937 random(6);
    std::uniform_real_distribution<float> speed(0.0f, 1000.0f);
    std::vector<float> inputs(1024);
    for (float& input : inputs) {
        input = speed(random);
    }
    float sink = 0.0f;
    // The batch equals the table size, so each iteration evaluates every speed once per form.
    optimized_cpu_bench::CompareForms(
        state, 1024, [&](std::size_t i) { sink += curve.GetValue(inputs[i % inputs.size()]); },
        [&](std::size_t i) { sink += compiled.Evaluate(inputs[i % inputs.size()]); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_CompiledCurveVersusReference)->Arg(4)->Arg(12)->Arg(64)->UseManualTime();

}  // namespace
