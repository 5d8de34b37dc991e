/*
 * Pins down the registries of search algorithms, input mutators and evaluation targets: their
 * entries and order, lookup by id or alias, default selections, and the way from settings to a
 * component. Validators return an empty optional on success and a message otherwise, while the
 * creating functions throw that message as std::invalid_argument. Mutator settings take one more
 * step, as their times are moved one tick later before they are checked and used. EntriesOf and
 * ExpectEntries bring the three kinds of registration to one form for comparison.
 */
#include "search/algorithms/BasicBruteForceSettings.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"

#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quenwick {
namespace registry_test {

using test::With;

// Only what the three kinds of registration have in common, so one comparison serves them. Legacy
// keys and the validating and creating parts are tested separately.
struct Entry {
    std::string id;
    std::vector<std::string> aliases;
    std::string label;
    std::string settingsPage;
    SettingsMap defaults;
};

// Works on any registration type with these field names. The strings and maps are copied, so an
// entry does not depend on the registry.
template <class Registration>
std::vector<Entry> EntriesOf(const std::vector<Registration>& registry)
{
    std::vector<Entry> entries;
    for (const Registration& r : registry) {
        entries.push_back({r.id, r.aliases, r.label, r.settingsPage, r.defaultSettings});
    }
    return entries;
}

void ExpectEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected)
{
    // The loop indexes both vectors, so unequal sizes must end the helper here. ASSERT_EQ returns
    // only from this function; the calling test goes on with its next registry.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the expected id to a failure message, which would otherwise show only two values
        // from an unnamed entry.
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].aliases, expected[i].aliases);
        EXPECT_EQ(actual[i].label, expected[i].label);
        EXPECT_EQ(actual[i].settingsPage, expected[i].settingsPage);
        EXPECT_EQ(actual[i].defaults, expected[i].defaults);
    }
}

// Order matters beyond presentation, because the first entries are also the default selections.
// Adding, moving or renaming an entry, or changing a default, has to be repeated in these tables.
TEST(Registries, ListTheComponentsInTheirOrderOfPresentation)
{
    ExpectEntries(EntriesOf(SearchAlgorithmRegistry()), {{"basic-brute-force",
                                                          {"serial-brute-force"},
                                                          "Basic bruteforce",
                                                          "BasicBruteForceSearchSettings.qml",
                                                          {{"autoPromoteBest", "false"}}}});
    // Shared by the five mutators. The times are on the race clock: with a tick of 10, 5990
    // becomes 6000 on the input timeline.
    const SettingsMap window{{"maxTimeMs", "5990"}, {"minTimeMs", "1000"}, {"seed", "1179926867"}};
    ExpectEntries(
        EntriesOf(InputMutatorRegistry()),
        {{"random-steering", {}, "Random steering", "RandomSteeringMutationSettings.qml", window},
         {"existing-event-perturbation",
          {},
          "Existing-event perturbation",
          "ExistingEventPerturbationSettings.qml",
          With(window, {{"minCount", "1"},
                        {"maxCount", "3"},
                        {"maxTimeShiftMs", "100"},
                        {"steerMode", "delta"},
                        {"steerDeltaMin", "-0.15"},
                        {"steerDeltaMax", "0.15"},
                        {"steerAbsoluteMin", "-1"},
                        {"steerAbsoluteMax", "1"},
                        {"toggleAccelerate", "true"},
                        {"toggleBrake", "true"}})},
         {"smooth-steering",
          {},
          "Smooth steering deformation",
          "SmoothSteeringSettings.qml",
          With(window,
               {{"deformationCount", "1"}, {"radiusMs", "200"}, {"amplitudeMin", "-0.2"}, {"amplitudeMax", "0.2"}})},
         {"input-insertion",
          {},
          "Input insertion",
          "InputInsertionSettings.qml",
          With(window, {{"steerEnabled", "true"},
                        {"steerMode", "offset"},
                        {"steerAbsoluteMin", "-1"},
                        {"steerAbsoluteMax", "1"},
                        {"steerOffsetMin", "-0.2"},
                        {"steerOffsetMax", "0.2"},
                        {"steerMinCount", "0"},
                        {"steerMaxCount", "2"},
                        {"steerMaxHoldMs", "200"},
                        {"accelerateEnabled", "false"},
                        {"accelerateMinCount", "0"},
                        {"accelerateMaxCount", "1"},
                        {"accelerateMaxHoldMs", "200"},
                        {"brakeEnabled", "false"},
                        {"brakeMinCount", "0"},
                        {"brakeMaxCount", "1"},
                        {"brakeMaxHoldMs", "200"}})},
         {"input-deletion",
          {},
          "Input deletion",
          "InputDeletionSettings.qml",
          With(window, {{"steerEnabled", "true"},
                        {"steerMaxCount", "2"},
                        {"accelerateEnabled", "false"},
                        {"accelerateMaxCount", "1"},
                        {"brakeEnabled", "false"},
                        {"brakeMaxCount", "1"}})}});
    // Targets end at 6000 where mutators end at 5990, because target times are used as typed and
    // get no extra tick.
    const SettingsMap timeWindow{{"maxTimeMs", "6000"}, {"minTimeMs", "1000"}};
    // The pose target builds on the point target, so a new point default shows up in both expected
    // entries.
    const SettingsMap point = With(timeWindow, {{"x", "0"}, {"y", "0"}, {"z", "0"}});
    ExpectEntries(
        EntriesOf(EvaluationTargetRegistry()),
        {{"velocity",
          {"maximum-speed"},
          "Velocity",
          "VelocityEvaluationSettings.qml",
          With(timeWindow, {{"mode", "total"},
                            {"alignmentEnabled", "false"},
                            {"directionX", "1"},
                            {"directionY", "0"},
                            {"directionZ", "0"},
                            {"minAlignmentPercent", "-100"}})},
         {"stunt-points", {}, "Stunt points", "StuntPointsEvaluationSettings.qml", {{"targetTimeMs", "6000"}}},
         {"precise-finish-time", {"finish-time"}, "Precise finish time", "PreciseFinishTimeEvaluationSettings.qml", {}},
         {"volume-entry-time",
          {},
          "Volume entry time",
          "VolumeEntryEvaluationSettings.qml",
          {{"centerX", "0"}, {"centerY", "0"}, {"centerZ", "0"}, {"sizeX", "10"}, {"sizeY", "10"}, {"sizeZ", "10"}}},
         {"custom-volume-entry-time",
          {},
          "Custom volume entry time",
          "VolumeEntryEvaluationSettings.qml",
          {{"plane", "xz"},
           {"originX", "0"},
           {"originY", "0"},
           {"originZ", "0"},
           {"depth", "5"},
           {"polygon", "-5,-5;5,-5;0,5"}}},
         {"point-target", {}, "Point target", "PointTargetEvaluationSettings.qml", point},
         {"pose-target",
          {},
          "Pose target",
          "PoseTargetEvaluationSettings.qml",
          With(point,
               {{"yawDegrees", "0"}, {"pitchDegrees", "0"}, {"rollDegrees", "0"}, {"rotationWeightPercent", "50"}})}});
}

