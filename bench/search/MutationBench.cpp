/*
 * Measures the making of mutated input candidates: single mutators, the pipeline on a long run,
 * the pipeline followed by an install in a sandbox, and the device kernel called on the host. The
 * CPU benchmarks share one path: Drive makes the base events, Mutator builds a registered mutator
 * from settings, PipelineOf wraps it as the only pass, and Context describes each call. The base
 * list is built once and stays unchanged, while the iteration index grows with each call.
 */
#include "search/mutation/CompositeInputMutator.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/search_arithmetic/CandidateMutation.h"
#include "validation/api/sandbox/CudaSmoothSteeringWeights.h"
#include "support/sandbox/SandboxWithInputs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace quenwick;

// Sets the kind but not the matching value: the caller must fill in switchState or analog
// afterwards.
InputEvent Event(std::int32_t timeMs, InputAction action, InputValueKind kind)
{
    InputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    event.value.kind = kind;
    return event;
}

// A canonical run: throttle from the start, steering every 50 ms and a brake
// tap every 2 s, until the horizon.
InputEventList Drive(std::int32_t horizonMs)
{
    InputEvent start = Event(0, InputAction::RaceRunning, InputValueKind::Switch);
    start.value.switchState = SwitchState::Pressed;
    InputEvent accelerate = Event(0, InputAction::Accelerate, InputValueKind::Switch);
    accelerate.value.switchState = SwitchState::Pressed;
    InputEventList events{start, accelerate};
    // Events are appended in time order, and the horizon itself gets none: a horizon of 60000
    // gives 1199 steering events, from 50 to 59950 ms.
    for (std::int32_t time = 50; time < horizonMs; time += 50) {
        InputEvent steer = Event(time, InputAction::Steer, InputValueKind::Analog);
        steer.value.analog = (time / 50) % 2 == 0 ? 20000 : -20000;
        events.push_back(steer);
        // Both remainders are multiples of 50, so the loop hits them: the brake is pressed at 2000
        // ms and released at 2300 ms.
        if (time % 2000 == 0 || time % 2000 == 300) {
            InputEvent brake = Event(time, InputAction::Brake, InputValueKind::Switch);
            brake.value.switchState = time % 2000 == 0 ? SwitchState::Pressed : SwitchState::Released;
            events.push_back(brake);
        }
    }
    return events;
}

// The position is the benchmark argument. The device benchmark casts the same number to its
// modifier kind and takes its label from here, so this order has to follow that enum's values.
const std::vector<std::pair<std::string, SettingsMap>> kMutators = {
    {"random-steering", {}},
    {"existing-event-perturbation", {}},
    {"smooth-steering", {}},
    {"input-insertion", {{"accelerateEnabled", "true"}, {"brakeEnabled", "true"}}},
    {"input-deletion", {{"accelerateEnabled", "true"}, {"brakeEnabled", "true"}}},
};

// Starts from the registration's defaults, lays the changes over them and writes the two times
// last, so the changes cannot override the window. The id must be a registered one, since the
// lookup result is dereferenced at once.
std::unique_ptr<InputMutator> Mutator(const std::string& id, const SettingsMap& changes, const char* minTimeMs,
                                      const char* maxTimeMs)
{
    const InputMutatorRegistration& registration = *FindInputMutator(id);
    SettingsMap settings = registration.defaultSettings;
    for (const auto& [key, value] : changes) {
        settings[key] = value;
    }
    settings["minTimeMs"] = minTimeMs;
    settings["maxTimeMs"] = maxTimeMs;
    return CreateMutatorFromRegistration(registration, settings, 10);
}

CompositeInputMutator PipelineOf(std::unique_ptr<InputMutator> pass)
{
    // Filled with push_back because an initializer list would have to copy the unique_ptr.
    std::vector<std::unique_ptr<InputMutator>> passes;
    passes.push_back(std::move(pass));
    return CompositeInputMutator(std::move(passes));
}

// The boundary is the pipeline's earliest time, as in the search.
InputMutationContext Context(const InputEventList& base, std::uint64_t index, bool acceptsWindow,
                             std::int64_t boundaryMs)
{
    InputMutationContext context;
    // Only the address is stored, so the base list must outlive the Mutate call; the benchmarks
    // keep it in a local declared before the loop.
    context.baseEvents = &base;
    context.iterationIndex = index;
    context.tickDurationMs = 10;
    context.mutableBoundaryMs = boundaryMs;
    context.acceptsWindow = acceptsWindow;
    return context;
}

// One mutator's calls per second on a one-minute run, as the pipeline's
// only pass with the default five-second window.
void BM_MutatorCall(benchmark::State& state)
{
    const auto& [id, changes] = kMutators[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(id);
    const InputEventList base = Drive(60000);
    // From 1000 to 5990 in steps of 10 ms, both ends included, are 500 ticks or five seconds. The
    // boundary passed below, 1010, lies one tick after the minimum.
    CompositeInputMutator pipeline = PipelineOf(Mutator(id, changes, "1000", "5990"));
    std::uint64_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pipeline.Mutate(Context(base, index++, true, 1010)));
    }
    state.SetItemsProcessed(state.iterations());
}
// DenseRange includes both ends, so 0 to 4 covers the five entries of kMutators.
BENCHMARK(BM_MutatorCall)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

constexpr std::int32_t kLongRunMs = 600000;

