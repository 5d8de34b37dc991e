/*
 * Checks the steering curve that the smooth mutator writes around a drawn centre time. Tests of
 * the curve fix the amplitude, search for an iteration whose first draw gives the wanted centre,
 * and compare the resulting events tick by tick. At a tick the mutator adds a weighted part of the
 * amplitude to the steering in force there, which includes what it wrote one tick before, so the
 * offsets add up along the span. A later deformation works in the same way on the result of the
 * earlier one.
 */
#include "search/mutators/SmoothSteeringMutator.h"

#include "search/mutators/MutatorTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace smooth_steering_mutator_test {

using namespace quenwick::test;

constexpr std::uint32_t kSeed = 1179926867;

// Equal limits make the amplitude known whatever is drawn. The deformation count stays at its
// default, and the expected lists below rest on that being a single deformation.
SmoothSteeringSettings FixedAmplitude(std::int32_t amplitude, std::int64_t radiusMs)
{
    SmoothSteeringSettings settings;
    settings.window = {1010, 6000, kSeed};
    settings.radiusMs = radiusMs;
    settings.amplitudeMinimum = settings.amplitudeMaximum = amplitude;
    return settings;
}

// The first iteration whose first deformation is centred at `centreMs`.
std::uint64_t CentredAt(const SmoothSteeringSettings& settings, std::int64_t centreMs)
{
    // The centre is drawn in ticks: the window of 1010 to 6000 becomes 101 to 600, and 300 stands
    // for 3000 ms. A centre off the tick grid or outside the window would leave the search without
    // an end.
    return FirstIterationWhere(kSeed, [&](MutationEngine& engine) {
        return DrawInRange(engine, settings.window.minimumTimeMs / 10, settings.window.maximumTimeMs / 10) * 10 ==
               centreMs;
    });
}

