#pragma once

#include "search/records/SearchComponentConfiguration.h"
#include "search/settings/SettingsMap.h"

#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <cstdint>
#include <string>
#include <vector>

// The request's mutation pipeline and target as the GPU search's plain
// records. The settings have passed the registrations' validators already.
namespace quenwick {

// One modifier per pass, in order; mutator times move one tick onto the
// input timeline, as for the CPU mutators. Throws std::invalid_argument.
std::vector<vantorel::experimental::PhysicsSandboxCudaModifier> BuildCudaModifierConfigurations(
    const std::vector<SearchComponentConfiguration>& pipeline, std::uint32_t tickDurationMs);

// The target's GPU form; its time window travels in the evaluation plan, not
// here. Throws std::invalid_argument, also for a target without a GPU form.
vantorel::experimental::PhysicsSandboxCudaEvaluator BuildCudaEvaluatorTarget(const SearchComponentConfiguration& target,
                                                                            std::uint32_t tickDurationMs);

vantorel::experimental::PhysicsSandboxCudaModifierWindow ReadCudaModifierWindow(const SettingsMap& settings);
vantorel::experimental::PhysicsSandboxCudaInsertionChannel ReadCudaInsertionChannel(
    const SettingsMap& settings, const std::string& enabledKey, const std::string& minimumCountKey,
    const std::string& maximumCountKey, const std::string& maximumHoldKey);
vantorel::experimental::PhysicsSandboxCudaDeletionChannel ReadCudaDeletionChannel(const SettingsMap& settings,
                                                                                 const std::string& enabledKey,
                                                                                 const std::string& maximumCountKey);
double ReadCudaNumberSetting(const SettingsMap& settings, const std::string& key);

}  // namespace quenwick