TEST(Registries, OnlyRandomSteeringHasLegacyKeys)
{
    // The whole map is compared, so an extra legacy key fails as well as a missing or renamed one.
    EXPECT_EQ(FindInputMutator("random-steering")->legacySettingKeys,
              (std::map<std::string, std::string>{{"minTimeMs", "search/minMutateMs"},
                                                  {"maxTimeMs", "search/maxMutateMs"},
                                                  {"seed", "search/mutationSeed"}}));
    for (const auto& registration : InputMutatorRegistry()) {
        // The first operand exempts random-steering, already checked above; any other mutator must
        // have an empty map.
        EXPECT_TRUE(registration.id == "random-steering" || registration.legacySettingKeys.empty()) << registration.id;
    }
    for (const auto& registration : EvaluationTargetRegistry()) {
        EXPECT_TRUE(registration.legacySettingKeys.empty()) << registration.id;
    }
}

TEST(Registries, LookupMatchesIdsAndAliasesExactly)
{
    // Compares addresses: lookup returns a pointer to the registry's own entry, not to a copy.
    // Such a pointer is good only while the registry keeps its elements in place.
    EXPECT_EQ(FindSearchAlgorithm("serial-brute-force"), &SearchAlgorithmRegistry()[0]);
    EXPECT_EQ(FindEvaluationTarget("finish-time")->id, "precise-finish-time");
    EXPECT_EQ(FindEvaluationTarget("maximum-speed")->id, "velocity");
    EXPECT_EQ(FindInputMutator("input-deletion")->id, "input-deletion");
    // No match gives a null pointer, so a caller with an id from outside must test it before use.
    // Case, a trailing space and a mere prefix of an id are enough to miss.
    EXPECT_EQ(FindInputMutator("RANDOM-STEERING"), nullptr);
    EXPECT_EQ(FindInputMutator(""), nullptr);
    EXPECT_EQ(FindEvaluationTarget("velocity "), nullptr);
    EXPECT_EQ(FindSearchAlgorithm("basic"), nullptr);
}

