#pragma once

#include "search/MutationFixtures.h"
#include "search/SearchTestSupport.h"
#include "search/mutation/MutationRandom.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"

#include <memory>
#include <string>

namespace quenwick::test {

// A mutator of the registry with some settings changed, its times typed as a
// user would (they move one tick later onto the input timeline).
inline std::unique_ptr<InputMutator> RegisteredMutator(const std::string& id, const SettingsMap& changes = {})
{
    const InputMutatorRegistration& registration = *FindInputMutator(id);
    SettingsMap settings = registration.defaultSettings;
    for (const auto& [key, value] : changes) {
        settings[key] = value;
    }
    return CreateMutatorFromRegistration(registration, settings, 10);
}

inline std::optional<std::string> MutatorSettingsError(const std::string& id, const SettingsMap& changes)
{
    const InputMutatorRegistration& registration = *FindInputMutator(id);
    SettingsMap settings = registration.defaultSettings;
    for (const auto& [key, value] : changes) {
        settings[key] = value;
    }
    return ValidateMutatorSettings(registration, settings, 10);
}

// The first iteration index from `from` on whose engine satisfies `wanted`;
// tests use it to pick draws that show a rule.
template <class Wanted>
std::uint64_t FirstIterationWhere(std::uint32_t seed, Wanted wanted, std::uint64_t from = 0)
{
    for (std::uint64_t index = from;; ++index) {
        MutationEngine engine = SeedMutationEngine(seed, index, 0);
        if (wanted(engine)) {
            return index;
        }
    }
}

}  // namespace quenwick::test