TEST(SmoothSteeringMutator, SettingsAreCheckedInOrder)
{
    const char* id = "smooth-steering";
    EXPECT_EQ(MutatorSettingsError(id, {{"amplitudeMax", "2"}}), "smooth steering settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"radiusMs", "-10"}}), "smooth steering settings are invalid");
    // A typed 6000 becomes 6010, which lies past the default end.
    EXPECT_EQ(MutatorSettingsError(id, {{"minTimeMs", "6000"}}), "mutation maximum must not precede minimum");
    EXPECT_EQ(MutatorSettingsError(id, {{"deformationCount", "0"}}),
              "smooth steering deformation count must be greater than zero");
    // Unlike the -10 above, 25 gets through the first check and fails at the later one for whole
    // ticks.
    EXPECT_EQ(MutatorSettingsError(id, {{"radiusMs", "25"}}),
              "smooth steering radius must be a non-negative whole-tick value");
    EXPECT_EQ(MutatorSettingsError(id, {{"amplitudeMin", "0.3"}}),
              "smooth steering amplitude minimum must not exceed maximum");
}

TEST(SmoothSteeringMutator, ADeformationRaisesTheSteeringAlongARaisedCosine)
{
    const SmoothSteeringSettings settings = FixedAmplitude(1000, 20);
    const InputEventList base{Press(InputAction::Accelerate, 0), Steer(4000, -500)};
    SmoothSteeringMutator mutator(settings);
    // With a radius of 20 the weights from 2980 to 3020 are 0, 0.5, 1, 0.5 and 0. Added to the
    // running value they give 0, 0 + 500, 500 + 1000, 1500 + 500 and 2000 + 0. Nothing is written
    // to bring the steering back, so 2000 stays in force until the base steer at 4000.
    const InputMutation mutation = mutator.Mutate(ContextFor(base, CentredAt(settings, 3000)));
    EXPECT_EQ(mutation.events,
              (InputEventList{Press(InputAction::Accelerate, 0), Steer(2980, 0), Steer(2990, 500), Steer(3000, 1500),
                              Steer(3010, 2000), Steer(3020, 2000), Steer(4000, -500)}));
    EXPECT_EQ(mutation.mutationCount, 6u);
}

TEST(SmoothSteeringMutator, AZeroRadiusWritesTheCentreAlone)
{
    const SmoothSteeringSettings settings = FixedAmplitude(-700, 0);
    const InputEventList base{Steer(100, 300)};
    SmoothSteeringMutator mutator(settings);
    // A single tick gets the full amplitude: 300 - 700 = -400.
    EXPECT_EQ(mutator.Mutate(ContextFor(base, CentredAt(settings, 2500))).events,
              (InputEventList{Steer(100, 300), Steer(2500, -400)}));
}

TEST(SmoothSteeringMutator, TheSpanStopsAtTheWindow)
{
    const SmoothSteeringSettings settings = FixedAmplitude(1000, 20);
    SmoothSteeringMutator mutator(settings);
    const InputEventList none;
    // The ticks 990 and 1000 are cut off, so the sum begins at the centre with 0 + 1000, then adds
    // 500, then 0. The weights still follow the distance from the centre and are not fitted to the
    // shorter span. With an empty base the steering reads as 0.
    EXPECT_EQ(mutator.Mutate(ContextFor(none, CentredAt(settings, 1010))).events,
              (InputEventList{Steer(1010, 1000), Steer(1020, 1500), Steer(1030, 1500)}));
    // Here the cut removes 6010 and 6020, and the curve ends at its centre with 500 + 1000.
    EXPECT_EQ(mutator.Mutate(ContextFor(none, CentredAt(settings, 6000))).events,
              (InputEventList{Steer(5980, 0), Steer(5990, 500), Steer(6000, 1500)}));
}

TEST(SmoothSteeringMutator, ABaseSteerInsideTheSpanIsReadAndThenReplaced)
{
    const SmoothSteeringSettings settings = FixedAmplitude(1000, 20);
    const InputEventList base{Steer(3000, 10000)};
    SmoothSteeringMutator mutator(settings);
    // At 3000 the base's own 10000 takes over from the running 500, giving 10000 + 1000. The next
    // ticks build on that: 11000 + 500, then 11500 + 0.
    EXPECT_EQ(
        mutator.Mutate(ContextFor(base, CentredAt(settings, 3000))).events,
        (InputEventList{Steer(2980, 0), Steer(2990, 500), Steer(3000, 11000), Steer(3010, 11500), Steer(3020, 11500)}));
}

TEST(SmoothSteeringMutator, WrittenValuesAreClamped)
{
    const SmoothSteeringSettings settings = FixedAmplitude(65536, 20);
    const InputEventList base{Steer(100, 60000)};
    SmoothSteeringMutator mutator(settings);
    const InputEventList candidate = mutator.Mutate(ContextFor(base, CentredAt(settings, 3000))).events;
    ASSERT_EQ(candidate.size(), 6u);
    // The weight at the edge of the span is 0, so this tick repeats the base value.
    EXPECT_EQ(candidate[1], Steer(2980, 60000));
    // At 2990 the sum is 60000 + 32768 = 92768, cut to 65536. The later ticks start from the
    // clamped value and remain there.
    for (std::size_t i = 2; i < candidate.size(); ++i) {
        EXPECT_EQ(candidate[i].value.analog, 65536);
    }
}

TEST(SmoothSteeringMutator, TheSecondDeformationReadsWhatTheFirstLeft)
{
    SmoothSteeringSettings twice = FixedAmplitude(1000, 0);
    twice.deformationCount = 2;
    SmoothSteeringMutator mutator(twice);
    const InputEventList none;
    for (std::uint64_t index = 0; index < 30; ++index) {
        MutationEngine engine = SeedMutationEngine(kSeed, index, 0);
        const std::int64_t first = DrawInRange(engine, 101, 600) * 10;
        // Steps over the first amplitude draw, so that the next draw is the second centre.
        DrawBetween(engine, 1000, 1000);
        const std::int64_t second = DrawInRange(engine, 101, 600) * 10;
        const InputEventList candidate = mutator.Mutate(ContextFor(none, index)).events;
        ASSERT_EQ(candidate.size(), first == second ? 1u : 2u);
        EXPECT_EQ(candidate.front().timeMs, std::min(first, second));
        // A second centre that is later reads the first's 1000 and writes 2000. An earlier one
        // reads 0 and writes 1000, and the first event keeps its 1000. On the same tick the two
        // add up to 2000 in one event.
        EXPECT_EQ(candidate.back().value.analog, first == second ? 2000 : (first < second ? 2000 : 1000));
        EXPECT_EQ(candidate.front().value.analog, first == second ? 2000 : 1000);
    }
}

// A radius of nearly the whole 64-bit range: the span is the window, and
// centre plus radius saturates instead of overflowing.
TEST(SmoothSteeringMutator, AHugeRadiusCoversTheWindow)
{
    const auto mutator = RegisteredMutator(
        "smooth-steering", {{"radiusMs", "9223372036854775800"}, {"minTimeMs", "1000"}, {"maxTimeMs", "1490"}});
    const InputEventList candidate = mutator->Mutate(ContextFor({}, 0)).events;
    // The typed times become 1010 and 1500, which makes (1500 - 1010) / 10 + 1 = 50 ticks with one
    // event each.
    ASSERT_EQ(candidate.size(), 50u);
    EXPECT_EQ(candidate.front().timeMs, 1010);
    EXPECT_EQ(candidate.back().timeMs, 1500);
}

}  // namespace smooth_steering_mutator_test
}  // namespace quenwick