TEST(Registries, TheFirstEntriesAreTheDefaultSelections)
{
    const SearchComponentConfiguration algorithm = DefaultSearchAlgorithmSelection();
    EXPECT_EQ(algorithm.id, "basic-brute-force");
    EXPECT_EQ(algorithm.settings, (SettingsMap{{"autoPromoteBest", "false"}}));
    const std::vector<SearchComponentConfiguration> pipeline = DefaultModifierPipeline();
    // An assertion, since the lines below read element 0, which an empty pipeline would not have.
    ASSERT_EQ(pipeline.size(), 1u);
    EXPECT_EQ(pipeline[0].id, "random-steering");
    // Written out rather than read from the registry, which shows that the selection carries the
    // times as typed, before the shift by one tick.
    EXPECT_EQ(pipeline[0].settings,
              (SettingsMap{{"maxTimeMs", "5990"}, {"minTimeMs", "1000"}, {"seed", "1179926867"}}));
    EXPECT_EQ(DefaultEvaluationTargetSelection().id, "velocity");
    EXPECT_EQ(DefaultEvaluationTargetSelection().settings, FindEvaluationTarget("velocity")->defaultSettings);
}

// A default that its own validator refuses would make the plain selection unusable, so new
// mutators and targets are covered here by the loops without being named.
TEST(Registries, EveryDefaultIsValidAndBuildsItsComponent)
{
    for (const auto& registration : InputMutatorRegistry()) {
        EXPECT_EQ(ValidateMutatorSettings(registration, registration.defaultSettings, 10), std::nullopt)
            << registration.id;
        // Creation gets the same settings and tick as the validation above, so a failure here
        // means the two disagree or the factory returned nothing.
        EXPECT_NE(CreateMutatorFromRegistration(registration, registration.defaultSettings, 10), nullptr);
    }
    for (const auto& registration : EvaluationTargetRegistry()) {
        EXPECT_EQ(ValidateEvaluatorSettings(registration, registration.defaultSettings, 10), std::nullopt)
            << registration.id;
        EXPECT_NE(CreateFromRegistration(registration, registration.defaultSettings, 10), nullptr);
    }
    const auto& algorithm = SearchAlgorithmRegistry()[0];
    // The algorithm is only validated; unlike mutators and targets, none is created in this test.
    EXPECT_EQ(ValidateAlgorithmSettings(algorithm, algorithm.defaultSettings, 10), std::nullopt);
}

TEST(Registries, AZeroTickIsRefusedBeforeTheSettingsAreRead)
{
    // These settings are wrong in themselves, with an unknown key. Getting the message about the
    // tick shows that the tick is checked first.
    const SettingsMap wrong{{"nonsense", "x"}};
    const std::string zeroTick = "tick duration must be greater than zero";
    EXPECT_EQ(ValidateAlgorithmSettings(SearchAlgorithmRegistry()[0], wrong, 0), zeroTick);
    EXPECT_EQ(ValidateMutatorSettings(InputMutatorRegistry()[0], wrong, 0), zeroTick);
    EXPECT_EQ(ValidateEvaluatorSettings(EvaluationTargetRegistry()[0], wrong, 0), zeroTick);
    EXPECT_THROW(CreateMutatorFromRegistration(InputMutatorRegistry()[0], wrong, 0), std::invalid_argument);
    try {
        // Entry 2 is precise-finish-time, which has an empty settings map. Even a target without
        // times refuses a zero tick.
        CreateFromRegistration(EvaluationTargetRegistry()[2], wrong, 0);
        FAIL() << "created with a zero tick";
    } catch (const std::invalid_argument& error) {
        // One side is a std::string, so this compares the text and not two pointers.
        EXPECT_EQ(error.what(), zeroTick);
    }
}

TEST(Registries, CreationThrowsTheValidatorsText)
{
    try {
        // Starting from complete defaults gets past the check for missing and unknown keys, so the
        // one bad value is what is refused.
        CreateFromRegistration(*FindEvaluationTarget("velocity"),
                               With(FindEvaluationTarget("velocity")->defaultSettings, {{"mode", "Projected"}}), 10);
        FAIL() << "created with invalid settings";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "velocity settings contain invalid values");
    }
    try {
        // Both times are missing, and the message names only the first in key order: maxTimeMs
        // sorts before minTimeMs.
        CreateMutatorFromRegistration(*FindInputMutator("random-steering"), {{"seed", "1"}}, 10);
        FAIL() << "created with invalid settings";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "missing setting: maxTimeMs");
    }
}

TEST(BasicBruteForceSettings, AutoPromoteIsASwitch)
{
    // The digits 1 and 0 also count as a switch, but the words must be in lower case.
    EXPECT_EQ(ValidateBasicBruteForceSettings({{"autoPromoteBest", "1"}}, 10), std::nullopt);
    EXPECT_EQ(ValidateBasicBruteForceSettings({{"autoPromoteBest", "TRUE"}}, 10),
              "auto-promote best must be true or false");
    EXPECT_EQ(ValidateBasicBruteForceSettings({}, 10), "missing setting: autoPromoteBest");
    EXPECT_EQ(ValidateBasicBruteForceSettings({{"autoPromoteBest", "true"}, {"extra", "1"}}, 10),
              "unknown setting: extra");
    // Check returns the parsed settings along with the verdict, so a caller need not parse the
    // text again after validating it.
    EXPECT_EQ(BasicBruteForceSettings::Check({{"autoPromoteBest", "true"}}, 10).settings->autoPromoteBest, true);
}

