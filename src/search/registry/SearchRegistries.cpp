/*
 * Ties each component's identifier to its label, settings page, defaults, validator and factory,
 * with one table per kind of component. The lookups and the default selections reach the tables
 * through the accessor functions, so whichever call comes first builds the table. Lookups hand out
 * pointers into a table, and default selections are made from its first row. A new component needs
 * a row here, and putting it first also makes it the default.
 */
#include "search/registry/SearchRegistries.h"

#include "search/algorithms/BasicBruteForceSearch.h"
#include "search/mutators/ExistingEventPerturbationMutator.h"
#include "search/mutators/InputDeletionMutator.h"
#include "search/mutators/InputInsertionMutator.h"
#include "search/mutators/RandomSteeringMutator.h"
#include "search/mutators/SmoothSteeringMutator.h"
#include "search/targets/CustomVolumeEntryTarget.h"
#include "search/targets/PointTarget.h"
#include "search/targets/PoseTarget.h"
#include "search/targets/PreciseFinishTimeTarget.h"
#include "search/targets/StuntPointsTarget.h"
#include "search/targets/VelocityTarget.h"
#include "search/targets/VolumeEntryTarget.h"

#include <algorithm>

namespace quenwick {

namespace search_registries_detail {

// Goes row by row and tests a row's id and aliases together before moving on. An alias in an
// earlier row would therefore hide an equal id in a later one, so identifiers should be unique
// across ids and aliases of a table.
template <class Registration>
const Registration* Find(const std::vector<Registration>& registry, std::string_view id)
{
    const auto found = std::find_if(registry.begin(), registry.end(), [&](const Registration& registration) {
        return registration.id == id ||
               std::find(registration.aliases.begin(), registration.aliases.end(), id) != registration.aliases.end();
    });
    // The pointer stays valid because the tables are constant and do not grow after they are
    // built.
    return found == registry.end() ? nullptr : &*found;
}

// The registry must not be empty, since front() on an empty vector is undefined. The selection
// carries the row's id, not one of its aliases.
template <class Registration>
SearchComponentConfiguration FirstEntrySelection(const std::vector<Registration>& registry)
{
    return {registry.front().id, registry.front().defaultSettings};
}

}  // namespace search_registries_detail

const std::vector<SearchAlgorithmRegistration>& SearchAlgorithmRegistry()
{
    // A function-local static is initialised on the first call, so the defaults are not requested
    // during static initialisation, where the order between source files is not fixed. The row
    // values are positional and follow the fields of SearchComponentRegistration; id, label and
    // page are all strings, so swapping them would still compile.
    static const std::vector<SearchAlgorithmRegistration> registry{
        {"basic-brute-force",
         {"serial-brute-force"},
         "Basic bruteforce",
         "BasicBruteForceSearchSettings.qml",
         BasicBruteForceSettings::Defaults(),
         {},
         ValidateBasicBruteForceSettings,
         CreateBasicBruteForceSearch},
    };
    return registry;
}

const std::vector<InputMutatorRegistration>& InputMutatorRegistry()
{
    // The first row, "random-steering", is what DefaultModifierPipeline selects. It is also the
    // one row here with legacy keys: its "seed", for example, was persisted as
    // "search/mutationSeed". The validators and factories of this table receive times already
    // shifted by one tick when called through RegistrationSettings.
    static const std::vector<InputMutatorRegistration> registry{
        {"random-steering",
         {},
         "Random steering",
         "RandomSteeringMutationSettings.qml",
         RandomSteeringMutator::DefaultSettings(),
         {{"maxTimeMs", "search/maxMutateMs"}, {"minTimeMs", "search/minMutateMs"}, {"seed", "search/mutationSeed"}},
         RandomSteeringMutator::ValidateSettings,
         RandomSteeringMutator::Create},
        {"existing-event-perturbation",
         {},
         "Existing-event perturbation",
         "ExistingEventPerturbationSettings.qml",
         ExistingEventPerturbationMutator::DefaultSettings(),
         {},
         ExistingEventPerturbationMutator::ValidateSettings,
         ExistingEventPerturbationMutator::Create},
        {"smooth-steering",
         {},
         "Smooth steering deformation",
         "SmoothSteeringSettings.qml",
         SmoothSteeringMutator::DefaultSettings(),
         {},
         SmoothSteeringMutator::ValidateSettings,
         SmoothSteeringMutator::Create},
        {"input-insertion",
         {},
         "Input insertion",
         "InputInsertionSettings.qml",
         InputInsertionMutator::DefaultSettings(),
         {},
         InputInsertionMutator::ValidateSettings,
         InputInsertionMutator::Create},
        {"input-deletion",
         {},
         "Input deletion",
         "InputDeletionSettings.qml",
         InputDeletionMutator::DefaultSettings(),
         {},
         InputDeletionMutator::ValidateSettings,
         InputDeletionMutator::Create},
    };
    return registry;
}

const std::vector<EvaluationTargetRegistration>& EvaluationTargetRegistry()
{
    // The first row, "velocity", is the default target. Two rows keep an extra identifier,
    // "maximum-speed" and "finish-time", so selections stored under those names still resolve. The
    // two volume rows name the same settings page but have their own defaults, validator and
    // factory, so neither stands in for the other.
    static const std::vector<EvaluationTargetRegistration> registry{
        {"velocity",
         {"maximum-speed"},
         "Velocity",
         "VelocityEvaluationSettings.qml",
         VelocityEvaluator::DefaultSettings(),
         {},
         ValidateVelocitySettings,
         CreateVelocityEvaluator},
        {"stunt-points",
         {},
         "Stunt points",
         "StuntPointsEvaluationSettings.qml",
         StuntPointsEvaluator::DefaultSettings(),
         {},
         ValidateStuntPointsSettings,
         CreateStuntPointsEvaluator},
        {"precise-finish-time",
         {"finish-time"},
         "Precise finish time",
         "PreciseFinishTimeEvaluationSettings.qml",
         PreciseFinishTimeEvaluator::DefaultSettings(),
         {},
         ValidatePreciseFinishTimeSettings,
         CreatePreciseFinishTimeEvaluator},
        {"volume-entry-time",
         {},
         "Volume entry time",
         "VolumeEntryEvaluationSettings.qml",
         VolumeEntryEvaluator::DefaultSettings(),
         {},
         ValidateVolumeEntrySettings,
         CreateVolumeEntryEvaluator},
        // Shares the box target's settings page.
        {"custom-volume-entry-time",
         {},
         "Custom volume entry time",
         "VolumeEntryEvaluationSettings.qml",
         CustomVolumeEntryEvaluator::DefaultSettings(),
         {},
         ValidateCustomVolumeEntrySettings,
         CreateCustomVolumeEntryEvaluator},
        {"point-target",
         {},
         "Point target",
         "PointTargetEvaluationSettings.qml",
         PointEvaluator::DefaultSettings(),
         {},
         ValidatePointSettings,
         CreatePointEvaluator},
        {"pose-target",
         {},
         "Pose target",
         "PoseTargetEvaluationSettings.qml",
         PoseEvaluator::DefaultSettings(),
         {},
         ValidatePoseSettings,
         CreatePoseEvaluator},
    };
    return registry;
}

// Looking up "serial-brute-force" gives the "basic-brute-force" row, so compare the id of the
// returned row and not the text passed in.
const SearchAlgorithmRegistration* FindSearchAlgorithm(std::string_view id)
{
    return search_registries_detail::Find(SearchAlgorithmRegistry(), id);
}

// No mutator row has an alias, so a match here is a match on the id.
const InputMutatorRegistration* FindInputMutator(std::string_view id)
{
    return search_registries_detail::Find(InputMutatorRegistry(), id);
}

// "finish-time" finds the "precise-finish-time" row, while "Velocity" finds nothing because of its
// capital letter.
const EvaluationTargetRegistration* FindEvaluationTarget(std::string_view id)
{
    return search_registries_detail::Find(EvaluationTargetRegistry(), id);
}

// Gives "basic-brute-force" with its default settings as long as that row stays first.
SearchComponentConfiguration DefaultSearchAlgorithmSelection()
{
    return search_registries_detail::FirstEntrySelection(SearchAlgorithmRegistry());
}

// The braces make a vector with one element, so a default request starts with one modifier pass
// and not with an empty list.
std::vector<SearchComponentConfiguration> DefaultModifierPipeline()
{
    return {search_registries_detail::FirstEntrySelection(InputMutatorRegistry())};
}

// Gives "velocity" with its default settings; reordering the target table changes what a new
// SearchRequest evaluates.
SearchComponentConfiguration DefaultEvaluationTargetSelection()
{
    return search_registries_detail::FirstEntrySelection(EvaluationTargetRegistry());
}

}  // namespace quenwick
