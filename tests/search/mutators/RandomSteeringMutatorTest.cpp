/*
 * Checks that the mutator redraws the analog steering values inside a time window and leaves
 * switches and gas as they were. Expected values come from a second engine with the same seed,
 * iteration index and stream, which makes one draw per eligible steering event in list order.
 * Since that order fixes which draw belongs to which event, an event before the boundary must use
 * up its draw too. Further tests cover the settings, the replacement for a draw equal to the old
 * value, and the dependence on index, stream and seed.
 */
#include "search/mutators/RandomSteeringMutator.h"

#include "search/mutation/MutationRandom.h"
#include "search/mutators/MutatorTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace random_steering_mutator_test {

using namespace quenwick::test;

constexpr std::uint32_t kSeed = 1179926867;

// The default seed matches the engines that the tests seed themselves; a test that searches with
// another seed must pass that one here as well.
RandomSteeringMutator SteeringBetween(std::int64_t minimumTimeMs, std::int64_t maximumTimeMs,
                                      std::uint32_t seed = kSeed)
{
    return RandomSteeringMutator({minimumTimeMs, maximumTimeMs, seed});
}

TEST(RandomSteeringMutator, SettingsAreCheckedInOrder)
{
    // 4294967296 is one more than an unsigned 32-bit seed can hold.
    EXPECT_EQ(MutatorSettingsError("random-steering", {{"seed", "4294967296"}}),
              "random steering window or seed is invalid");
    EXPECT_EQ(MutatorSettingsError("random-steering", {{"minTimeMs", "-5"}}),
              "random steering window or seed is invalid");
    // Typed times move one tick later, so 990 becomes 1000 and still precedes the default start.
    EXPECT_EQ(MutatorSettingsError("random-steering", {{"maxTimeMs", "990"}}),
              "mutation maximum must not precede minimum");
    EXPECT_EQ(MutatorSettingsError("random-steering", {{"minTimeMs", "1005"}}),
              "mutation times must align to whole ticks");
    EXPECT_EQ(MutatorSettingsError("random-steering", {{"extra", "1"}}), "unknown setting: extra");
    // Without the conversion the window would start at 0.
    EXPECT_EQ(RandomSteeringMutator::ValidateSettings({{"maxTimeMs", "10"}, {"minTimeMs", "0"}, {"seed", "1"}}, 10),
              "mutation minimum must be at least one tick");
}

TEST(RandomSteeringMutator, EveryAnalogSteerInTheWindowChangesAndNothingElse)
{
    const InputEventList base{Press(InputAction::Accelerate, 0),
                              Steer(1000, 5),
                              Steer(1010, 5),
                              Press(InputAction::SteerLeft, 1500),
                              Switch(InputAction::Steer, 1600, SwitchState::Pressed),
                              Gas(1700, 300),
                              Steer(2000, 5),
                              Steer(2010, 5)};
    RandomSteeringMutator mutator = SteeringBetween(1010, 2000);
    const InputMutation mutation = mutator.Mutate(ContextFor(base, 0));
    ASSERT_EQ(mutation.events.size(), base.size());
    // No window is reported, so the events are the complete list and its indexes line up with the
    // base.
    EXPECT_FALSE(mutation.window);
    EXPECT_EQ(mutation.mutationCount, 2u);
    for (std::size_t i = 0; i < base.size(); ++i) {
        // The steers at 1010 and 2000 lie exactly on the bounds, so both bounds are included.
        // Index 4 is a steer event with a switch value and index 5 is gas; neither is redrawn.
        const bool redrawn = i == 2 || i == 6;
        EXPECT_EQ(mutation.events[i] == base[i], !redrawn) << i;
    }
    // The draws in list order.
    MutationEngine engine = SeedMutationEngine(kSeed, 0, 0);
    // A draw from 0 to 131072, less 65536, covers -65536 to 65536. These two checks must stay in
    // this order, as the engine advances with them.
    EXPECT_EQ(mutation.events[2].value.analog, static_cast<std::int32_t>(DrawUniformUpTo(engine, 131072)) - 65536);
    EXPECT_EQ(mutation.events[6].value.analog, static_cast<std::int32_t>(DrawUniformUpTo(engine, 131072)) - 65536);
}

TEST(RandomSteeringMutator, NothingToRedrawLeavesTheBase)
{
    // The steering event inside the window is a switch, which this mutator does not redraw.
    const InputEventList base{Press(InputAction::Accelerate, 0), Press(InputAction::SteerRight, 1500)};
    RandomSteeringMutator mutator = SteeringBetween(1010, 6000);
    const InputMutation mutation = mutator.Mutate(ContextFor(base, 9));
    EXPECT_EQ(mutation.events, base);
    EXPECT_EQ(mutation.mutationCount, 0u);
}

TEST(RandomSteeringMutator, AnEventBeforeTheBoundaryTakesADrawThatIsDiscarded)
{
    const InputEventList base{Steer(1010, 0), Steer(1020, 0)};
    RandomSteeringMutator mutator = SteeringBetween(1010, 6000);
    const InputMutation open = mutator.Mutate(ContextFor(base, 4, 10));
    // Both steers lie in the window, but with a boundary of 1020 the first keeps its base value.
    // The second gets the same value in both runs because the draw for the first is made and then
    // dropped.
    const InputMutation bounded = mutator.Mutate(ContextFor(base, 4, 1020));
    EXPECT_EQ(bounded.events[0], base[0]);
    EXPECT_EQ(bounded.events[1], open.events[1]);
    EXPECT_EQ(bounded.mutationCount, 1u);
}

TEST(RandomSteeringMutator, AnEqualDrawStillChangesTheValue)
{
    // The first draw of iteration 0 is 92593, that is 27057.
    const InputEventList base{Steer(2000, 27057)};
    // Writing 92593 - 65536 = 27057 would leave the event as it was, so the mutator writes 65536
    // instead.
    EXPECT_EQ(SteeringBetween(1010, 6000).Mutate(ContextFor(base, 0)).events[0].value.analog, 65536);

    // An iteration whose first draw is full right, over a full-right base.
    const std::uint64_t fullRight =
        FirstIterationWhere(7, [](MutationEngine& engine) { return DrawUniformUpTo(engine, 131072) == 131072; });
    // Over a base of 65536 that replacement would change nothing either, so the value goes to the
    // opposite end, -65536. The search and the mutator both have to use seed 7.
    const InputEventList right{Steer(2000, 65536)};
    EXPECT_EQ(SteeringBetween(1010, 6000, 7).Mutate(ContextFor(right, fullRight)).events[0].value.analog, -65536);
}

TEST(RandomSteeringMutator, TheSameWordsGiveTheSameCandidate)
{
    const InputEventList base = RichDrive();
    RandomSteeringMutator mutator = SteeringBetween(1010, 6000);
    const InputEventList first = mutator.Mutate(ContextFor(base, 0)).events;
    EXPECT_EQ(mutator.Mutate(ContextFor(base, 0)).events, first);
    EXPECT_NE(mutator.Mutate(ContextFor(base, 1)).events, first);
    // Changes the stream alone and keeps seed, index and base, so a different candidate can be put
    // down to the stream.
    InputMutationContext otherStream = ContextFor(base, 0);
    otherStream.stream = 1;
    EXPECT_NE(mutator.Mutate(otherStream).events, first);
    EXPECT_NE(SteeringBetween(1010, 6000, kSeed + 1).Mutate(ContextFor(base, 0)).events, first);
}

}  // namespace random_steering_mutator_test
}  // namespace quenwick
