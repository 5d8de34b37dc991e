/*
 * Holds the device form of the candidate mutators to the CPU mutators, event by event. A random or
 * fixed setup is built in two forms: the CPU gets the whole event list in absolute times, and the
 * device gets the events from the boundary on, in times relative to it, plus the control state the
 * earlier events left behind. Both then mutate the same candidate id, and the results must agree
 * in order, values and mutation count. Further tests cover capacity, recorded candidates and the
 * merging of events.
 */
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/search_arithmetic/CandidateMutation.h"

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

// One seeded generator feeds everything a test draws, so adding, removing or reordering a draw
// changes all later setups.
struct Draws {
    std::mt19937 random;

    // Both ends are included.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    bool Chance(int percent) { return Between(0, 99) < percent; }
    // One draw in nine gives full steering to either side, -65536 or 65536, because a uniform draw
    // would hardly hit the ends, where clamping matters.
    std::int32_t Analog() { return Between(-4, 4) == 0 ? 65536 * (Between(0, 1) * 2 - 1) : Between(-65536, 65536); }
};

// Sorted bases with steering crowding the ends of its range; a few keep
// off-tick times and repeated actions at one time, as an imported run may.
InputEventList RandomBase(Draws& draw)
{
    InputEventList events;
    // Zero is a possible count, so empty bases are covered too.
    const int count = draw.Between(0, 60);
    const bool canonical = draw.Chance(70);
    for (int i = 0; i < count; ++i) {
        InputEvent event;
        // The last term moves a time off the grid, for example 123 * 10 + 7 = 1237 ms.
        event.timeMs = draw.Between(0, 500) * static_cast<int>(Tick) + (canonical ? 0 : draw.Between(0, 9));
        event.action = static_cast<InputAction>(draw.Between(1, 6));
        // Steering and gas carry an analog value; the other actions drawn here are switches.
        if (event.action == InputAction::Steer || event.action == InputAction::Gas) {
            event.value.kind = InputValueKind::Analog;
            event.value.analog = draw.Analog();
        } else {
            event.value.kind = InputValueKind::Switch;
            event.value.switchState = draw.Chance(50) ? SwitchState::Released : SwitchState::Pressed;
        }
        events.push_back(event);
    }
    // Normalizing puts times on the tick and merges repeats. The other bases are merely sorted, so
    // those irregularities reach the mutators.
    if (canonical) {
        NormalizeInputEvents(events, Tick);
    } else {
        SortInputEventsByTime(events);
    }
    return events;
}

// The window starts at the boundary or up to 1500 ms later and spans 0 to 2500 ms, so it may be a
// single time or lie past the last event. It does not start before the boundary.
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
    // Moved out when the CPU pipeline is built, while the device half stays usable.
    std::unique_ptr<InputMutator> cpu;
    CudaSearchModifierConfiguration device;
};

// The device counts from the boundary: with the boundary at 1000, a window of 1500 to 1800 becomes
// 500 to 800. The seed must be the same on both sides or the random streams part.
void SetWindow(CudaSearchModifierConfiguration& device, const MutationWindowAndSeed& window, std::int64_t boundaryMs)
{
    device.window = {window.minimumTimeMs - boundaryMs, window.maximumTimeMs - boundaryMs, window.seed};
}

// Two independent draws put in order, so the minimum is at most the maximum and the two may be
// equal.
std::pair<std::int32_t, std::int32_t> AnalogRange(Draws& draw, int spread)
{
    const std::int32_t a = draw.Between(-spread, spread);
    const std::int32_t b = draw.Between(-spread, spread);
    return {std::min(a, b), std::max(a, b)};
}

