/*
 * Tests the mutator that picks existing events in a window and changes them by shifting their
 * time, altering a steering value or flipping a switch. Most tests narrow the settings until a
 * single outcome is possible, by equal minimum and maximum or a shift of 0, and then compare whole
 * lists. The others check properties over several iterations, replay the draws by hand, or reuse
 * one mutator on a changed base.
 */
#include "search/mutators/ExistingEventPerturbationMutator.h"

#include "search/mutators/MutatorTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace existing_event_perturbation_mutator_test {

using namespace quenwick::test;

// One chosen event per mutation unless a test says otherwise.
ExistingEventPerturbationSettings OnePerMutation()
{
    // The window includes both ends, 1010 and 3000. With a shift of 0 the events stay in place, so
    // a test sees only the change of value.
    ExistingEventPerturbationSettings settings;
    settings.window = {1010, 3000, 1179926867};
    settings.minimumCount = 1;
    settings.maximumCount = 1;
    settings.maximumTimeShiftMs = 0;
    return settings;
}

TEST(ExistingEventPerturbationMutator, SettingsAreCheckedInOrder)
{
    // Values that cannot be read are reported first, with one general message: the mode is
    // case-sensitive, 1.01 is above the full steering range, and 4294967296 is 2^32, one more than
    // a 32-bit count holds. The checks between settings follow, each with its own message.
    const char* id = "existing-event-perturbation";
    EXPECT_EQ(MutatorSettingsError(id, {{"steerMode", "Delta"}}), "existing-event perturbation settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"steerDeltaMax", "1.01"}}),
              "existing-event perturbation settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"toggleBrake", "yes"}}), "existing-event perturbation settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"minCount", "4294967296"}}),
              "existing-event perturbation settings are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"maxTimeMs", "10"}}), "mutation maximum must not precede minimum");
    EXPECT_EQ(MutatorSettingsError(id, {{"minCount", "4"}}), "minimum perturbation count must not exceed maximum");
    // Ticks are 10 ms long, so 15 ms is not a whole number of them.
    EXPECT_EQ(MutatorSettingsError(id, {{"maxTimeShiftMs", "15"}}),
              "maximum timing shift must be a non-negative whole-tick value");
    // The changed minimum is compared with the default maximum, so one setting alone can make a
    // range invalid.
    EXPECT_EQ(MutatorSettingsError(id, {{"steerDeltaMin", "0.5"}}), "steering ranges are invalid");
    EXPECT_EQ(MutatorSettingsError(id, {{"steerAbsoluteMax", "-1"}, {"steerAbsoluteMin", "1"}}),
              "steering ranges are invalid");
}

TEST(ExistingEventPerturbationMutator, WithoutCandidatesTheWindowComesBackUnchanged)
{
    // None of these can be chosen: the first event lies before the window, the steer at 3010 one
    // tick after it, and the two between them are of kinds this mutator leaves alone. Those two
    // still belong to the window and must come back in it.
    const InputEventList base{Press(InputAction::Accelerate, 0), Press(InputAction::SteerLeft, 1500),
                              Press(InputAction::Respawn, 2000), Steer(3010, 5)};
    ExistingEventPerturbationMutator mutator(OnePerMutation());
    const InputMutation windowed = mutator.Mutate(ContextFor(base, 2, 10, true));
    ASSERT_TRUE(windowed.window);
    EXPECT_EQ(windowed.mutationCount, 0u);
    EXPECT_EQ(windowed.window->minimumTimeMs, 1010);
    EXPECT_EQ(windowed.window->maximumTimeMs, 3000);
    EXPECT_EQ(windowed.window->events, (InputEventList{base[1], base[2]}));
    const InputMutation listed = mutator.Mutate(ContextFor(base, 2, 10, false));
    EXPECT_FALSE(listed.window);
    EXPECT_EQ(listed.events, base);
}

