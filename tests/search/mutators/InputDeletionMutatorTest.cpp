/*
 * Checks how the deletion mutator picks and removes events, by replaying its random draws on a
 * second engine with the same seed and iteration index. A test of the output first searches for an
 * index whose draws show the wanted rule, then runs the mutator at that index and compares the
 * surviving events. Enabled channels take their turn on one shared stream of draws: a count, then
 * one position per deletion. The searches therefore have to make their draws in the mutator's own
 * order and with the same ranges.
 */
#include "search/mutators/InputDeletionMutator.h"

#include "search/mutators/MutatorTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace input_deletion_mutator_test {

using namespace quenwick::test;

// The mutator's window and the replay engines must share this seed, or the indexes found by a
// search would no longer produce the expected draws.
constexpr std::uint32_t kSeed = 1179926867;

InputDeletionSettings Channels(bool steering, bool accelerate, bool brake, std::uint32_t maximumCount = 9)
{
    InputDeletionSettings settings;
    settings.window = {1010, 6000, kSeed};
    settings.steering = {steering, maximumCount};
    settings.accelerate = {accelerate, maximumCount};
    settings.brake = {brake, maximumCount};
    return settings;
}

// An iteration whose first count draw is at least `count`.
std::uint64_t CountAtLeast(std::uint32_t count, std::uint32_t maximumCount = 9)
{
    // Looks at the first draw alone, which is the count of the first enabled channel. The search
    // has no upper limit, so count must not exceed maximumCount.
    return FirstIterationWhere(kSeed,
                               [&](MutationEngine& engine) { return DrawUniformUpTo(engine, maximumCount) >= count; });
}

TEST(InputDeletionMutator, SettingsAreCheckedInOrder)
{
    const char* id = "input-deletion";
    EXPECT_EQ(MutatorSettingsError(id, {{"steerMaxCount", "-1"}}), "input deletion settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"accelerateEnabled", ""}}), "input deletion settings are invalid");
    // A typed 5995 moves one tick later to 6005, which is still not a multiple of 10.
    EXPECT_EQ(MutatorSettingsError(id, {{"maxTimeMs", "5995"}}), "mutation times must align to whole ticks");
    // Steering is the one channel the defaults enable, so switching it off leaves none.
    EXPECT_EQ(MutatorSettingsError(id, {{"steerEnabled", "false"}}), "input deletion must enable at least one channel");
}

TEST(InputDeletionMutator, ADrawnCountPastTheEventsDeletesThemAllAndStops)
{
    const InputEventList base{Steer(1500, 1), Steer(2500, 2), Press(InputAction::Brake, 3000),
                              Release(InputAction::Brake, 3500)};
    // Steering has two events, so a count of 3 or more runs out of them.
    const std::uint64_t index = CountAtLeast(3);
    const InputEventList candidate =
        InputDeletionMutator(Channels(true, false, true)).Mutate(ContextFor(base, index)).events;

    // The steering channel draws its count and two positions, the second from
    // a range of one; the brake channel goes on from there.
    MutationEngine engine = SeedMutationEngine(kSeed, index, 0);
    DrawUniformUpTo(engine, 9);
    DrawUniformBelow(engine, 2);
    DrawUniformBelow(engine, 1);
    InputEventList brakes{base[2], base[3]};
    // The accelerate channel is disabled and makes no draw, so the brake count comes next.
    const std::uint32_t brakeCount = DrawUniformUpTo(engine, 9);
    for (std::uint32_t i = 0; i < brakeCount && !brakes.empty(); ++i) {
        // The position is drawn among the brake events still left, so the range shrinks with each
        // deletion. Press and release go separately: one may survive without the other.
        brakes.erase(brakes.begin() + static_cast<std::ptrdiff_t>(DrawUniformBelow(engine, brakes.size())));
    }
    EXPECT_EQ(candidate, brakes);
}

TEST(InputDeletionMutator, TheAccelerateChannelTakesGasButSteeringSwitchesStay)
{
    const InputEventList base{Press(InputAction::Accelerate, 2000), Gas(2100, 7), Press(InputAction::SteerLeft, 2200),
                              Release(InputAction::SteerRight, 2300)};
    // Gas and the accelerate switch belong to one channel, so a count of 2 or more empties it.
    const InputEventList candidate =
        InputDeletionMutator(Channels(false, true, false)).Mutate(ContextFor(base, CountAtLeast(2))).events;
    EXPECT_EQ(candidate, (InputEventList{base[2], base[3]}));
}

TEST(InputDeletionMutator, TheWindowBoundsAreDeletableAndTheTicksOutsideAreNot)
{
    const InputEventList base{Steer(1000, 1), Steer(1010, 2), Steer(6000, 3), Steer(6010, 4)};
    const InputEventList candidate =
        InputDeletionMutator(Channels(true, false, false)).Mutate(ContextFor(base, CountAtLeast(2))).events;
    EXPECT_EQ(candidate, (InputEventList{Steer(1000, 1), Steer(6010, 4)}));
}

TEST(InputDeletionMutator, DeletionsBeforeTheBoundaryAreUndone)
{
    const InputEventList base{Steer(1010, 1), Steer(1020, 2)};
    // Both steers are deleted at first, but the one at 1010 lies before the boundary of 1020 and
    // returns. It is not counted either, hence a mutation count of 1.
    const InputMutation mutation =
        InputDeletionMutator(Channels(true, false, false)).Mutate(ContextFor(base, CountAtLeast(2), 1020));
    EXPECT_EQ(mutation.events, (InputEventList{Steer(1010, 1)}));
    EXPECT_EQ(mutation.mutationCount, 1u);
}

TEST(InputDeletionMutator, AMaximumOfZeroStillDrawsTheCount)
{
    const InputEventList base{Steer(1500, 1), Press(InputAction::Brake, 3000), Press(InputAction::Brake, 3500)};
    InputDeletionSettings settings = Channels(true, false, true, 1);
    settings.steering.maximumCount = 0;
    // Replays the steering count with its range of zero, then asks for a brake count of 1 and
    // position 1, which is the press at 3500. The disabled accelerate channel has no draw here,
    // unlike an enabled channel with a maximum of zero.
    const std::uint64_t index = FirstIterationWhere(kSeed, [](MutationEngine& engine) {
        DrawUniformUpTo(engine, 0);
        return DrawUniformUpTo(engine, 1) == 1 && DrawUniformBelow(engine, 2) == 1;
    });
    EXPECT_EQ(InputDeletionMutator(settings).Mutate(ContextFor(base, index)).events,
              (InputEventList{base[0], base[1]}));
}

}  // namespace input_deletion_mutator_test
}  // namespace quenwick
