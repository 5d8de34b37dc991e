/*
 * Times single calls of CIsin, CIcos, CItan, CIsqrt and Binary32::FromDouble on random inputs. The
 * inputs are drawn before the timed loop, so the generator adds nothing to the result. RunUnary
 * takes the function as a template argument and cycles through the table; the FromDouble case
 * repeats that loop for itself because its inputs are doubles.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<float> BenchAngles(float low, float high)
{
    // The fixed seed gives the same table for the same range, so the two CIsqrt cases run on equal
    // inputs.
    std::mt19937 random(3u);
    std::uniform_real_distribution<float> angle(low, high);
    std::vector<float> values(4096);
    for (float& value : values) {
        value = angle(random);
    }
    return values;
}

template <float (*Function)(float)>
void RunUnary(benchmark::State& state, const std::vector<float>& inputs)
{
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Function(inputs[index]));
        // Wraps without a division, which works only for a power of two: with 4096 entries the
        // mask is 4095, and 4095 + 1 gives 0 again.
        index = (index + 1) & (inputs.size() - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_CIsinSmallAngles(benchmark::State& state)
{
    RunUnary<CIsin>(state, BenchAngles(-10.0f, 10.0f));
}
BENCHMARK(BM_CIsinSmallAngles);

void BM_CIsinLargeAngles(benchmark::State& state)
{
    // The draw is uniform, so about nine in ten of these angles lie above 1e29.
    RunUnary<CIsin>(state, BenchAngles(1.0e7f, 1.0e30f));
}
BENCHMARK(BM_CIsinLargeAngles);

void BM_CIcos(benchmark::State& state)
{
    RunUnary<CIcos>(state, BenchAngles(-10.0f, 10.0f));
}
BENCHMARK(BM_CIcos);

// Half angles of every field of view a camera lens can have.
void BM_CItanLensSlopes(benchmark::State& state)
{
    RunUnary<CItan>(state, BenchAngles(0.001f, 1.57f));
}
BENCHMARK(BM_CItanLensSlopes);

void BM_CIsqrtReference(benchmark::State& state)
{
    RunUnary<CIsqrt>(state, BenchAngles(0.0f, 1000.0f));
}
BENCHMARK(BM_CIsqrtReference);

void BM_CIsqrtNative(benchmark::State& state)
{
    // Stays open until the function returns, so it covers the whole timed loop.
    Binary32::NativeSqrtScope scope;
    RunUnary<CIsqrt>(state, BenchAngles(0.0f, 1000.0f));
}
BENCHMARK(BM_CIsqrtNative);

void BM_FromDouble(benchmark::State& state)
{
    std::mt19937_64 random(11u);
    std::uniform_real_distribution<double> value(-1.0e6, 1.0e6);
    std::vector<double> inputs(4096);
    for (double& input : inputs) {
        input = value(random);
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Binary32::FromDouble(inputs[index]));
        index = (index + 1) & (inputs.size() - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FromDouble);

}  // namespace