TEST(ExistingEventPerturbationMutator, DeltaSteeringIsClampedAndAbsoluteIgnoresTheOldValue)
{
    const InputEventList base{Steer(2000, 60000)};
    ExistingEventPerturbationSettings delta = OnePerMutation();
    // Equal limits fix the draw at 9830. The sum 60000 + 9830 = 69830 exceeds full steering and is
    // clamped to 65536.
    delta.steerDeltaMinimum = delta.steerDeltaMaximum = 9830;
    EXPECT_EQ(ExistingEventPerturbationMutator(delta).Mutate(ContextFor(base, 0)).events,
              (InputEventList{Steer(2000, 65536)}));

    ExistingEventPerturbationSettings absolute = OnePerMutation();
    absolute.absoluteSteering = true;
    // In absolute mode the drawn value replaces the old 60000 instead of being added to it.
    absolute.steerAbsoluteMinimum = absolute.steerAbsoluteMaximum = -32768;
    EXPECT_EQ(ExistingEventPerturbationMutator(absolute).Mutate(ContextFor(base, 0)).events,
              (InputEventList{Steer(2000, -32768)}));
}

TEST(ExistingEventPerturbationMutator, SwitchesFlipAndTogglesChooseTheCandidates)
{
    ExistingEventPerturbationSettings settings = OnePerMutation();
    settings.maximumCount = 2;
    // Two changes for two candidates, so both are chosen whatever the draws are.
    settings.minimumCount = 2;
    const InputEventList base{Release(InputAction::Accelerate, 1500), Press(InputAction::Brake, 2500)};
    EXPECT_EQ(ExistingEventPerturbationMutator(settings).Mutate(ContextFor(base, 0)).events,
              (InputEventList{Press(InputAction::Accelerate, 1500), Release(InputAction::Brake, 2500)}));

    // With both toggles off only the steer remains a candidate. The minimum count is still 2, so
    // the count has to be cut to the single candidate available.
    settings.toggleAccelerate = false;
    settings.toggleBrake = false;
    settings.absoluteSteering = true;
    settings.steerAbsoluteMinimum = settings.steerAbsoluteMaximum = 100;
    const InputEventList mixed{Release(InputAction::Accelerate, 1500), Steer(2000, 0), Press(InputAction::Brake, 2500)};
    const InputMutation steerOnly = ExistingEventPerturbationMutator(settings).Mutate(ContextFor(mixed, 0));
    EXPECT_EQ(steerOnly.mutationCount, 1u);
    EXPECT_EQ(steerOnly.events[0], mixed[0]);
    EXPECT_EQ(steerOnly.events[2], mixed[2]);
}

TEST(ExistingEventPerturbationMutator, MovesStayInsideTheWindowAndMergeAtEqualTimes)
{
    ExistingEventPerturbationSettings settings = OnePerMutation();
    // The shift may reach 100000 ms in a window 1990 ms wide, so with this seed every moved event
    // is stopped at one of the two ends.
    settings.maximumTimeShiftMs = 100000;
    settings.minimumCount = settings.maximumCount = 3;
    const InputEventList base{Steer(1500, 1000), Steer(2000, 2000), Steer(2500, 3000)};
    ExistingEventPerturbationMutator mutator(settings);
    bool merged = false;
    for (std::uint64_t index = 0; index < 20; ++index) {
        const InputEventList candidate = mutator.Mutate(ContextFor(base, index)).events;
        EXPECT_TRUE(IsNormalizedInputEventList(candidate, 10));
        for (const InputEvent& event : candidate) {
            EXPECT_TRUE(event.timeMs == 1010 || event.timeMs == 3000) << event.timeMs;
        }
        // Three steering events on two possible times must share one, and events that meet are
        // merged, which makes the candidate shorter than the base.
        merged = merged || candidate.size() < base.size();
    }
    EXPECT_TRUE(merged);
}

