/*
 * Loads, edits and saves the composed search: one algorithm, one evaluation target and an ordered
 * list of modifier passes. The algorithm and the target follow the same path through the templates
 * below, told apart by the registry finder, settings key and group passed in; their settings are
 * stored one entry per key. The pipeline is stored as one document that is rewritten whole after
 * each edit. Edits are checked first, and a refused or unchanged one returns false before anything
 * is written.
 */
#include "app/configuration/SearchConfigurationStore.h"

#include "app/configuration/ConfigurationSettings.h"
#include "app/configuration/ModifierPassDocument.h"
#include "app/settings/ApplicationSettings.h"
#include "search/registry/SearchRegistries.h"

#include <QtCore/QSettings>

#include <string_view>
#include <vector>

namespace quenwick::app {

namespace search_configuration_store_detail {

// A group is the part of a stored key right after "configuration/", so changing one of these texts
// cuts off the settings already stored under it.
const QString kAlgorithmGroup = QStringLiteral("search");
const QString kMutationGroup = QStringLiteral("mutation");
const QString kEvaluationGroup = QStringLiteral("evaluation");

constexpr auto kSelectedAlgorithmKey = "selection/searchAlgorithm";
constexpr auto kSelectedTargetKey = "selection/evaluationTarget";
constexpr auto kModifierPassesKey = "composition/modifiers";
// Before pipelines, one mutator was selected here.
constexpr auto kLegacyMutatorKey = "selection/mutationAlgorithm";
// The evaluation window became a setting of each target.
constexpr const char* kRemovedKeys[] = {"search/minEvalTimeMs", "search/maxEvalTimeMs"};

// Shape shared by the registry lookups; a null result means that the id is not registered.
template <class Registration>
using Finder = const Registration* (*)(std::string_view);

template <class Registration>
const Registration* find(Finder<Registration> finder, const QString& id)
{
    // The temporary string lives until the call is over, so the finder may view it but its result
    // must not refer to it.
    return finder(id.toStdString());
}

// The stored selection under its registration's own id, written back when
// it was stored under an alias; an unregistered text falls back to the
// first registration in memory only.
template <class Registration>
QString loadSelection(const char* key, Finder<Registration> finder, const std::vector<Registration>& registry)
{
    // front() needs a registry with at least one entry.
    const QString fallback = QString::fromStdString(registry.front().id);
    const QString stored = readStringSetting(key, fallback);
    const Registration* registration = find(finder, stored);
    if (registration == nullptr) {
        return fallback;
    }
    const QString own = QString::fromStdString(registration->id);
    if (own != stored) {
        writeSetting(key, own);
    }
    return own;
}

template <class Registration>
QVariantMap settingsOf(const QString& group, const Registration* registration)
{
    return registration == nullptr ? QVariantMap{} : readRegistrationSettings(group, *registration);
}

// Selects an algorithm or a target and loads its settings. An alias is resolved first, so choosing
// an alias of the present selection returns false. An unregistered id is kept and written as it
// is; if it is still unregistered at the next start, loadSelection replaces it in memory by the
// first registration.
template <class Registration>
bool select(const QString& id, const char* key, Finder<Registration> finder, const QString& group,
            QString& selectedId, QVariantMap& settings)
{
    const Registration* registration = find(finder, id);
    const QString newId = registration == nullptr ? id : QString::fromStdString(registration->id);
    if (newId == selectedId) {
        return false;
    }
    selectedId = newId;
    writeSetting(key, newId);
    // Read from storage again, so values of the earlier selection that lived only in memory are
    // gone.
    settings = settingsOf(group, registration);
    return true;
}

// A component's default settings double as the list of keys it accepts.
template <class Registration>
bool isSettingOf(const Registration* registration, const QString& key)
{
    return registration != nullptr && registration->defaultSettings.contains(key.toStdString());
}

template <class Registration>
QVariantList optionsOf(const std::vector<Registration>& registry)
{
    QVariantList options;
    for (const Registration& registration : registry) {
        options.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(registration.id)},
                                   {QStringLiteral("label"), QString::fromStdString(registration.label)},
                                   {QStringLiteral("settingsComponent"),
                                    QString::fromStdString(registration.settingsPage)}});
    }
    return options;
}

// A value that is no map, or a map without an id, gives the empty text.
QString passId(const QVariant& pass)
{
    return pass.toMap().value(QStringLiteral("id")).toString();
}

}  // namespace search_configuration_store_detail