// Draws the settings of one pass and writes them twice, into the CPU settings and the device
// fields. A setting that reaches one side alone shows up as a mismatch. The weights are shared by
// the passes of a setup and grow with each smooth steering pass.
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
        // Drawn as an addition to the minimum, so the range cannot be reversed.
        s.maximumCount = s.minimumCount + static_cast<std::uint32_t>(draw.Between(0, 6));
        s.maximumTimeShiftMs = draw.Between(0, 20) * static_cast<int>(Tick);
        s.absoluteSteering = draw.Chance(40);
        // Both steering ranges are filled whichever mode is chosen, so a side that reads the wrong
        // one gives other values.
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
        // Bit 1 selects absolute steering, 2 the accelerate toggle and 4 the brake toggle, so
        // absolute steering with the brake toggle is 5.
        d.optionFlags = (s.absoluteSteering ? 1u : 0u) | (s.toggleAccelerate ? 2u : 0u) | (s.toggleBrake ? 4u : 0u);
        pass.cpu = std::make_unique<ExistingEventPerturbationMutator>(s);
        break;
    }
    case CudaSearchModifierKind::SmoothSteering: {
        SmoothSteeringSettings s;
        s.window = window;
        s.deformationCount = static_cast<std::uint32_t>(draw.Between(1, 3));
        // A radius of 0 is possible and means a deformation of one tick.
        s.radiusMs = draw.Between(0, 30) * static_cast<int>(Tick);
        std::tie(s.amplitudeMinimum, s.amplitudeMaximum) = AnalogRange(draw, 30000);
        // The number of deformations is fixed, not a range, and travels in the minimum count.
        d.minimumCount = s.deformationCount;
        d.timeParameterMs = s.radiusMs;
        d.analogMinimum = s.amplitudeMinimum;
        d.analogMaximum = s.amplitudeMaximum;
        // Taken before the taper is appended, so it points at this pass's first weight. With two
        // smooth passes the second offset equals the length of the first taper.
        d.weightOffset = static_cast<std::uint32_t>(weights.size());
        const auto taper = vantorel::experimental::CudaSmoothSteeringWeights(s.radiusMs, Tick, weights.size());
        weights.insert(weights.end(), taper->begin(), taper->end());
        pass.cpu = std::make_unique<SmoothSteeringMutator>(s);
        break;
    }
    case CudaSearchModifierKind::InputInsertion: {
        InputInsertionSettings s;
        s.window = window;
        // The two arrays list the channels in the same order, so one index addresses the same
        // channel on both sides.
        InsertionChannel* channels[3] = {&s.steering, &s.accelerate, &s.brake};
        vantorel::simulation::CudaSearchChannel* deviceChannels[3] = {&d.steering, &d.accelerate, &d.brake};
        for (int c = 0; c < 3; ++c) {
            InsertionChannel& channel = *channels[c];
            channel.enabled = draw.Chance(60);
            channel.minimumCount = static_cast<std::uint32_t>(draw.Between(0, 2));
            channel.maximumCount = channel.minimumCount + static_cast<std::uint32_t>(draw.Between(0, 3));
            // A hold of 0 gets a quarter of the draws to itself, because it is a case of its own:
            // the input is set and not put back.
            channel.maximumHoldMs = draw.Chance(25) ? 0 : draw.Between(0, 40) * static_cast<int>(Tick);
            *deviceChannels[c] = {channel.enabled ? 1u : 0u, channel.minimumCount, channel.maximumCount,
                                  channel.maximumHoldMs};
        }
        s.offsetSteering = draw.Chance(50);
        std::tie(s.steerAbsoluteMinimum, s.steerAbsoluteMaximum) = AnalogRange(draw, 65536);
        std::tie(s.steerOffsetMinimum, s.steerOffsetMaximum) = AnalogRange(draw, 30000);
        // The ranges sit the other way round than for existing events: here the absolute range is
        // the primary one and the offsets are secondary, while there the deltas are primary.
        d.analogMinimum = s.steerAbsoluteMinimum;
        d.analogMaximum = s.steerAbsoluteMaximum;
        d.secondaryAnalogMinimum = s.steerOffsetMinimum;
        d.secondaryAnalogMaximum = s.steerOffsetMaximum;
        // Bit 1 means offset steering here, the opposite sense of the same bit for existing
        // events.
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
            // Deletion has neither a minimum count nor a hold time, so those device fields stay 0.
            channels[c]->maximumCount = static_cast<std::uint32_t>(draw.Between(0, 4));
            *deviceChannels[c] = {channels[c]->enabled ? 1u : 0u, 0, channels[c]->maximumCount, 0};
        }
        pass.cpu = std::make_unique<InputDeletionMutator>(s);
        break;
    }
    }
    return pass;
}

// Converts to the device form, with the time taken from the boundary: 1020 ms with a boundary of
// 1000 becomes 20. The single value field holds the analog value or the switch state, and the kind
// says which.
CudaSearchInputEvent SearchEventOf(const InputEvent& event, std::int64_t boundaryMs)
{
    const bool analog = event.value.kind == InputValueKind::Analog;
    return {static_cast<std::int32_t>(event.timeMs - boundaryMs), static_cast<std::uint32_t>(event.action),
            static_cast<std::uint32_t>(event.value.kind),
            analog ? event.value.analog : static_cast<std::int32_t>(event.value.switchState)};
}

// The CPU event is brought into the device form first, so times are compared relative to the
// boundary and the value by its kind.
bool SameAsCpu(const CudaSearchInputEvent& device, const InputEvent& cpu, std::int64_t boundaryMs)
{
    const CudaSearchInputEvent expected = SearchEventOf(cpu, boundaryMs);
    return device.timeMs == expected.timeMs && device.action == expected.action &&
           device.valueKind == expected.valueKind && device.value == expected.value;
}

