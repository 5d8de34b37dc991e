/*
 * Checks what the insertion mutator writes into an event list: a steering value or switch state at
 * a drawn time, held for a drawn span, then the state of the base again. The tests of exact output
 * fix counts and steering values through equal minimum and maximum, which leaves start and hold as
 * the open choices. They search for an iteration whose draws give the wanted start and hold, then
 * compare the whole candidate. The search repeats the mutator's order of draws, so a change to
 * that order or to a range must be made in both places.
 */
#include "search/mutators/InputInsertionMutator.h"

#include "search/mutators/MutatorTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace input_insertion_mutator_test {

using namespace quenwick::test;

// Shared by the window in ShortWindow and the searches below; an index found with one seed says
// nothing about another.
constexpr std::uint32_t kSeed = 1179926867;

// Five insertion times, 2010 to 2050, and holds of up to two ticks.
InputInsertionSettings ShortWindow()
{
    // The channels start disabled, and a test turns on the one it needs. Equal minimum and maximum
    // counts of 1 leave the count draw a range of zero.
    InputInsertionSettings settings;
    settings.window = {2010, 2050, kSeed};
    settings.steering = {false, 1, 1, 20};
    settings.accelerate = {false, 1, 1, 20};
    settings.brake = {false, 1, 1, 20};
    return settings;
}

// Both fields must be whole ticks that ShortWindow can draw, 2010 to 2050 for the start and 0, 10
// or 20 for the hold; with other values the search would never end.
struct Hold {
    std::int64_t startMs;
    std::int64_t holdMs;
};

// An iteration whose insertions start and hold as given; `valueDraws` tells
// whether each insertion draws a steering value after its hold.
std::uint64_t IterationWith(std::vector<Hold> holds, bool valueDraws)
{
    return FirstIterationWhere(kSeed, [&](MutationEngine& engine) {
        // The count draw comes first; its range is zero because the minimum and maximum counts are
        // equal.
        DrawUniformUpTo(engine, 0);
        for (const Hold& hold : holds) {
            // Times are drawn in ticks: a start of 203 is 2030 ms and a hold of 2 is 20 ms. A
            // start that differs skips the hold draw, which does no harm because this engine is
            // then given up.
            if (DrawInRange(engine, 201, 205) * 10 != hold.startMs ||
                static_cast<std::int64_t>(DrawUniformBelow(engine, 3)) * 10 != hold.holdMs) {
                return false;
            }
            // The steering tests set equal limits, so the value draw has a range of zero, but it
            // still has its place before the next insertion's start.
            if (valueDraws) {
                DrawUniformUpTo(engine, 0);
            }
        }
        return true;
    });
}

TEST(InputInsertionMutator, SettingsAreCheckedInOrder)
{
    const char* id = "input-insertion";
    EXPECT_EQ(MutatorSettingsError(id, {{"steerMode", "Offset"}}), "input insertion settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"brakeEnabled", "on"}}), "input insertion settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"steerOffsetMax", "-1.5"}}), "input insertion settings are invalid");
    // A typed 9000 becomes 9010, past the default end of the window.
    EXPECT_EQ(MutatorSettingsError(id, {{"minTimeMs", "9000"}}), "mutation maximum must not precede minimum");
    EXPECT_EQ(MutatorSettingsError(id, {{"brakeMaxHoldMs", "15"}}),
              "brake maximum hold time must be a non-negative whole-tick value");
    EXPECT_EQ(MutatorSettingsError(id, {{"accelerateMinCount", "2"}}),
              "accelerate minimum count must not exceed maximum count");
    // Two settings are wrong here; the steering message shows that steering is checked before
    // brake.
    EXPECT_EQ(MutatorSettingsError(id, {{"steerMinCount", "3"}, {"brakeMaxHoldMs", "5"}}),
              "steering minimum count must not exceed maximum count");
    EXPECT_EQ(MutatorSettingsError(id, {{"steerOffsetMin", "0.3"}}), "input insertion steering ranges are invalid");
    // Unlike deletion, insertion accepts its default settings with steering switched off.
    EXPECT_EQ(MutatorSettingsError(id, {{"steerEnabled", "false"}}), std::nullopt);
}

TEST(InputInsertionMutator, WithEveryChannelOffTheBaseComesBack)
{
    const InputEventList base = RichDrive();
    InputInsertionMutator mutator(ShortWindow());
    const InputMutation mutation = mutator.Mutate(ContextFor(base, 3));
    EXPECT_EQ(mutation.events, base);
    EXPECT_EQ(mutation.mutationCount, 0u);
}

