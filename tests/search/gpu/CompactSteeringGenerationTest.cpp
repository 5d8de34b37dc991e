/*
 * Runs GenerateCompactSteering, compiled into this test, against the CPU's RandomSteeringMutator
 * passes and requires the same steering values and mutation counts. Each run builds a random base,
 * cuts it at a boundary time, and describes the same windows and seeds twice: as mutator passes in
 * absolute time and as modifier configurations relative to the boundary. The events after the
 * boundary that IsCompactSteeringInput accepts form an index list, and generation yields one value
 * per index. A second test feeds in events that no window covers and expects their baseline values
 * back.
 */
#include "simulation/gpu_kernels/CompactSteeringGeneration.h"

#include "search/mutation/CompositeInputMutator.h"
#include "search/mutators/RandomSteeringMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace quenwick {
namespace compact_steering_generation_test {

using vantorel::simulation::CudaSearchInputEvent;
using vantorel::simulation::CudaSearchModifierConfiguration;
using vantorel::simulation::CudaSearchModifierKind;
using vantorel::simulation::gpu_kernels::GenerateCompactSteering;
using vantorel::simulation::gpu_kernels::IsCompactSteeringInput;

constexpr std::uint32_t Tick = 10;

// A canonical base: tick times, one event per action and time, switch
// states 0 or 1, with steering crowding the ends of its range.
InputEventList RandomBase(std::mt19937& random)
{
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    InputEventList events;
    const int count = between(0, 80);
    for (int i = 0; i < count; ++i) {
        InputEvent event;
        event.timeMs = between(0, 600) * static_cast<int>(Tick);
        event.action = static_cast<InputAction>(between(1, 6));
        if (event.action == InputAction::Steer || event.action == InputAction::Gas) {
            event.value.kind = InputValueKind::Analog;
            // Two of the five draws pin the value to an end of the range, so about two fifths of
            // analog events start at full lock or full pedal, where added steering can run past
            // the limit.
            const int edge = between(0, 4);
            event.value.analog = edge == 0 ? 65536 : edge == 1 ? -65536 : between(-65536, 65536);
        } else {
            event.value.kind = InputValueKind::Switch;
            event.value.switchState = between(0, 1) == 0 ? SwitchState::Released : SwitchState::Pressed;
        }
        events.push_back(event);
    }
    // The draws above come in no time order and may repeat an action at one time. The search for
    // the first window input relies on the ordered result, which may hold fewer events than were
    // drawn.
    NormalizeInputEvents(events, Tick);
    return events;
}

// Times become relative to the boundary: an event at 1250 ms with the boundary at 1200 ms is sent
// as 50. One integer field carries either the analog value or the switch state, and the kind field
// tells which.
CudaSearchInputEvent SearchEventOf(const InputEvent& event, std::int64_t boundaryMs)
{
    const bool analog = event.value.kind == InputValueKind::Analog;
    return {static_cast<std::int32_t>(event.timeMs - boundaryMs), static_cast<std::uint32_t>(event.action),
            static_cast<std::uint32_t>(event.value.kind),
            analog ? event.value.analog : static_cast<std::int32_t>(event.value.switchState)};
}

// Random-steering passes whose windows start at or after the boundary, as
// the search branches one tick before its earliest mutation.
std::vector<MutationWindowAndSeed> RandomWindows(std::mt19937& random, std::int64_t boundaryMs)
{
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<MutationWindowAndSeed> windows(static_cast<std::size_t>(between(1, 3)));
    for (MutationWindowAndSeed& window : windows) {
        window.minimumTimeMs = boundaryMs + between(0, 200) * static_cast<int>(Tick);
        // A draw of 0 makes a window of a single tick, and windows of different passes may
        // overlap, so one event can be steered more than once.
        window.maximumTimeMs = window.minimumTimeMs + between(0, 300) * static_cast<int>(Tick);
        window.seed = static_cast<std::uint32_t>(random());
    }
    return windows;
}

TEST(CompactSteeringGeneration, EveryCandidateIdGivesTheCpuPipelinesSteering)
{
    // The fixed seed makes the run and id in a failure message enough to find the same case again.
    std::mt19937 random(59);
    for (int run = 0; run < 1000; ++run) {
        const InputEventList base = RandomBase(random);
        const std::int64_t boundaryMs = std::uniform_int_distribution<int>(1, 300)(random) * static_cast<int>(Tick);
        const std::vector<MutationWindowAndSeed> windows = RandomWindows(random, boundaryMs);

        std::vector<std::unique_ptr<InputMutator>> passes;
        std::vector<CudaSearchModifierConfiguration> modifiers;
        for (const MutationWindowAndSeed& window : windows) {
            passes.push_back(std::make_unique<RandomSteeringMutator>(window));
            CudaSearchModifierConfiguration modifier;
            modifier.kind = CudaSearchModifierKind::RandomSteering;
            // Same window and seed as the pass above, shifted to match SearchEventOf: with the
            // boundary at 500 ms, 700 to 900 becomes 200 to 400. Modifiers must stay in the order
            // of the passes.
            modifier.window = {window.minimumTimeMs - boundaryMs, window.maximumTimeMs - boundaryMs, window.seed};
            modifiers.push_back(modifier);
        }
        CompositeInputMutator pipeline(std::move(passes));

        // Equals base.size() when no event reaches the boundary; the window and the compact list
        // are then empty and the whole candidate must match the base.
        const auto firstWindowInput = static_cast<std::size_t>(
            std::find_if(base.begin(), base.end(), [&](const InputEvent& e) { return e.timeMs >= boundaryMs; }) -
            base.begin());
        std::vector<CudaSearchInputEvent> window;
        for (std::size_t i = firstWindowInput; i < base.size(); ++i) {
            window.push_back(SearchEventOf(base[i], boundaryMs));
        }
        // Ascending indices into window, not into base; values[k] below belongs to
        // window[compact[k]].
        std::vector<std::uint32_t> compact;
        for (std::uint32_t i = 0; i < window.size(); ++i) {
            if (IsCompactSteeringInput(window[i], modifiers.data(), static_cast<std::uint32_t>(modifiers.size()))) {
                compact.push_back(i);
            }
        }

        // The ids straddle the 32-bit limit, so an id cut to its low half would make 0x100000000
        // draw like 0.
        for (std::uint64_t id : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xFFFFFFFFu},
                                 std::uint64_t{0x100000000u}, std::uint64_t{random()} << 20 | random()}) {
            InputMutationContext context;
            context.baseEvents = &base;
            context.iterationIndex = id;
            context.tickDurationMs = Tick;
            context.mutableBoundaryMs = boundaryMs;
            // Odd ids let the pipeline answer with a window and even ids do not, so both forms of
            // mutation are turned into a candidate below.
            context.acceptsWindow = (id & 1) != 0;
            context.baseRevision = 1;
            const InputMutation mutation = pipeline.Mutate(context);
            const InputEventList candidate =
                mutation.window ? ApplyInputWindow(base, *mutation.window) : mutation.events;

            std::vector<std::int32_t> values(compact.size());
            const std::uint32_t changed =
                GenerateCompactSteering(window.data(), compact.data(), static_cast<std::uint32_t>(compact.size()),
                                        modifiers.data(), static_cast<std::uint32_t>(modifiers.size()), id,
                                        values.data());

            // Only the compact values move; everything else is the base's.
            ASSERT_EQ(candidate.size(), base.size()) << "run " << run << " id " << id;
            std::vector<std::int32_t> expected;
            for (std::size_t i = 0; i < base.size(); ++i) {
                // The first test must come first: the subtraction is unsigned and would wrap for
                // events before the boundary. With firstWindowInput 12 and compact {0, 3}, base
                // events 12 and 15 are compact.
                const bool isCompact =
                    i >= firstWindowInput &&
                    std::find(compact.begin(), compact.end(), i - firstWindowInput) != compact.end();
                if (isCompact) {
                    expected.push_back(candidate[i].value.analog);
                } else {
                    ASSERT_TRUE(SameInputEvent(candidate[i], base[i])) << "run " << run << " event " << i;
                }
            }
            ASSERT_EQ(values, expected) << "run " << run << " id " << id;
            ASSERT_EQ(changed, mutation.mutationCount) << "run " << run << " id " << id;
        }
    }
}

TEST(CompactSteeringGeneration, ACandidateThatDrawsNothingIsTheBaseline)
{
    // One steering event outside the only window.
    const std::vector<CudaSearchInputEvent> window{{0, 4, 2, 300}, {50, 4, 2, -300}};
    CudaSearchModifierConfiguration modifier;
    modifier.window = {10, 40, 7};
    const std::uint32_t compact[] = {0, 1};
    // Starting from zeros, the checks for 300 and -300 show that generation writes the baseline
    // value even where nothing is drawn.
    std::int32_t values[2] = {};
    EXPECT_FALSE(IsCompactSteeringInput(window[0], &modifier, 1));
    // Both events, at 0 and 50, lie outside the window of 10 to 40, yet both are listed as compact
    // on purpose, so generation itself has to leave them unchanged and count no mutation.
    EXPECT_EQ(GenerateCompactSteering(window.data(), compact, 2, &modifier, 1, 5, values), 0u);
    EXPECT_EQ(values[0], 300);
    EXPECT_EQ(values[1], -300);
}

}  // namespace compact_steering_generation_test
}  // namespace quenwick
