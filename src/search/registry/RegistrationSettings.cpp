/*
 * Checks a component's settings through the function pointers its registration carries, and builds
 * the component from settings that passed. Algorithms and evaluation targets get the caller's map
 * as it is, while mutators get a converted copy. Checking and creating a mutator run the same
 * conversion, so both judge the same times. A check answers the error text or nothing; creation
 * turns that text into std::invalid_argument.
 */
#include "search/registry/RegistrationSettings.h"

#include "search/settings/SettingParsers.h"

#include <limits>
#include <stdexcept>

namespace quenwick {

namespace registration_settings_detail {

constexpr const char* kZeroTick = "tick duration must be greater than zero";
constexpr const char* kTimeTooLarge = "timeline time is too large";

// Answers the error text, or nothing when the settings are accepted. The zero-tick test comes
// first, so the registration's validator is not called with a tick of 0.
template <class Registration>
std::optional<std::string> ValidateUnconverted(const Registration& registration, const SettingsMap& settings,
                                               std::uint32_t tickDurationMs)
{
    if (tickDurationMs == 0) {
        return kZeroTick;
    }
    return registration.validate(settings, tickDurationMs);
}

// The return type follows from the registration's factory, so one template serves algorithms and
// targets alike. It validates by itself, so a caller need not have done so before.
template <class Registration>
auto CreateUnconverted(const Registration& registration, const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    if (auto error = ValidateUnconverted(registration, settings, tickDurationMs)) {
        throw std::invalid_argument(*error);
    }
    return registration.create(settings, tickDurationMs);
}

bool IsTimelineTimeKey(const std::string& key)
{
    // The match is case-sensitive: "maxTimeMs" qualifies, and so does the bare "TimeMs", but
    // "timeMs" does not.
    return key.size() >= 6 && key.ends_with("TimeMs");
}

bool IsPlainDigits(const std::string& text)
{
    // A sign, a space or a decimal point disqualifies a text, so "-10", "1.5" and the empty text
    // stay unconverted.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace registration_settings_detail

std::optional<std::string> ValidateAlgorithmSettings(const SearchAlgorithmRegistration& registration,
                                                     const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return registration_settings_detail::ValidateUnconverted(registration, settings, tickDurationMs);
}

std::optional<std::string> ValidateEvaluatorSettings(const EvaluationTargetRegistration& registration,
                                                     const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return registration_settings_detail::ValidateUnconverted(registration, settings, tickDurationMs);
}

std::optional<std::string> ValidateMutatorSettings(const InputMutatorRegistration& registration,
                                                   const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using namespace registration_settings_detail;
    if (tickDurationMs == 0) {
        return kZeroTick;
    }
    // Conversion comes before validation, so the validator judges the shifted times and not those
    // the user typed.
    const auto converted = ConvertTimelineTimeSettings(settings, tickDurationMs);
    if (!converted) {
        return kTimeTooLarge;
    }
    return registration.validate(*converted, tickDurationMs);
}

std::unique_ptr<SearchAlgorithm> CreateFromRegistration(const SearchAlgorithmRegistration& registration,
                                                        const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return registration_settings_detail::CreateUnconverted(registration, settings, tickDurationMs);
}

std::unique_ptr<IterationEvaluator> CreateFromRegistration(const EvaluationTargetRegistration& registration,
                                                           const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return registration_settings_detail::CreateUnconverted(registration, settings, tickDurationMs);
}

std::unique_ptr<InputMutator> CreateMutatorFromRegistration(const InputMutatorRegistration& registration,
                                                            const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using namespace registration_settings_detail;
    if (tickDurationMs == 0) {
        throw std::invalid_argument(kZeroTick);
    }
    // Keep these steps in line with ValidateMutatorSettings, or settings accepted there could be
    // refused here.
    const auto converted = ConvertTimelineTimeSettings(settings, tickDurationMs);
    if (!converted) {
        throw std::invalid_argument(kTimeTooLarge);
    }
    if (auto error = registration.validate(*converted, tickDurationMs)) {
        throw std::invalid_argument(*error);
    }
    return registration.create(*converted, tickDurationMs);
}

std::optional<SettingsMap> ConvertTimelineTimeSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using namespace registration_settings_detail;
    if (tickDurationMs == 0) {
        return std::nullopt;
    }
    SettingsMap converted = settings;
    for (auto& [key, value] : converted) {
        if (!IsTimelineTimeKey(key) || !IsPlainDigits(value)) {
            continue;
        }
        const auto time = ParsePlainDecimalInt64(value);
        if (!time) {
            continue;
        }
        // Comparing against the maximum less one tick avoids signed overflow in the addition
        // below. With a tick of 10, 9223372036854775797 still converts and 9223372036854775798
        // makes the whole conversion fail.
        if (*time > std::numeric_limits<std::int64_t>::max() - std::int64_t{tickDurationMs}) {
            return std::nullopt;
        }
        // With a tick of 10, "1500" becomes "1510". Converting the result again would add a second
        // tick, so pass in unconverted settings.
        value = std::to_string(*time + tickDurationMs);
    }
    return converted;
}

}  // namespace quenwick
