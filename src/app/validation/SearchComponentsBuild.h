#pragma once

#include "search/records/SearchComponentConfiguration.h"
#include "search/settings/SettingsMap.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace quenwick::app {

class SearchConfigurationStore;

struct SearchComponents {
    SearchComponentConfiguration algorithm;
    std::vector<SearchComponentConfiguration> modifiers;
    SearchComponentConfiguration evaluationTarget;
};

// Components and an empty message, or no components and the first problem.
struct SearchComponentsValidation {
    std::optional<SearchComponents> components;
    QString message;
};

// Every value as its text, keys in order.
SettingsMap toSettingsMap(const QVariantMap& settings);

// The store's composition checked against the registries, with each
// component under its registration's own id, and the target's evaluation
// plan checked against the passes' earliest time and the horizon. The
// mutators and the evaluator built for the checks are dropped again.
SearchComponentsValidation BuildSearchComponents(const SearchConfigurationStore& store, std::uint32_t tickDurationMs,
                                                 std::uint32_t simulationHorizonMs);

}  // namespace quenwick::app