// One random search setup: the CPU's full list and pipeline, and the
// device's window inputs, branch controls and modifiers.
struct SearchSetup {
    // The whole list in absolute times, including the events before the boundary.
    InputEventList base;
    std::int64_t boundaryMs = 0;
    std::vector<Pass> passes;
    // The tapers of the smooth steering passes, one after the other; each pass keeps its offset
    // into them.
    std::vector<double> weights;
    std::vector<CudaSearchInputEvent> window;
    // What the events before the boundary leave set, since the device does not see those events.
    DeviceControlState controls;
};

SearchSetup RandomSearchSetup(Draws& draw, const std::vector<CudaSearchModifierKind>& kinds)
{
    SearchSetup setup;
    setup.base = RandomBase(draw);
    // From 10 to 2500 ms, while base events reach 5000 ms, so there can be events on both sides of
    // it.
    setup.boundaryMs = draw.Between(1, 250) * static_cast<int>(Tick);
    for (const CudaSearchModifierKind kind : kinds) {
        setup.passes.push_back(RandomPass(draw, kind, setup.boundaryMs, setup.weights));
    }
    for (const InputEvent& event : setup.base) {
        // An event exactly at the boundary belongs to the window. Earlier ones are folded into the
        // controls in list order, so the last one for an action decides.
        if (event.timeMs < setup.boundaryMs) {
            ApplyBranchControlEvent(setup.controls, SearchEventOf(event, 0));
        } else {
            setup.window.push_back(SearchEventOf(event, setup.boundaryMs));
        }
    }
    return setup;
}

// Keeps the order of the passes, because each one works on the result of the one before.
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
// Both run the same mutators, so this holds the two lists to each other: the
// device's bounded list in times from the boundary, reading the branch
// controls where it has no event, against the CPU's whole list, and the
// device's pipeline against the CPU's window base.
void ExpectCpuCandidates(SearchSetup& setup, const std::vector<std::uint64_t>& ids, const std::string& label)
{
    std::vector<std::unique_ptr<InputMutator>> cpuPasses;
    // Takes the mutators out of the setup, which can therefore be compared just once.
    for (Pass& pass : setup.passes) {
        cpuPasses.push_back(std::move(pass.cpu));
    }
    CompositeInputMutator pipeline(std::move(cpuPasses));
    const std::vector<CudaSearchModifierConfiguration> modifiers = DeviceModifiers(setup);

    // The window plus 1200 events of room for what the passes add. Should that run out, the check
    // on the built flag below fails instead of comparing a partial list.
    const auto capacity = static_cast<std::uint32_t>(setup.window.size() + 1200);
    std::vector<CudaSearchInputEvent> inputs(capacity);
    std::vector<CudaSearchInputEvent> scratch(capacity);
    std::vector<std::uint32_t> indices(capacity);
    // The three buffers must each hold as many entries as the capacity passed with them.
    const CandidateMutationBuffers buffers{inputs.data(), scratch.data(), indices.data(), capacity};
    // Holds pointers into the setup and the modifiers, so both have to outlive the loop.
    const CandidateMutationSetup device{setup.window.data(),
                                        static_cast<std::uint32_t>(setup.window.size()),
                                        modifiers.data(),
                                        static_cast<std::uint32_t>(modifiers.size()),
                                        setup.weights.data(),
                                        BoundaryControlsOf(&setup.controls),
                                        Tick};
    // The pipeline and the buffers are reused from one id to the next, so state left over from an
    // earlier candidate would show up as a difference.
    for (const std::uint64_t id : ids) {
        InputMutationContext context;
        context.baseEvents = &setup.base;
        context.iterationIndex = id;
        context.tickDurationMs = Tick;
        context.mutableBoundaryMs = setup.boundaryMs;
        // The base stays the same for all the ids, and so does its revision.
        context.baseRevision = 1;
        const InputMutation mutation = pipeline.Mutate(context);
        const InputEventList& candidate = mutation.events;

        const CandidateMutationResult result = MutateCandidateInputs(device, id, buffers);
        ASSERT_TRUE(result.built) << label << " id " << id;
        // Counts the events before the boundary, which the device result does not contain. The
        // candidate is sorted by time, so everything after the first event at or past the boundary
        // belongs to the window.
        const auto suffix = static_cast<std::size_t>(
            std::find_if(candidate.begin(), candidate.end(),
                         [&](const InputEvent& e) { return e.timeMs >= setup.boundaryMs; }) -
            candidate.begin());
        // Equal counts come first, so the loop below stays inside both lists.
        ASSERT_EQ(result.inputCount, candidate.size() - suffix) << label << " id " << id;
        for (std::uint32_t i = 0; i < result.inputCount; ++i) {
            ASSERT_TRUE(SameAsCpu(inputs[i], candidate[suffix + i], setup.boundaryMs))
                << label << " id " << id << " event " << i;
        }
        // The count is compared separately, because two equal lists can come from different
        // numbers of mutations.
        ASSERT_EQ(result.mutationCount, mutation.mutationCount) << label << " id " << id;
    }
}