TEST(InputInsertionMutator, AZeroHoldLastsUntilTheNextEvent)
{
    InputInsertionSettings settings = ShortWindow();
    settings.steering = {true, 1, 1, 0};
    settings.offsetSteering = false;
    settings.steerAbsoluteMinimum = settings.steerAbsoluteMaximum = 5000;
    // Tick 203 puts the insertion at 2030. The hold needs no check, as its maximum is zero.
    const std::uint64_t index = FirstIterationWhere(kSeed, [](MutationEngine& engine) {
        DrawUniformUpTo(engine, 0);
        return DrawInRange(engine, 201, 205) == 203;
    });
    const InputEventList base{Steer(2000, 1), Steer(2100, 2)};
    InputInsertionMutator mutator(settings);
    const InputMutation mutation = mutator.Mutate(ContextFor(base, index));
    EXPECT_EQ(mutation.events, (InputEventList{Steer(2000, 1), Steer(2030, 5000), Steer(2100, 2)}));
    // The count is 2 although the list gains one event, so it is not the difference in length.
    EXPECT_EQ(mutation.mutationCount, 2u);
}

TEST(InputInsertionMutator, ASteeringHoldReplacesTheAnalogSteeringOfItsSpan)
{
    InputInsertionSettings settings = ShortWindow();
    settings.steering.enabled = true;
    settings.offsetSteering = false;
    settings.steerAbsoluteMinimum = settings.steerAbsoluteMaximum = 9000;
    const InputEventList base{Steer(2000, 1), Steer(2010, 2), Press(InputAction::SteerLeft, 2020),
                              Steer(2020, 3), Steer(2030, 4), Steer(2040, 5)};
    InputInsertionMutator mutator(settings);
    // The hold covers 2010 up to but not including 2030. The analog steers at 2010 and 2020 give
    // way to the inserted value, the left switch at 2020 stays, and the steer at 2030 ends the
    // hold with the base's value of 4.
    const InputMutation mutation = mutator.Mutate(ContextFor(base, IterationWith({{2010, 20}}, true)));
    EXPECT_EQ(mutation.events, (InputEventList{Steer(2000, 1), Steer(2010, 9000), Press(InputAction::SteerLeft, 2020),
                                               Steer(2030, 4), Steer(2040, 5)}));
    EXPECT_EQ(mutation.mutationCount, 4u);
}

TEST(InputInsertionMutator, OffsetsBuildOnEarlierInsertionsWhileTheEndRestoresTheBase)
{
    InputInsertionSettings settings = ShortWindow();
    settings.steering = {true, 2, 2, 20};
    settings.steerOffsetMinimum = settings.steerOffsetMaximum = 1000;
    const InputEventList base{Steer(2000, 500)};
    InputInsertionMutator mutator(settings);
    // The first insertion raises 500 to 1500 and ends at 2030. The second reads that 1500 at 2020
    // and writes 2500, with no end of its own because its hold is zero. The end at 2030 still
    // writes the base's 500, not a value taken from the insertions.
    const InputMutation mutation = mutator.Mutate(ContextFor(base, IterationWith({{2010, 20}, {2020, 0}}, true)));
    EXPECT_EQ(mutation.events,
              (InputEventList{Steer(2000, 500), Steer(2010, 1500), Steer(2020, 2500), Steer(2030, 500)}));
}

TEST(InputInsertionMutator, ASwitchHoldFlipsTheStateThenRestoresTheBase)
{
    InputInsertionSettings settings = ShortWindow();
    settings.accelerate.enabled = true;
    const InputEventList base{Press(InputAction::Accelerate, 0)};
    InputInsertionMutator mutator(settings);
    // Accelerate is already pressed from time 0, so the insertion at 2010 is a release, and the
    // hold of 20 ms brings the press back at 2030. A switch has no value to draw, hence the false.
    const InputMutation mutation = mutator.Mutate(ContextFor(base, IterationWith({{2010, 20}}, false)));
    EXPECT_EQ(mutation.events,
              (InputEventList{Press(InputAction::Accelerate, 0), Release(InputAction::Accelerate, 2010),
                              Press(InputAction::Accelerate, 2030)}));
    EXPECT_EQ(mutation.mutationCount, 2u);
}

// A hold of nearly the whole 64-bit range ends at the window's end instead
// of overflowing.
TEST(InputInsertionMutator, AHugeHoldEndsAtTheWindow)
{
    // The hold is a multiple of 10, so it passes the whole-tick check, yet it is just 7 below the
    // largest signed 64-bit value; adding a start time inside the window would exceed the range.
    const auto mutator = RegisteredMutator(
        "input-insertion", {{"steerMinCount", "1"}, {"steerMaxCount", "1"}, {"steerMaxHoldMs", "9223372036854775800"}});
    const InputEventList base{Steer(100, 7)};
    for (std::uint64_t index = 0; index < 10; ++index) {
        const InputEventList candidate = mutator->Mutate(ContextFor(base, index)).events;
        // The base has one event, at 100; a minimum count of 1 must add at least one more.
        ASSERT_GE(candidate.size(), 2u);
        EXPECT_LE(candidate.back().timeMs, 6000);
        EXPECT_TRUE(IsNormalizedInputEventList(candidate, 10));
    }
}

}  // namespace input_insertion_mutator_test
}  // namespace quenwick