// Order matters: each selection is resolved to its registration's own id before its settings are
// read, because the settings are looked up under that id.
SearchConfigurationStore::SearchConfigurationStore()
{
    {
        QSettings settings;
        // Only when there: a removal rewrites the settings file too.
        for (const char* key : search_configuration_store_detail::kRemovedKeys) {
            if (settings.contains(key)) {
                settings.remove(key);
            }
        }
    }
    searchAlgorithmId_ = search_configuration_store_detail::loadSelection(
        search_configuration_store_detail::kSelectedAlgorithmKey, &FindSearchAlgorithm, SearchAlgorithmRegistry());
    evaluationTargetId_ = search_configuration_store_detail::loadSelection(
        search_configuration_store_detail::kSelectedTargetKey, &FindEvaluationTarget, EvaluationTargetRegistry());
    searchAlgorithmSettings_ = search_configuration_store_detail::settingsOf(
        search_configuration_store_detail::kAlgorithmGroup,
        search_configuration_store_detail::find(&FindSearchAlgorithm, searchAlgorithmId_));
    loadModifierPasses();
    evaluationTargetSettings_ = search_configuration_store_detail::settingsOf(
        search_configuration_store_detail::kEvaluationGroup,
        search_configuration_store_detail::find(&FindEvaluationTarget, evaluationTargetId_));
}

QVariantList SearchConfigurationStore::searchAlgorithmOptions() const
{
    return search_configuration_store_detail::optionsOf(SearchAlgorithmRegistry());
}

QVariantList SearchConfigurationStore::modifierOptions() const
{
    return search_configuration_store_detail::optionsOf(InputMutatorRegistry());
}

QVariantList SearchConfigurationStore::evaluationTargetOptions() const
{
    return search_configuration_store_detail::optionsOf(EvaluationTargetRegistry());
}

// Const for the store's members only: when a value is found under an alias, readComponentSettings
// copies it to the own id in the settings.
QVariantMap SearchConfigurationStore::storedEvaluationTargetSettings(const QString& id) const
{
    return search_configuration_store_detail::settingsOf(
        search_configuration_store_detail::kEvaluationGroup,
        search_configuration_store_detail::find(&FindEvaluationTarget, id));
}

bool SearchConfigurationStore::setSearchAlgorithmId(const QString& id)
{
    return search_configuration_store_detail::select(
        id, search_configuration_store_detail::kSelectedAlgorithmKey, &FindSearchAlgorithm,
        search_configuration_store_detail::kAlgorithmGroup, searchAlgorithmId_, searchAlgorithmSettings_);
}

bool SearchConfigurationStore::setEvaluationTargetId(const QString& id)
{
    return search_configuration_store_detail::select(
        id, search_configuration_store_detail::kSelectedTargetKey, &FindEvaluationTarget,
        search_configuration_store_detail::kEvaluationGroup, evaluationTargetId_, evaluationTargetSettings_);
}

bool SearchConfigurationStore::setSearchAlgorithmSetting(const QString& key, const QString& value)
{
    // An unregistered selection finds no registration, so each of its settings is refused. Known
    // keys are compared as text with the value in memory.
    if (!search_configuration_store_detail::isSettingOf(
            search_configuration_store_detail::find(&FindSearchAlgorithm, searchAlgorithmId_), key) ||
        searchAlgorithmSettings_.value(key).toString() == value) {
        return false;
    }
    searchAlgorithmSettings_.insert(key, value);
    writeConfigurationValue(search_configuration_store_detail::kAlgorithmGroup, searchAlgorithmId_, key, value);
    return true;
}

bool SearchConfigurationStore::setEvaluationTargetSetting(const QString& key, const QString& value, bool persist)
{
    if (!search_configuration_store_detail::isSettingOf(
            search_configuration_store_detail::find(&FindEvaluationTarget, evaluationTargetId_), key) ||
        evaluationTargetSettings_.value(key).toString() == value) {
        return false;
    }
    evaluationTargetSettings_.insert(key, value);
    // The value in memory changes either way; without persist, selecting another target and coming
    // back reads the stored value again.
    if (persist) {
        writeConfigurationValue(search_configuration_store_detail::kEvaluationGroup, evaluationTargetId_, key, value);
    }
    return true;
}