// The ids sit on both sides of 2^32, so a side that cuts them to 32 bits would confuse 0x100000000
// with 0. The last one is random and up to 52 bits long.
std::vector<std::uint64_t> CandidateIds(Draws& draw)
{
    return {0, 1, 0xFFFFFFFFu, 0x100000000u, (std::uint64_t{draw.random()} << 20) | draw.random()};
}

// The pipeline test draws an index from 0 to 4 into this list, so its range has to grow with the
// list.
constexpr CudaSearchModifierKind AllKinds[] = {
    CudaSearchModifierKind::RandomSteering, CudaSearchModifierKind::ExistingEvent,
    CudaSearchModifierKind::SmoothSteering, CudaSearchModifierKind::InputInsertion,
    CudaSearchModifierKind::InputDeletion};

// Each mutator alone, over a few hundred random bases, windows and
// settings, five candidate ids each.
TEST(CandidateMutation, EachModifierBuildsTheCpuMutatorsCandidate)
{
    // The generator runs on through all kinds and runs, so a reported run can be reached again
    // only by repeating the ones before it.
    Draws draw{std::mt19937(5959)};
    for (const CudaSearchModifierKind kind : AllKinds) {
        for (int run = 0; run < 400; ++run) {
            SearchSetup setup = RandomSearchSetup(draw, {kind});
            ExpectCpuCandidates(setup, CandidateIds(draw),
                                "kind " + std::to_string(static_cast<int>(kind)) + " run " + std::to_string(run));
            // A fatal assertion in the helper leaves just the helper, so the test has to stop
            // itself.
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
            // Drawn independently, so a kind may occur several times in one pipeline.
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
    // A steering event at 0 and a switch event at 100, in the order time, action, value kind,
    // value.
    const std::vector<CudaSearchInputEvent> window{{0, 4, 2, 100}, {100, 1, 1, 1}};
    CudaSearchModifierConfiguration smooth;
    smooth.kind = CudaSearchModifierKind::SmoothSteering;
    smooth.window = {0, 1000, 3};
    smooth.minimumCount = 1;
    smooth.timeParameterMs = 0;
    // Equal ends fix the amplitude at 500, whatever the random stream gives.
    smooth.analogMinimum = 500;
    smooth.analogMaximum = 500;
    // A radius of 0 has a taper of one full weight.
    const double weights[] = {1.0};
    const DeviceControlState controls;
    const CandidateMutationSetup setup{window.data(), 2, &smooth, 1, weights, BoundaryControlsOf(&controls), Tick};

    // Without a radius one steering event is added, or merged with the one at 0.
    for (std::uint32_t capacity = 0; capacity <= 4; ++capacity) {
        // One entry more than the capacity that is passed on, filled with a marker. The other two
        // buffers get exactly the capacity.
        std::vector<CudaSearchInputEvent> inputs(capacity + 1, CudaSearchInputEvent{-7, 99, 99, 99});
        std::vector<CudaSearchInputEvent> scratch(capacity);
        std::vector<std::uint32_t> indices(capacity);
        const CandidateMutationResult result = MutateCandidateInputs(
            setup, 11, CandidateMutationBuffers{inputs.data(), scratch.data(), indices.data(), capacity});
        // Two window events and one added need three places, so capacities 0 to 2 are refused and
        // 3 is the exact fit.
        EXPECT_EQ(result.built, capacity >= 3) << capacity;
        // The marker just behind the allowed room must still be there, for refused and built
        // candidates alike.
        EXPECT_EQ(inputs[capacity].timeMs, -7) << capacity;
    }
}

// A fixed window: accelerate held and steering at 5000 before the boundary
// at 1000 ms, then a few events of every channel. The expected candidates
// were recorded from the device mutators before they were shared with the
// CPU search; both sides must still build them.
constexpr std::int64_t PinnedBoundaryMs = 1000;

// Times count from the boundary, so 20 stands for 1020 ms. The two events at 80 have different
// actions and therefore stay separate.
const std::vector<CudaSearchInputEvent> PinnedWindow{{0, 1, 1, 1},      {20, 4, 2, -20000}, {50, 3, 1, 1},
                                                     {80, 4, 2, 30000}, {80, 2, 2, 40000},  {120, 3, 1, 0},
                                                     {150, 4, 2, 65536}, {200, 1, 1, 0}};

// The inverse of SearchEventOf: adds the boundary back and stores the value in the field that its
// kind selects.
InputEvent CpuEventOf(const CudaSearchInputEvent& event, std::int64_t boundaryMs)
{
    InputEvent converted;
    converted.timeMs = static_cast<std::int32_t>(event.timeMs + boundaryMs);
    converted.action = static_cast<InputAction>(event.action);
    converted.value.kind = static_cast<InputValueKind>(event.valueKind);
    if (converted.value.kind == InputValueKind::Analog) {
        converted.value.analog = event.value;
    } else {
        converted.value.switchState = static_cast<SwitchState>(event.value);
    }
    return converted;
}

// The seven passes of the table: random steering; existing events with
// steering deltas and both toggles, then absolute steering and accelerate
// only; smooth steering; insertion with offset, then absolute steering;
// deletion on every channel.
Pass PinnedPass(int which, std::vector<double>& weights)
{
    // The same window twice: 1000 to 1250 ms for the CPU and 0 to 250 from the boundary for the
    // device, with one seed. The numbers below are part of the recorded results, so a change to
    // any of them invalidates the table.
    const MutationWindowAndSeed window{PinnedBoundaryMs, PinnedBoundaryMs + 250, 77};
    Pass pass;
    CudaSearchModifierConfiguration& d = pass.device;
    d.window = {0, 250, 77};
    switch (which) {
    case 0:
        d.kind = CudaSearchModifierKind::RandomSteering;
        pass.cpu = std::make_unique<RandomSteeringMutator>(window);
        break;
    case 1:
    case 2: {
        // The two existing-event passes share their ranges and differ in the steering mode and in
        // whether the brake may toggle.
        const bool absolute = which == 2;
        ExistingEventPerturbationSettings s{window, 1, 4, 30, absolute, -8000, 8000, -65536, 65536, true, !absolute};
        d.kind = CudaSearchModifierKind::ExistingEvent;
        d.minimumCount = 1;
        d.maximumCount = 4;
        d.timeParameterMs = 30;
        d.analogMinimum = -8000;
        d.analogMaximum = 8000;
        d.secondaryAnalogMinimum = -65536;
        d.secondaryAnalogMaximum = 65536;
        // Gives 3 for absolute steering with the accelerate toggle, and 6 for deltas with both
        // toggles.
        d.optionFlags = absolute ? 1u | 2u : 2u | 4u;
        pass.cpu = std::make_unique<ExistingEventPerturbationMutator>(s);
        break;
    }
    case 3: {
        d.kind = CudaSearchModifierKind::SmoothSteering;
        d.minimumCount = 2;
        d.timeParameterMs = 40;
        d.analogMinimum = -20000;
        d.analogMaximum = 20000;
        // Depends on the smooth passes added before this one to the same weights, and must be read
        // before the append.
        d.weightOffset = static_cast<std::uint32_t>(weights.size());
        const auto taper = vantorel::experimental::CudaSmoothSteeringWeights(40, Tick, weights.size());
        weights.insert(weights.end(), taper->begin(), taper->end());
        pass.cpu = std::make_unique<SmoothSteeringMutator>(SmoothSteeringSettings{window, 2, 40, -20000, 20000});
        break;
    }
    case 4:
    case 5: {
        // Passes 4 and 5 share all their numbers. For id 12345 the steering inserted at 40 is
        // -18422 with an offset, which is the -20000 in force there plus 1578, and 4735 as an
        // absolute value. The other events of the two rows are equal.
        const bool offset = which == 4;
        InputInsertionSettings s{window, {true, 1, 2, 60}, {true, 0, 1, 50}, {true, 1, 1, 0},
                                 offset, -30000, 30000, -10000, 10000};
        d.kind = CudaSearchModifierKind::InputInsertion;
        // The fields are enabled, minimum count, maximum count and longest hold, in the order of
        // the CPU channel above.
        d.steering = {1, 1, 2, 60};
        d.accelerate = {1, 0, 1, 50};
        d.brake = {1, 1, 1, 0};
        d.analogMinimum = -30000;
        d.analogMaximum = 30000;
        d.secondaryAnalogMinimum = -10000;
        d.secondaryAnalogMaximum = 10000;
        d.optionFlags = offset ? 1u : 0u;
        pass.cpu = std::make_unique<InputInsertionMutator>(s);
        break;
    }
    default:
        d.kind = CudaSearchModifierKind::InputDeletion;
        // Up to two steering events and one event of each switch; the minimum and the hold stay 0.
        d.steering = {1, 0, 2, 0};
        d.accelerate = {1, 0, 1, 0};
        d.brake = {1, 0, 1, 0};
        pass.cpu = std::make_unique<InputDeletionMutator>(InputDeletionSettings{window, {true, 2}, {true, 1}, {true, 1}});
        break;
    }
    return pass;
}

// One row of the table: which fixed passes to run, in order, for which candidate id, and the
// result from the boundary on.
struct PinnedCandidate {
    std::vector<int> passes;
    std::uint64_t id;
    bool built;
    // Not the number of events that differ: deletion for id 12345 records 3 although one event is
    // missing from the list.
    std::uint64_t mutationCount;
    // Times from the boundary, without the two events before it.
    std::vector<CudaSearchInputEvent> inputs;
};

// Each pipeline is recorded for 12345 and for 4294967303, which is 2^32 + 7 and needs more than 32
// bits. In the second row of pass 2 the accelerate press at 0 has become a release, the gas event
// has moved from 80 to 100, and a steering event has moved to 0 with a new value. Random steering
// alone keeps the times and changes just the three steering values.
const std::vector<PinnedCandidate> PinnedCandidates{
    {{0}, 12345, 1, 3, {{0, 1, 1, 1}, {20, 4, 2, -62218}, {50, 3, 1, 1}, {80, 4, 2, -42306}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 56333}, {200, 1, 1, 0}}},
    {{0}, 4294967303, 1, 3, {{0, 1, 1, 1}, {20, 4, 2, -4865}, {50, 3, 1, 1}, {80, 4, 2, 47970}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, -54718}, {200, 1, 1, 0}}},
    {{1}, 12345, 1, 3, {{0, 1, 1, 1}, {0, 4, 2, -20838}, {50, 3, 1, 0}, {50, 4, 2, 31490}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}}},
    {{1}, 4294967303, 1, 2, {{0, 1, 1, 1}, {20, 4, 2, -20000}, {50, 3, 1, 1}, {80, 2, 2, 40000}, {90, 4, 2, 26454}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}}},
    {{2}, 12345, 1, 6, {{0, 1, 1, 1}, {50, 4, 2, -6865}, {50, 3, 1, 1}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}}},
    {{2}, 4294967303, 1, 3, {{0, 1, 1, 0}, {0, 4, 2, 24552}, {50, 3, 1, 1}, {80, 4, 2, 30000}, {100, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}}},
    {{3}, 12345, 1, 17, {{0, 1, 1, 1}, {0, 4, 2, -7911}, {10, 4, 2, -18931}, {20, 4, 2, -26456}, {30, 4, 2, -28347}, {40, 4, 2, -28347}, {50, 3, 1, 1}, {80, 4, 2, 30000}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}, {200, 4, 2, 65536}, {210, 4, 2, 65536}, {220, 4, 2, 65536}, {230, 4, 2, 65536}, {240, 4, 2, 65536}, {250, 4, 2, 65536}}},
    {{3}, 4294967303, 1, 20, {{0, 1, 1, 1}, {0, 4, 2, 10479}, {10, 4, 2, 19832}, {20, 4, 2, -9042}, {30, 4, 2, 311}, {40, 4, 2, 5790}, {50, 3, 1, 1}, {50, 4, 2, 7395}, {60, 4, 2, 7395}, {80, 4, 2, 30000}, {80, 2, 2, 40000}, {90, 4, 2, 32144}, {100, 4, 2, 39464}, {110, 4, 2, 51960}, {120, 3, 1, 0}, {120, 4, 2, 65536}, {130, 4, 2, 65536}, {140, 4, 2, 65536}, {150, 4, 2, 65536}, {160, 4, 2, 65536}, {200, 1, 1, 0}}},
    {{4}, 12345, 1, 11, {{0, 1, 1, 1}, {0, 3, 1, 1}, {20, 4, 2, -20000}, {40, 4, 2, -18422}, {50, 3, 1, 1}, {80, 2, 2, 40000}, {100, 4, 2, 30000}, {110, 1, 1, 0}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {160, 1, 1, 1}, {200, 1, 1, 0}}},
    {{4}, 4294967303, 1, 2, {{0, 1, 1, 1}, {20, 4, 2, -20000}, {50, 3, 1, 1}, {80, 4, 2, 30000}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}, {200, 3, 1, 1}, {220, 4, 2, 65536}}},
    {{5}, 12345, 1, 11, {{0, 1, 1, 1}, {0, 3, 1, 1}, {20, 4, 2, -20000}, {40, 4, 2, 4735}, {50, 3, 1, 1}, {80, 2, 2, 40000}, {100, 4, 2, 30000}, {110, 1, 1, 0}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {160, 1, 1, 1}, {200, 1, 1, 0}}},
    {{5}, 4294967303, 1, 2, {{0, 1, 1, 1}, {20, 4, 2, -20000}, {50, 3, 1, 1}, {80, 4, 2, 30000}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {150, 4, 2, 65536}, {200, 1, 1, 0}, {200, 3, 1, 1}, {220, 4, 2, 16437}}},
    {{6}, 12345, 1, 3, {{0, 1, 1, 1}, {20, 4, 2, -20000}, {50, 3, 1, 1}, {80, 4, 2, 30000}, {80, 2, 2, 40000}, {150, 4, 2, 65536}, {200, 1, 1, 0}}},
    {{6}, 4294967303, 1, 6, {{0, 1, 1, 1}, {20, 4, 2, -20000}, {80, 4, 2, 30000}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {200, 1, 1, 0}}},
    {{4, 1, 3, 6, 0}, 12345, 1, 15, {{0, 1, 1, 1}, {0, 3, 1, 0}, {10, 4, 2, 64191}, {20, 4, 2, 52926}, {50, 3, 1, 1}, {80, 2, 2, 40000}, {100, 4, 2, 13895}, {100, 1, 1, 1}, {120, 3, 1, 0}, {150, 4, 2, 14534}, {160, 1, 1, 1}, {200, 1, 1, 0}, {200, 4, 2, -7521}, {220, 4, 2, -8396}, {230, 4, 2, 48945}, {250, 4, 2, 46473}}},
    {{4, 1, 3, 6, 0}, 4294967303, 1, 14, {{0, 1, 1, 1}, {0, 4, 2, -9950}, {10, 4, 2, -2286}, {20, 4, 2, -39990}, {30, 4, 2, -32350}, {40, 4, 2, 7632}, {50, 4, 2, -43047}, {70, 3, 1, 0}, {70, 4, 2, -8868}, {80, 4, 2, -16736}, {80, 2, 2, 40000}, {120, 3, 1, 0}, {120, 4, 2, 65267}, {200, 3, 1, 1}, {220, 4, 2, 48847}}},
    {{5, 2, 3, 0, 6}, 12345, 1, 14, {{0, 1, 1, 1}, {0, 3, 1, 1}, {20, 4, 2, 25623}, {40, 4, 2, 48889}, {50, 3, 1, 1}, {60, 2, 2, 40000}, {100, 4, 2, 21308}, {120, 3, 1, 0}, {150, 4, 2, -26530}, {160, 1, 1, 1}, {200, 1, 1, 0}, {200, 4, 2, -23886}, {220, 4, 2, 51523}, {230, 4, 2, -39590}, {240, 4, 2, -56789}}},
    {{5, 2, 3, 0, 6}, 4294967303, 1, 15, {{0, 1, 1, 1}, {0, 4, 2, -15709}, {10, 4, 2, 10654}, {20, 4, 2, 51898}, {30, 4, 2, 51615}, {40, 4, 2, -8376}, {50, 3, 1, 1}, {50, 2, 2, 40000}, {60, 4, 2, -5386}, {70, 4, 2, -63299}, {80, 4, 2, 763}, {120, 3, 1, 0}, {150, 4, 2, -59162}, {200, 1, 1, 0}, {200, 3, 1, 1}, {220, 4, 2, -3224}}},
};

