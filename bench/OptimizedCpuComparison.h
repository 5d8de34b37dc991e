#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>

// Times a reference and an optimized form of one operation side by side in
// the same iterations, so a single run prints both latencies and their ratio.
namespace optimized_cpu_bench {

template <typename Fn>
double NanosecondsFor(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count();
}

// Each iteration runs `batch` calls of both; the manual time is the
// optimized form's, the counters give both per call and reference/optimized.
template <typename Reference, typename Optimized>
void CompareForms(benchmark::State& state, std::size_t batch, Reference reference, Optimized optimized)
{
    double referenceNs = 0.0;
    double optimizedNs = 0.0;
    for (auto _ : state) {
        referenceNs += NanosecondsFor([&] {
            for (std::size_t i = 0; i < batch; ++i) {
                reference(i);
            }
        });
        const double ns = NanosecondsFor([&] {
            for (std::size_t i = 0; i < batch; ++i) {
                optimized(i);
            }
        });
        optimizedNs += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(batch);
    state.counters["reference_ns"] = referenceNs / calls;
    state.counters["optimized_ns"] = optimizedNs / calls;
    state.counters["speedup"] = optimizedNs > 0.0 ? referenceNs / optimizedNs : 0.0;
}

}  // namespace optimized_cpu_bench
