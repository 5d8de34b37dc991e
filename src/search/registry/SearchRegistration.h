#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/mutation/InputMutator.h"
#include "search/records/SearchAlgorithm.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenwick {

// One exchangeable component the search is assembled from, as the program
// registers it. Registrations live for the whole process; callers keep
// pointers to them, never copies.
template <class Component>
struct SearchComponentRegistration {
    using Validator = std::optional<std::string> (*)(const SettingsMap& settings, std::uint32_t tickDurationMs);
    // Throws std::invalid_argument with the validator's text for invalid settings.
    using Factory = std::unique_ptr<Component> (*)(const SettingsMap& settings, std::uint32_t tickDurationMs);

    // Stored in persisted selections and in requests.
    std::string id;
    // Further identifiers that lookup accepts.
    std::vector<std::string> aliases;
    std::string label;
    // The QML page that edits the settings.
    std::string settingsPage;
    // Every accepted key with its default text; the keys are the allowed keys.
    SettingsMap defaultSettings;
    // Setting key to the persisted key an older settings layout used.
    std::map<std::string, std::string> legacySettingKeys;
    Validator validate = nullptr;
    Factory create = nullptr;
};

using SearchAlgorithmRegistration = SearchComponentRegistration<SearchAlgorithm>;
using InputMutatorRegistration = SearchComponentRegistration<InputMutator>;
using EvaluationTargetRegistration = SearchComponentRegistration<IterationEvaluator>;

}  // namespace quenwick