TEST(CandidateMutation, FixedSetupsBuildTheRecordedCandidates)
{
    for (const PinnedCandidate& expected : PinnedCandidates) {
        SearchSetup setup;
        setup.boundaryMs = PinnedBoundaryMs;
        // At 500 ms accelerate is pressed and at 700 ms steering goes to 5000, both before the
        // boundary, so they are the prefix the CPU list carries.
        setup.base = {CpuEventOf({-500, 1, 1, 1}, PinnedBoundaryMs), CpuEventOf({-300, 4, 2, 5000}, PinnedBoundaryMs)};
        for (const CudaSearchInputEvent& event : PinnedWindow) {
            setup.base.push_back(CpuEventOf(event, PinnedBoundaryMs));
        }
        setup.window = PinnedWindow;
        // The state those two events leave, set by hand for the device. It has to change together
        // with them.
        setup.controls.steerValue = 5000;
        setup.controls.accelerate = 1;
        // Order matters twice: for the pipeline itself and for the weight offsets, which depend on
        // the passes already added.
        for (const int which : expected.passes) {
            setup.passes.push_back(PinnedPass(which, setup.weights));
        }
        const std::string label = "passes " + std::to_string(expected.passes.size()) + " first " +
                                  std::to_string(expected.passes[0]) + " id " + std::to_string(expected.id);

        // The device side, against the table.
        const std::vector<CudaSearchModifierConfiguration> modifiers = DeviceModifiers(setup);
        std::vector<CudaSearchInputEvent> inputs(200);
        std::vector<CudaSearchInputEvent> scratch(200);
        std::vector<std::uint32_t> indices(200);
        const CandidateMutationSetup device{PinnedWindow.data(),
                                            static_cast<std::uint32_t>(PinnedWindow.size()),
                                            modifiers.data(),
                                            static_cast<std::uint32_t>(modifiers.size()),
                                            setup.weights.data(),
                                            BoundaryControlsOf(&setup.controls),
                                            Tick};
        const CandidateMutationResult result =
            MutateCandidateInputs(device, expected.id, {inputs.data(), scratch.data(), indices.data(), 200});
        // Checked before anything else, since the inputs of a refused candidate mean nothing.
        ASSERT_EQ(result.built, expected.built) << label;
        EXPECT_EQ(result.mutationCount, expected.mutationCount) << label;
        // The lists must be equally long before they are compared entry by entry.
        ASSERT_EQ(result.inputCount, expected.inputs.size()) << label;
        for (std::size_t i = 0; i < expected.inputs.size(); ++i) {
            EXPECT_TRUE(SameEvent(inputs[i], expected.inputs[i])) << label << " event " << i;
        }

        // The CPU side, against the table, on the whole list.
        std::vector<std::unique_ptr<InputMutator>> cpuPasses;
        // The device modifiers were copied earlier, so emptying the passes now does not affect
        // them.
        for (Pass& pass : setup.passes) {
            cpuPasses.push_back(std::move(pass.cpu));
        }
        CompositeInputMutator pipeline(std::move(cpuPasses));
        InputMutationContext context;
        context.baseEvents = &setup.base;
        context.iterationIndex = expected.id;
        context.tickDurationMs = Tick;
        context.mutableBoundaryMs = PinnedBoundaryMs;
        const InputMutation mutation = pipeline.Mutate(context);
        EXPECT_EQ(mutation.mutationCount, expected.mutationCount) << label;
        // The two events before the boundary come on top of the recorded ones.
        ASSERT_EQ(mutation.events.size(), expected.inputs.size() + 2) << label;
        // A mutation may not touch anything before the boundary, so the prefix must come back as
        // it was.
        EXPECT_TRUE(SameInputEvent(mutation.events[0], setup.base[0])) << label;
        EXPECT_TRUE(SameInputEvent(mutation.events[1], setup.base[1])) << label;
        for (std::size_t i = 0; i < expected.inputs.size(); ++i) {
            // The index is shifted by the two prefix events, and the CPU time is converted back to
            // one from the boundary.
            EXPECT_TRUE(SameAsCpu(expected.inputs[i], mutation.events[i + 2], PinnedBoundaryMs)) << label << " event " << i;
        }
    }
}

