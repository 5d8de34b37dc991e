#include "simulation/gpu_kernels/CandidateMutation.h"

#include "search/mutation/CompositeInputMutator.h"
#include "search/mutators/ExistingEventPerturbationMutator.h"
#include "search/mutators/InputDeletionMutator.h"
#include "search/mutators/InputInsertionMutator.h"
#include "search/mutators/RandomSteeringMutator.h"
#include "search/mutators/SmoothSteeringMutator.h"
#include "validation/api/sandbox/CudaSmoothSteeringWeights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace quenwick {
namespace candidate_mutation_test {

using vantorel::simulation::CudaSearchInputEvent;
using vantorel::simulation::CudaSearchModifierConfiguration;
using vantorel::simulation::CudaSearchModifierKind;
using vantorel::simulation::cuda_search_detail::DeviceControlState;
using namespace vantorel::simulation::gpu_kernels;

constexpr std::uint32_t Tick = 10;

struct Draws {
    std::mt19937 random;

    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    bool Chance(int percent) { return Between(0, 99) < percent; }
    std::int32_t Analog() { return Between(-4, 4) == 0 ? 65536 * (Between(0, 1) * 2 - 1) : Between(-65536, 65536); }
};

// Sorted bases with steering crowding the ends of its range; a few keep
// off-tick times and repeated actions at one time, as an imported run may.
InputEventList RandomBase(Draws& draw)
{
    InputEventList events;
    const int count = draw.Between(0, 60);
    const bool canonical = draw.Chance(70);
    for (int i = 0; i < count; ++i) {
        InputEvent event;
        event.timeMs = draw.Between(0, 500) * static_cast<int>(Tick) + (canonical ? 0 : draw.Between(0, 9));
        event.action = static_cast<InputAction>(draw.Between(1, 6));
        if (event.action == InputAction::Steer || event.action == InputAction::Gas) {
            event.value.kind = InputValueKind::Analog;
            event.value.analog = draw.Analog();
        } else {
            event.value.kind = InputValueKind::Switch;
            event.value.switchState = draw.Chance(50) ? SwitchState::Released : SwitchState::Pressed;
        }
        events.push_back(event);
    }
    if (canonical) {
        NormalizeInputEvents(events, Tick);
    } else {
        SortInputEventsByTime(events);
    }
    return events;
}

MutationWindowAndSeed RandomWindow(Draws& draw, std::int64_t boundaryMs)
{
    MutationWindowAndSeed window;
    window.minimumTimeMs = boundaryMs + draw.Between(0, 150) * static_cast<int>(Tick);
    window.maximumTimeMs = window.minimumTimeMs + draw.Between(0, 250) * static_cast<int>(Tick);
    window.seed = static_cast<std::uint32_t>(draw.random());
    return window;
}

// One pass on both sides: the CPU mutator and the device configuration
// that the sandbox converts its settings into.
struct Pass {
    std::unique_ptr<InputMutator> cpu;
    CudaSearchModifierConfiguration device;
};

void SetWindow(CudaSearchModifierConfiguration& device, const MutationWindowAndSeed& window, std::int64_t boundaryMs)
{
    device.window = {window.minimumTimeMs - boundaryMs, window.maximumTimeMs - boundaryMs, window.seed};
}

std::pair<std::int32_t, std::int32_t> AnalogRange(Draws& draw, int spread)
{
    const std::int32_t a = draw.Between(-spread, spread);
    const std::int32_t b = draw.Between(-spread, spread);
    return {std::min(a, b), std::max(a, b)};
}

Pass RandomPass(Draws& draw, CudaSearchModifierKind kind, std::int64_t boundaryMs, std::vector<double>& weights)
{
    Pass pass;
    pass.device.kind = kind;
    const MutationWindowAndSeed window = RandomWindow(draw, boundaryMs);
    SetWindow(pass.device, window, boundaryMs);
    CudaSearchModifierConfiguration& d = pass.device;
    switch (kind) {
    case CudaSearchModifierKind::RandomSteering:
        pass.cpu = std::make_unique<RandomSteeringMutator>(window);
        break;
    case CudaSearchModifierKind::ExistingEvent: {
        ExistingEventPerturbationSettings s;
        s.window = window;
        s.minimumCount = static_cast<std::uint32_t>(draw.Between(0, 4));
        s.maximumCount = s.minimumCount + static_cast<std::uint32_t>(draw.Between(0, 6));
        s.maximumTimeShiftMs = draw.Between(0, 20) * static_cast<int>(Tick);
        s.absoluteSteering = draw.Chance(40);
        std::tie(s.steerDeltaMinimum, s.steerDeltaMaximum) = AnalogRange(draw, 40000);
        std::tie(s.steerAbsoluteMinimum, s.steerAbsoluteMaximum) = AnalogRange(draw, 65536);
        s.toggleAccelerate = draw.Chance(50);
        s.toggleBrake = draw.Chance(50);
        d.minimumCount = s.minimumCount;
        d.maximumCount = s.maximumCount;
        d.timeParameterMs = s.maximumTimeShiftMs;
        d.analogMinimum = s.steerDeltaMinimum;
        d.analogMaximum = s.steerDeltaMaximum;
        d.secondaryAnalogMinimum = s.steerAbsoluteMinimum;
        d.secondaryAnalogMaximum = s.steerAbsoluteMaximum;
        d.optionFlags = (s.absoluteSteering ? 1u : 0u) | (s.toggleAccelerate ? 2u : 0u) | (s.toggleBrake ? 4u : 0u);
        pass.cpu = std::make_unique<ExistingEventPerturbationMutator>(s);
        break;
    }
    case CudaSearchModifierKind::SmoothSteering: {
        SmoothSteeringSettings s;
        s.window = window;
        s.deformationCount = static_cast<std::uint32_t>(draw.Between(1, 3));
        s.radiusMs = draw.Between(0, 30) * static_cast<int>(Tick);
        std::tie(s.amplitudeMinimum, s.amplitudeMaximum) = AnalogRange(draw, 30000);
        d.minimumCount = s.deformationCount;
        d.timeParameterMs = s.radiusMs;
        d.analogMinimum = s.amplitudeMinimum;
        d.analogMaximum = s.amplitudeMaximum;
        d.weightOffset = static_cast<std::uint32_t>(weights.size());
        const auto taper = vantorel::experimental::CudaSmoothSteeringWeights(s.radiusMs, Tick, weights.size());
        weights.insert(weights.end(), taper->begin(), taper->end());
        pass.cpu = std::make_unique<SmoothSteeringMutator>(s);
        break;
    }
    case CudaSearchModifierKind::InputInsertion: {
        InputInsertionSettings s;
        s.window = window;
        InsertionChannel* channels[3] = {&s.steering, &s.accelerate, &s.brake};
        vantorel::simulation::CudaSearchChannel* deviceChannels[3] = {&d.steering, &d.accelerate, &d.brake};
        for (int c = 0; c < 3; ++c) {
            InsertionChannel& channel = *channels[c];
            channel.enabled = draw.Chance(60);
            channel.minimumCount = static_cast<std::uint32_t>(draw.Between(0, 2));
            channel.maximumCount = channel.minimumCount + static_cast<std::uint32_t>(draw.Between(0, 3));
            channel.maximumHoldMs = draw.Chance(25) ? 0 : draw.Between(0, 40) * static_cast<int>(Tick);
            *deviceChannels[c] = {channel.enabled ? 1u : 0u, channel.minimumCount, channel.maximumCount,
                                  channel.maximumHoldMs};
        }
        s.offsetSteering = draw.Chance(50);
        std::tie(s.steerAbsoluteMinimum, s.steerAbsoluteMaximum) = AnalogRange(draw, 65536);
        std::tie(s.steerOffsetMinimum, s.steerOffsetMaximum) = AnalogRange(draw, 30000);
        d.analogMinimum = s.steerAbsoluteMinimum;
        d.analogMaximum = s.steerAbsoluteMaximum;
        d.secondaryAnalogMinimum = s.steerOffsetMinimum;
        d.secondaryAnalogMaximum = s.steerOffsetMaximum;
        d.optionFlags = s.offsetSteering ? 1u : 0u;
        pass.cpu = std::make_unique<InputInsertionMutator>(s);
        break;
    }
    case CudaSearchModifierKind::InputDeletion: {
        InputDeletionSettings s;
        s.window = window;
        DeletionChannel* channels[3] = {&s.steering, &s.accelerate, &s.brake};
        vantorel::simulation::CudaSearchChannel* deviceChannels[3] = {&d.steering, &d.accelerate, &d.brake};
        for (int c = 0; c < 3; ++c) {
            channels[c]->enabled = draw.Chance(60);
            channels[c]->maximumCount = static_cast<std::uint32_t>(draw.Between(0, 4));
            *deviceChannels[c] = {channels[c]->enabled ? 1u : 0u, 0, channels[c]->maximumCount, 0};
        }
        pass.cpu = std::make_unique<InputDeletionMutator>(s);
        break;
    }
    }
    return pass;
}

CudaSearchInputEvent SearchEventOf(const InputEvent& event, std::int64_t boundaryMs)
{
    const bool analog = event.value.kind == InputValueKind::Analog;
    return {static_cast<std::int32_t>(event.timeMs - boundaryMs), static_cast<std::uint32_t>(event.action),
            static_cast<std::uint32_t>(event.value.kind),
            analog ? event.value.analog : static_cast<std::int32_t>(event.value.switchState)};
}

bool SameAsCpu(const CudaSearchInputEvent& device, const InputEvent& cpu, std::int64_t boundaryMs)
{
    const CudaSearchInputEvent expected = SearchEventOf(cpu, boundaryMs);
    return device.timeMs == expected.timeMs && device.action == expected.action &&
           device.valueKind == expected.valueKind && device.value == expected.value;
}

// One random search setup: the CPU's full list and pipeline, and the
// device's window inputs, branch controls and modifiers.
struct SearchSetup {
    InputEventList base;
    std::int64_t boundaryMs = 0;
    std::vector<Pass> passes;
    std::vector<double> weights;
    std::vector<CudaSearchInputEvent> window;
    DeviceControlState controls;
};

SearchSetup RandomSearchSetup(Draws& draw, const std::vector<CudaSearchModifierKind>& kinds)
{
    SearchSetup setup;
    setup.base = RandomBase(draw);
    setup.boundaryMs = draw.Between(1, 250) * static_cast<int>(Tick);
    for (const CudaSearchModifierKind kind : kinds) {
        setup.passes.push_back(RandomPass(draw, kind, setup.boundaryMs, setup.weights));
    }
    for (const InputEvent& event : setup.base) {
        if (event.timeMs < setup.boundaryMs) {
            ApplyBranchControlEvent(setup.controls, SearchEventOf(event, 0));
        } else {
            setup.window.push_back(SearchEventOf(event, setup.boundaryMs));
        }
    }
    return setup;
}

std::vector<CudaSearchModifierConfiguration> DeviceModifiers(const SearchSetup& setup)
{
    std::vector<CudaSearchModifierConfiguration> modifiers;
    for (const Pass& pass : setup.passes) {
        modifiers.push_back(pass.device);
    }
    return modifiers;
}

// Compares every candidate id's device inputs with the CPU pipeline's
// candidate from the boundary on; the prefix is the base's on both sides.
void ExpectCpuCandidates(SearchSetup& setup, const std::vector<std::uint64_t>& ids, const std::string& label)
{
    std::vector<std::unique_ptr<InputMutator>> cpuPasses;
    for (Pass& pass : setup.passes) {
        cpuPasses.push_back(std::move(pass.cpu));
    }
    CompositeInputMutator pipeline(std::move(cpuPasses));
    const std::vector<CudaSearchModifierConfiguration> modifiers = DeviceModifiers(setup);

    const auto capacity = static_cast<std::uint32_t>(setup.window.size() + 1200);
    std::vector<CudaSearchInputEvent> inputs(capacity);
    std::vector<CudaSearchInputEvent> scratch(capacity);
    std::vector<std::uint32_t> indices(capacity);
    const CandidateMutationBuffers buffers{inputs.data(), scratch.data(), indices.data(), capacity};
    const CandidateMutationSetup device{setup.window.data(),
                                        static_cast<std::uint32_t>(setup.window.size()),
                                        modifiers.data(),
                                        static_cast<std::uint32_t>(modifiers.size()),
                                        setup.weights.data(),
                                        &setup.controls,
                                        Tick};
    for (const std::uint64_t id : ids) {
        InputMutationContext context;
        context.baseEvents = &setup.base;
        context.iterationIndex = id;
        context.tickDurationMs = Tick;
        context.mutableBoundaryMs = setup.boundaryMs;
        context.baseRevision = 1;
        const InputMutation mutation = pipeline.Mutate(context);
        const InputEventList& candidate = mutation.events;

        const CandidateMutationResult result = MutateCandidateInputs(device, id, buffers);
        ASSERT_TRUE(result.built) << label << " id " << id;
        const auto suffix = static_cast<std::size_t>(
            std::find_if(candidate.begin(), candidate.end(),
                         [&](const InputEvent& e) { return e.timeMs >= setup.boundaryMs; }) -
            candidate.begin());
        ASSERT_EQ(result.inputCount, candidate.size() - suffix) << label << " id " << id;
        for (std::uint32_t i = 0; i < result.inputCount; ++i) {
            ASSERT_TRUE(SameAsCpu(inputs[i], candidate[suffix + i], setup.boundaryMs))
                << label << " id " << id << " event " << i;
        }
        ASSERT_EQ(result.mutationCount, mutation.mutationCount) << label << " id " << id;
    }
}

std::vector<std::uint64_t> CandidateIds(Draws& draw)
{
    return {0, 1, 0xFFFFFFFFu, 0x100000000u, (std::uint64_t{draw.random()} << 20) | draw.random()};
}

constexpr CudaSearchModifierKind AllKinds[] = {
    CudaSearchModifierKind::RandomSteering, CudaSearchModifierKind::ExistingEvent,
    CudaSearchModifierKind::SmoothSteering, CudaSearchModifierKind::InputInsertion,
    CudaSearchModifierKind::InputDeletion};

// Each mutator alone, over a few hundred random bases, windows and
// settings, five candidate ids each.
TEST(CandidateMutation, EachModifierBuildsTheCpuMutatorsCandidate)
{
    Draws draw{std::mt19937(5959)};
    for (const CudaSearchModifierKind kind : AllKinds) {
        for (int run = 0; run < 400; ++run) {
            SearchSetup setup = RandomSearchSetup(draw, {kind});
            ExpectCpuCandidates(setup, CandidateIds(draw),
                                "kind " + std::to_string(static_cast<int>(kind)) + " run " + std::to_string(run));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Pipelines of one to four passes of any kinds: each pass works on the
// previous pass's list with its own stream.
TEST(CandidateMutation, PipelinesBuildTheCpuPipelinesCandidate)
{
    Draws draw{std::mt19937(1959)};
    for (int run = 0; run < 1500; ++run) {
        std::vector<CudaSearchModifierKind> kinds(static_cast<std::size_t>(draw.Between(1, 4)));
        for (CudaSearchModifierKind& kind : kinds) {
            kind = AllKinds[draw.Between(0, 4)];
        }
        SearchSetup setup = RandomSearchSetup(draw, kinds);
        ExpectCpuCandidates(setup, CandidateIds(draw), "run " + std::to_string(run));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A candidate that outgrows its room is refused, not written past it; one
// that fits exactly is built.
TEST(CandidateMutation, ACandidateBeyondItsCapacityIsRefused)
{
    const std::vector<CudaSearchInputEvent> window{{0, 4, 2, 100}, {100, 1, 1, 1}};
    CudaSearchModifierConfiguration smooth;
    smooth.kind = CudaSearchModifierKind::SmoothSteering;
    smooth.window = {0, 1000, 3};
    smooth.minimumCount = 1;
    smooth.timeParameterMs = 0;
    smooth.analogMinimum = 500;
    smooth.analogMaximum = 500;
    const double weights[] = {1.0};
    const DeviceControlState controls;
    const CandidateMutationSetup setup{window.data(), 2, &smooth, 1, weights, &controls, Tick};

    // Without a radius one steering event is added, or merged with the one at 0.
    for (std::uint32_t capacity = 0; capacity <= 4; ++capacity) {
        std::vector<CudaSearchInputEvent> inputs(capacity + 1, CudaSearchInputEvent{-7, 99, 99, 99});
        std::vector<CudaSearchInputEvent> scratch(capacity);
        std::vector<std::uint32_t> indices(capacity);
        const CandidateMutationResult result = MutateCandidateInputs(
            setup, 11, CandidateMutationBuffers{inputs.data(), scratch.data(), indices.data(), capacity});
        EXPECT_EQ(result.built, capacity >= 3) << capacity;
        EXPECT_EQ(inputs[capacity].timeMs, -7) << capacity;
    }
}

TEST(CandidateMutation, NormalizingMergesSameTimeActionsWhereTheyFirstOccur)
{
    CudaSearchInputEvent events[] = {{25, 4, 2, 70000}, {21, 1, 1, 2}, {20, 4, 2, 5}, {3, 3, 1, 0}, {29, 1, 1, 0}};
    CandidateEventList list{events, 5, 5};
    NormalizeEvents(list, Tick);
    // Times 0, 20, 20, 20, 20: the two steering and the two accelerate
    // events merge, keeping the first place and the last values.
    ASSERT_EQ(list.count, 3u);
    EXPECT_TRUE(SameEvent(events[0], {0, 3, 1, 0}));
    EXPECT_TRUE(SameEvent(events[1], {20, 4, 2, 5}));
    EXPECT_TRUE(SameEvent(events[2], {20, 1, 1, 0}));
}

}  // namespace candidate_mutation_test
}  // namespace quenwick
