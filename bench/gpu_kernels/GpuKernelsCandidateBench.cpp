/*
 * Measures how fast a candidate's inputs become control values, in three benchmarks over the same
 * generated window of 110 events. The first decodes 1000 ticks with the kernels'
 * CandidateTickDecoder, the second converts the events to replay inputs and has the reference
 * planner lay its tick runs, and the third generates values for the window's steering events.
 * Event times count from the boundary, while tick times also include the prestart and the boundary
 * itself.
 */
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "simulation/gpu_kernels/CandidateTicks.h"
#include "simulation/gpu_kernels/CompactSteeringGeneration.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace gpu_kernels_candidate_bench {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

constexpr u32 Tick = 10;
constexpr u32 Prestart = 2600;
constexpr u32 TickCount = 1000;
constexpr s64 BoundaryMs = 1000;

// A window of steering every 100 ms and a few key changes, relative to the boundary.
std::vector<CudaSearchInputEvent> Window()
{
    std::mt19937 random(5);
    std::uniform_int_distribution<s32> steering(-65536, 65536);
    std::vector<CudaSearchInputEvent> events;
    // t runs from 0 to 9900, which gives 100 steering events and, at whole seconds, 10 switch
    // events with values 0, 1, 0 and so on. The list stays sorted by time, steering first where
    // both fall together.
    for (s32 t = 0; t < static_cast<s32>(TickCount * Tick); t += 100) {
        events.push_back({t, 4, SearchAnalogValueKind, steering(random)});
        if (t % 1000 == 0) {
            events.push_back({t, 1, SearchSwitchValueKind, (t / 1000) % 2});
        }
    }
    return events;
}

std::vector<CudaControlTick> Baseline()
{
    std::vector<CudaControlTick> ticks(TickCount);
    for (u32 k = 0; k < TickCount; ++k) {
        ticks[k].periodMs = Tick;
        // Tick 0 lies at 2600 + 1000 = 3600 ms and tick 999 at 13590 ms, so an event at t = 100
        // belongs to tick 10.
        ticks[k].timeMs = static_cast<u32>(Prestart + BoundaryMs) + k * Tick;
    }
    return ticks;
}

// The device's decoding of one candidate's ticks, run on the CPU.
void BM_CandidateTickDecoding(benchmark::State& state)
{
    const std::vector<CudaSearchInputEvent> window = Window();
    const std::vector<CudaControlTick> baseline = Baseline();
    const cuda_search_detail::DeviceControlState branch;
    for (auto _ : state) {
        // A new decoder per iteration starts again from the branch state and the first event.
        CandidateTickDecoder<CandidateInputList> decoder(
            branch, CandidateInputList(window.data(), static_cast<u32>(window.size())), {Prestart, BoundaryMs});
        float sum = 0.0f;
        for (const CudaControlTick& tick : baseline) {
            sum += decoder.Decode(tick).controls.steering;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TickCount);
}
BENCHMARK(BM_CandidateTickDecoding);

// The reference laying the same ticks from the same inputs, for comparison.
void BM_ReferencePlanLaying(benchmark::State& state)
{
    std::vector<ReplayControlInputEvent> events;
    for (const CudaSearchInputEvent& event : Window()) {
        ReplayControlInputEvent converted;
        // The base added here is also given to the request as inputTimeBaseMs; the two must match
        // for the events to land on the intended ticks.
        converted.timeMs = static_cast<u32>(event.timeMs + BoundaryMs) + SandboxRaceStartInputTimeMs;
        converted.action = static_cast<ReplayControlInputAction>(event.action);
        converted.active = event.valueKind == SearchSwitchValueKind && event.value != 0;
        converted.analogValue = event.valueKind == SearchAnalogValueKind ? event.value : 0;
        events.push_back(converted);
    }
    ReplayControlPlanRequest request(events);
    request.controlTickMs = Tick;
    // 1000 ms up to the boundary plus 1000 ticks of 10 ms: 11000 ms.
    request.validationDurationMs = static_cast<s32>(BoundaryMs + TickCount * Tick);
    request.validationPrestartMs = Prestart;
    request.inputTimeBaseMs = SandboxRaceStartInputTimeMs;
    for (auto _ : state) {
        ReplayControlTickRuns runs;
        benchmark::DoNotOptimize(BuildReplayControlTickRuns(request, &runs));
        benchmark::DoNotOptimize(runs.TickCount());
    }
}
BENCHMARK(BM_ReferencePlanLaying);

// One random-steering candidate of the compact path: two passes over the
// window's steering.
void BM_CompactSteeringGeneration(benchmark::State& state)
{
    const std::vector<CudaSearchInputEvent> window = Window();
    std::vector<u32> compact;
    // Collects positions in the window, not the events themselves: 0, 2, 3 and so on, as index 1
    // is the switch event at t = 0.
    for (u32 i = 0; i < window.size(); ++i) {
        if (window[i].action == 4) {
            compact.push_back(i);
        }
    }
    CudaSearchModifierConfiguration modifiers[2];
    modifiers[0].window = {0, 4000, 7};
    modifiers[1].window = {2000, 9000, 11};
    std::vector<s32> values(compact.size());
    u64 id = 1;
    for (auto _ : state) {
        // The id grows by one per iteration, so the loop does not repeat one candidate.
        const u32 changed = GenerateCompactSteering(window.data(), compact.data(), static_cast<u32>(compact.size()),
                                                    modifiers, 2, id++, values.data());
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_CompactSteeringGeneration);

}  // namespace gpu_kernels_candidate_bench