// Mutator times are typed on the race clock; the input timeline is one tick later.
TEST(TimelineTimeSettings, DigitTimesGainOneTick)
{
    // With a tick of 10, 5990 becomes 6000 and 1000 becomes 1010. The seed is made of digits too,
    // but its key does not end in TimeMs.
    EXPECT_EQ(ConvertTimelineTimeSettings({{"maxTimeMs", "5990"}, {"minTimeMs", "1000"}, {"seed", "1179926867"}}, 10),
              (SettingsMap{{"maxTimeMs", "6000"}, {"minTimeMs", "1010"}, {"seed", "1179926867"}}));
    // Two rules keep these as they are. The first five have the right key ending but no plain
    // digit value that fits 64 bits; the other four have digits, but their keys do not end in
    // exactly TimeMs, upper and lower case included.
    const SettingsMap kept{{"aTimeMs", "-10"},
                           {"bTimeMs", " 10"},
                           {"cTimeMs", "1.5"},
                           {"dTimeMs", ""},
                           {"eTimeMs", "99999999999999999999"},
                           {"maxTimeShiftMs", "100"},
                           {"radiusMs", "200"},
                           {"holdtimems", "10"},
                           {"xTIMEMS", "10"}};
    EXPECT_EQ(ConvertTimelineTimeSettings(kept, 10), kept);
    // The number is written anew, so leading zeros go: 0010 plus 10 is 20. TimeMs alone counts as
    // a key, and 5 becomes 15 with no rounding to whole ticks.
    EXPECT_EQ(ConvertTimelineTimeSettings({{"minTimeMs", "0010"}, {"TimeMs", "5"}}, 10),
              (SettingsMap{{"TimeMs", "15"}, {"minTimeMs", "20"}}));
    // The largest time that still fits: adding 10 gives exactly INT64_MAX. One more, in the next
    // check, would overflow.
    EXPECT_EQ(ConvertTimelineTimeSettings({{"minTimeMs", "9223372036854775797"}}, 10),
              (SettingsMap{{"minTimeMs", "9223372036854775807"}}));
    // An overflow refuses the whole map, whereas a value that was too long to read in the first
    // place is kept for the mutator's own check.
    EXPECT_EQ(ConvertTimelineTimeSettings({{"minTimeMs", "9223372036854775798"}}, 10), std::nullopt);
    // A zero tick gives no map at all rather than an unchanged one.
    EXPECT_EQ(ConvertTimelineTimeSettings({{"minTimeMs", "10"}}, 0), std::nullopt);
}

TEST(TimelineTimeSettings, MutatorValidationSeesTheConvertedTimes)
{
    const InputMutatorRegistration& steering = *FindInputMutator("random-steering");
    const SettingsMap defaults = steering.defaultSettings;
    // 0 becomes one tick, the least a mutator accepts.
    EXPECT_EQ(ValidateMutatorSettings(steering, With(defaults, {{"minTimeMs", "0"}}), 10), std::nullopt);
    // This value fits 64 bits but not after 10 is added, so the conversion fails and the mutator's
    // validator has nothing to check.
    EXPECT_EQ(ValidateMutatorSettings(steering, With(defaults, {{"minTimeMs", "9223372036854775800"}}), 10),
              "timeline time is too large");
    // Twenty digits do not fit 64 bits, so the conversion leaves the text alone and the refusal
    // comes from random steering instead.
    EXPECT_EQ(ValidateMutatorSettings(steering, With(defaults, {{"minTimeMs", "99999999999999999999"}}), 10),
              "random steering window or seed is invalid");
    // The created mutator must hold the shifted window, 1000 + 10 and 5990 + 10. If creation
    // skipped the conversion, validation and the run would work with different times.
    EXPECT_EQ(CreateMutatorFromRegistration(steering, defaults, 10)->MutationWindow().minimumTimeMs, 1010);
    EXPECT_EQ(CreateMutatorFromRegistration(steering, defaults, 10)->MutationWindow().maximumTimeMs, 6000);
    // Target times stay as typed.
    const EvaluationTargetRegistration& velocity = *FindEvaluationTarget("velocity");
    EXPECT_EQ(CreateFromRegistration(velocity, velocity.defaultSettings, 10)->Plan(6000, 10, 10).endMs, 6000);
}

}  // namespace registry_test
}  // namespace quenwick
