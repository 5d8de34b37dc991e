#pragma once

#include "search/registry/SearchRegistration.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Checking settings against a registration and creating its component. The
// settings passed in are never changed; mutators see a copy whose times are
// moved onto the input timeline. A tick of 0 is refused before anything else.
namespace quenwick {

std::optional<std::string> ValidateAlgorithmSettings(const SearchAlgorithmRegistration& registration,
                                                     const SettingsMap& settings, std::uint32_t tickDurationMs);
std::optional<std::string> ValidateMutatorSettings(const InputMutatorRegistration& registration,
                                                   const SettingsMap& settings, std::uint32_t tickDurationMs);
std::optional<std::string> ValidateEvaluatorSettings(const EvaluationTargetRegistration& registration,
                                                     const SettingsMap& settings, std::uint32_t tickDurationMs);

// Throw std::invalid_argument with the validator's text for invalid settings.
std::unique_ptr<SearchAlgorithm> CreateFromRegistration(const SearchAlgorithmRegistration& registration,
                                                        const SettingsMap& settings, std::uint32_t tickDurationMs);
std::unique_ptr<IterationEvaluator> CreateFromRegistration(const EvaluationTargetRegistration& registration,
                                                           const SettingsMap& settings, std::uint32_t tickDurationMs);
std::unique_ptr<InputMutator> CreateMutatorFromRegistration(const InputMutatorRegistration& registration,
                                                            const SettingsMap& settings, std::uint32_t tickDurationMs);

// Mutator times are typed on the race clock, and the input timeline runs one
// tick later: every value of a key ending in "TimeMs" written as plain digits
// gains one tick. Empty when the tick is 0 or a time would leave the signed
// 64-bit range; a digit text too long for 64 bits stays for the mutator's
// validator to refuse.
std::optional<SettingsMap> ConvertTimelineTimeSettings(const SettingsMap& settings, std::uint32_t tickDurationMs);

}  // namespace quenwick