// The mutation alone on a ten-minute run, one second of it mutable: the
// window path touches that second, the full-list path copies and
// normalises the whole run.
void BM_PipelineMutate(benchmark::State& state)
{
    const bool window = state.range(0) != 0;
    state.SetLabel(window ? "window" : "full list");
    const InputEventList base = Drive(kLongRunMs);
    // One second is mutable, 100 ticks from 300000 to 300990 ms, in a base of 11999 steering
    // events and the brake taps.
    CompositeInputMutator pipeline = PipelineOf(Mutator("random-steering", {}, "300000", "300990"));
    std::uint64_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pipeline.Mutate(Context(base, index++, window, 300010)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PipelineMutate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A candidate of a ten-minute run that changes one second of it, built and
// installed in the sandbox: as a window (the search's path) or as the whole
// list with its whole control plan.
void BM_CandidateInstall(benchmark::State& state)
{
    const bool window = state.range(0) != 0;
    state.SetLabel(window ? "window" : "full list");
    const InputEventList base = Drive(kLongRunMs);
    // The sandbox is not reset between iterations: each candidate is installed over the one
    // before, though each is mutated from the same base.
    vantorel::experimental::PhysicsSandbox sandbox = sandboxtest::SandboxWithInputs(base, kLongRunMs);
    CompositeInputMutator pipeline = PipelineOf(Mutator("random-steering", {}, "300000", "300990"));
    std::uint64_t index = 0;
    for (auto _ : state) {
        InputMutation mutation = pipeline.Mutate(Context(base, index++, window, 300010));
        // The mutation's own window decides the path, not the benchmark's flag. Its events can be
        // moved away because the next iteration makes a new mutation. The casts give both branches
        // the type bool.
        const bool installed = mutation.window
                                   ? static_cast<bool>(sandbox.ReplaceInputWindow(mutation.window->minimumTimeMs,
                                                                                  mutation.window->maximumTimeMs,
                                                                                  std::move(mutation.window->events)))
                                   : static_cast<bool>(sandbox.ReplaceInputs(std::move(mutation.events)));
        if (!installed) {
            state.SkipWithError("the candidate was refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CandidateInstall)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The host-and-device mutation of one candidate's window inputs (the
// boundary to the evaluation's end, five seconds) with each mutator's
// default settings, for comparison with the CPU pipeline above; its speed on
// a device is what counts.
void BM_DeviceMutatorCall(benchmark::State& state)
{
    using namespace vantorel::simulation;
    using Kind = CudaSearchModifierKind;
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kMutators[static_cast<std::size_t>(state.range(0))].first);
    constexpr std::int64_t boundaryMs = 1010;
    std::vector<CudaSearchInputEvent> window;
    cuda_search_detail::DeviceControlState controls;
    // Events before the boundary are folded in time order into the controls that hold when the
    // window opens. The others are kept with times relative to the boundary: a steer at 1050 ms is
    // stored at 40.
    for (const InputEvent& event : Drive(6000)) {
        // One integer field carries either the analog value or the switch state, and the kind
        // beside it tells which.
        const CudaSearchInputEvent converted{event.timeMs, static_cast<std::uint32_t>(event.action),
                                             static_cast<std::uint32_t>(event.value.kind),
                                             event.value.kind == InputValueKind::Analog
                                                 ? event.value.analog
                                                 : static_cast<std::int32_t>(event.value.switchState)};
        if (event.timeMs < boundaryMs) {
            gpu_kernels::ApplyBranchControlEvent(controls, converted);
        } else {
            window.push_back({static_cast<std::int32_t>(event.timeMs - boundaryMs), converted.action,
                              converted.valueKind, converted.value});
        }
    }
    CudaSearchModifierConfiguration modifier;
    modifier.kind = kind;
    // The bounds are relative to the boundary like the window's events: 0 to 4980 stands for 1010
    // to 5990 ms.
    modifier.window = {0, 5990 - boundaryMs, 1179926867};
    std::vector<double> weights;
    // Each case replaces the whole modifier, so it has to pass the kind and the window on again.
    // Other kinds keep just what was set above.
    switch (kind) {
    case Kind::ExistingEvent:
        modifier = {kind, modifier.window, 1, 3, 100, -9830, 9830, -65536, 65536, 6u, 0, {}, {}, {}};
        break;
    case Kind::SmoothSteering:
        modifier = {kind, modifier.window, 1, 0, 200, -13107, 13107, 0, 0, 0, 0, {}, {}, {}};
        // The 200 is the same as in the modifier above, so change both together. For the other
        // kinds the weights stay empty.
        weights = *vantorel::experimental::CudaSmoothSteeringWeights(200, 10, 0);
        break;
    case Kind::InputInsertion:
        modifier = {kind, modifier.window, 0, 0, 0, -65536, 65536, -13107, 13107, 1u, 0,
                    {1, 0, 2, 200}, {1, 0, 1, 200}, {1, 0, 1, 200}};
        break;
    case Kind::InputDeletion:
        modifier = {kind, modifier.window, 0, 0, 0, 0, 0, 0, 0, 0, 0, {1, 0, 2, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}};
        break;
    default:
        break;
    }
    // The spare 64 leave room for added events: this window holds 99 steers and 4 brake events, so
    // the capacity is 167.
    const auto capacity = static_cast<std::uint32_t>(window.size() + 64);
    // The kernel receives a single capacity for all three buffers, so they must have the same
    // size. They are allocated once and reused by each call.
    std::vector<CudaSearchInputEvent> inputs(capacity);
    std::vector<CudaSearchInputEvent> scratch(capacity);
    std::vector<std::uint32_t> indices(capacity);
    // The setup keeps pointers into the window, the modifier and the weights, so none of these may
    // be resized or destroyed before the loop ends.
    const gpu_kernels::CandidateMutationSetup setup{window.data(), static_cast<std::uint32_t>(window.size()),
                                                    &modifier,     1,
                                                    weights.data(), gpu_kernels::BoundaryControlsOf(&controls),
                                                    10};
    std::uint64_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gpu_kernels::MutateCandidateInputs(
            setup, index++, {inputs.data(), scratch.data(), indices.data(), capacity}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceMutatorCall)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