TEST(CandidateMutation, NormalizingMergesSameTimeActionsWhereTheyFirstOccur)
{
    // Out of order and off the tick on purpose. Times round down, so 25, 21 and 29 all become 20,
    // and 3 becomes 0.
    CudaSearchInputEvent events[] = {{25, 4, 2, 70000}, {21, 1, 1, 2}, {20, 4, 2, 5}, {3, 3, 1, 0}, {29, 1, 1, 0}};
    // Five events in a list with room for five, since merging can only shorten it.
    CandidateEventList list{events, 5, 5};
    NormalizeEvents(list, Tick);
    // Times 0, 20, 20, 20, 20: the two steering and the two accelerate
    // events merge, keeping the first place and the last values.
    ASSERT_EQ(list.count, 3u);
    // The list works on the array itself, so the result is read from there.
    EXPECT_TRUE(SameEvent(events[0], {0, 3, 1, 0}));
    // Among equal times the list order counts, not the original time: steering 70000 from 25 ms
    // stood first, and the later entry 5 from 20 ms replaces its value.
    EXPECT_TRUE(SameEvent(events[1], {20, 4, 2, 5}));
    // Accelerate keeps its place behind steering, and its value 2 gives way to the later 0.
    EXPECT_TRUE(SameEvent(events[2], {20, 1, 1, 0}));
}

}  // namespace candidate_mutation_test
}  // namespace quenwick