TEST(ExistingEventPerturbationMutator, AZeroShiftNeverMovesAnEventButStillDraws)
{
    ExistingEventPerturbationSettings still = OnePerMutation();
    still.absoluteSteering = true;
    ExistingEventPerturbationSettings moving = still;
    moving.maximumTimeShiftMs = 50;
    const InputEventList base{Steer(2000, 0)};
    const InputMutation fixed = ExistingEventPerturbationMutator(still).Mutate(ContextFor(base, 5));
    EXPECT_EQ(fixed.events[0].timeMs, 2000);
    // With one candidate: the count draw, one shift draw, then the value.
    MutationEngine engine = SeedMutationEngine(still.window.seed, 5, 0);
    // Both draws can only give 0 but still take a word from the engine. Leaving either out would
    // move the value draw to another word.
    DrawUniformUpTo(engine, 0);
    DrawUniformBelow(engine, 1);
    EXPECT_EQ(fixed.events[0].value.analog, DrawBetween(engine, -65536, 65536));
    // A shift of up to 50 ms uses as many words as a shift of 0, so the steering value is the same
    // for both settings.
    EXPECT_EQ(ExistingEventPerturbationMutator(moving).Mutate(ContextFor(base, 5)).events[0].value.analog,
              fixed.events[0].value.analog);
}

TEST(ExistingEventPerturbationMutator, ACountOfZeroPerturbsNothing)
{
    ExistingEventPerturbationSettings none = OnePerMutation();
    // Zero is a valid count and differs from having no candidates: the drive offers events to
    // choose, and none is touched.
    none.minimumCount = none.maximumCount = 0;
    const InputEventList base = RichDrive();
    EXPECT_EQ(ExistingEventPerturbationMutator(none).Mutate(ContextFor(base, 1)).mutationCount, 0u);
}

TEST(ExistingEventPerturbationMutator, TheCacheFollowsTheContentAndTheAddressOfTheBase)
{
    ExistingEventPerturbationSettings settings = OnePerMutation();
    settings.absoluteSteering = true;
    settings.steerAbsoluteMinimum = settings.steerAbsoluteMaximum = 100;
    ExistingEventPerturbationMutator mutator(settings);

    InputEventList base{Steer(2000, 0)};
    EXPECT_EQ(mutator.Mutate(ContextFor(base, 0)).events, (InputEventList{Steer(2000, 100)}));
    // Changed in place, so the address, the size and the time stay the same while the kind of
    // event differs. The mutator must notice this without being told of a new revision, or it
    // would go on steering.
    base[0] = Release(InputAction::Brake, 2000);
    EXPECT_EQ(mutator.Mutate(ContextFor(base, 0)).events, (InputEventList{Press(InputAction::Brake, 2000)}));
    // Here the list is another object, with its event at another time, and the same mutator has to
    // pick that up as well.
    const InputEventList moved{Steer(2500, 0)};
    EXPECT_EQ(mutator.Mutate(ContextFor(moved, 0)).events, (InputEventList{Steer(2500, 100)}));
}

// A shift of nearly the whole 64-bit range must neither overflow nor leave the window.
TEST(ExistingEventPerturbationMutator, HugeShiftsSaturate)
{
    // The shift is a whole number of ticks just 7 below the largest 64-bit value, so adding it to
    // almost any event time would overflow without saturation.
    const auto mutator = RegisteredMutator("existing-event-perturbation",
                                           {{"maxTimeShiftMs", "9223372036854775800"}, {"maxCount", "8"}});
    const InputEventList base = RichDrive();
    for (std::uint64_t index = 0; index < 20; ++index) {
        const InputEventList candidate = mutator->Mutate(ContextFor(base, index)).events;
        EXPECT_TRUE(IsNormalizedInputEventList(candidate, 10));
        EXPECT_EQ(candidate.back().timeMs, base.back().timeMs);
    }
}

}  // namespace existing_event_perturbation_mutator_test
}  // namespace quenwick