bool SearchConfigurationStore::addModifierPass(const QString& mutatorId)
{
    const InputMutatorRegistration* registration =
        search_configuration_store_detail::find(&FindInputMutator, mutatorId);
    if (registration == nullptr) {
        return false;
    }
    // Starts from the registered defaults, not from values stored under the mutation group as
    // loadModifierPasses does for its migrated pass. The same mutator may appear more than once,
    // since a pass is addressed by its index.
    modifierPasses_.append(makeModifierPass(*registration, toVariantMap(registration->defaultSettings)));
    saveModifierPasses();
    return true;
}

bool SearchConfigurationStore::removeModifierPass(int index)
{
    if (index < 0 || index >= modifierPasses_.size()) {
        return false;
    }
    // Later passes move down by one, so an index held from before the removal may name another
    // pass.
    modifierPasses_.removeAt(index);
    saveModifierPasses();
    return true;
}

bool SearchConfigurationStore::moveModifierPass(int from, int to)
{
    const auto count = modifierPasses_.size();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) {
        return false;
    }
    // The pass is taken out and put back so that it ends at index to: moving 0 to 2 in A, B, C
    // gives B, C, A.
    modifierPasses_.move(from, to);
    saveModifierPasses();
    return true;
}

bool SearchConfigurationStore::setModifierPassId(int index, const QString& mutatorId)
{
    if (index < 0 || index >= modifierPasses_.size()) {
        return false;
    }
    const InputMutatorRegistration* registration =
        search_configuration_store_detail::find(&FindInputMutator, mutatorId);
    // Passes hold own ids, because makeModifierPass writes registration.id, so comparing with the
    // resolved id also catches an alias.
    if (registration == nullptr ||
        search_configuration_store_detail::passId(modifierPasses_[index]) == QString::fromStdString(registration->id)) {
        return false;
    }
    // The replaced pass's settings are dropped, even for keys both mutators have.
    modifierPasses_[index] = makeModifierPass(*registration, toVariantMap(registration->defaultSettings));
    saveModifierPasses();
    return true;
}

bool SearchConfigurationStore::setModifierPassSetting(int index, const QString& key, const QString& value)
{
    if (index < 0 || index >= modifierPasses_.size()) {
        return false;
    }
    // Works on copies of the nested maps: the edit reaches the pipeline only through the
    // assignment below.
    const QVariantMap pass = modifierPasses_[index].toMap();
    QVariantMap settings = pass.value(QStringLiteral("settings")).toMap();
    const InputMutatorRegistration* registration =
        search_configuration_store_detail::find(&FindInputMutator, search_configuration_store_detail::passId(pass));
    if (!search_configuration_store_detail::isSettingOf(registration, key) || settings.value(key).toString() == value) {
        return false;
    }
    settings.insert(key, value);
    // registration is not null here, since isSettingOf refuses a null one.
    modifierPasses_[index] = makeModifierPass(*registration, settings);
    saveModifierPasses();
    return true;
}

// Writes the whole pipeline under a single key, so pass order and settings are stored together.
// randomizeModifierSeeds calls it too, after changing the list directly.
void SearchConfigurationStore::saveModifierPasses() const
{
    QSettings settings;
    storeSetting(settings, search_configuration_store_detail::kModifierPassesKey,
                 writeModifierPassDocument(modifierPasses_));
}

// Leaves at least one pass in the list whatever is stored, given a mutator registry that is not
// empty.
void SearchConfigurationStore::loadModifierPasses()
{
    const QSettings settings;
    const QByteArray stored = settings.value(search_configuration_store_detail::kModifierPassesKey).toByteArray();
    modifierPasses_ = readModifierPassDocument(stored);
    // A missing entry, broken JSON, an empty array and a document with only unregistered mutators
    // end up alike as an empty list.
    if (!modifierPasses_.isEmpty()) {
        return;
    }
    // No usable pipeline stored: one pass from the single mutator that older
    // versions kept.
    const InputMutatorRegistration& first = InputMutatorRegistry().front();
    const InputMutatorRegistration* registration = search_configuration_store_detail::find(
        &FindInputMutator,
        readStringSetting(search_configuration_store_detail::kLegacyMutatorKey, QString::fromStdString(first.id)));
    // A legacy text that names no registered mutator falls back to the first one, as in
    // loadSelection.
    if (registration == nullptr) {
        registration = &first;
    }
    // Not saved: the migration reads the same at every start until the user
    // edits the pipeline, and a start that only reads leaves the file as it
    // is (a rewrite of a large settings file costs the start dearly).
    modifierPasses_.append(makeModifierPass(
        *registration, readRegistrationSettings(search_configuration_store_detail::kMutationGroup, *registration)));
}

}  // namespace quenwick::app
