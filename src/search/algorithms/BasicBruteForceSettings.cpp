/*
 * Turns the textual settings map into a typed BasicBruteForceSettings or a refusal text. The
 * validator runs the same check and keeps only its error, so the two cannot disagree.
 */
#include "search/algorithms/BasicBruteForceSettings.h"

#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

namespace quenwick {

SettingsMap BasicBruteForceSettings::Defaults()
{
    return {{"autoPromoteBest", "false"}};
}

SettingsCheck<BasicBruteForceSettings> BasicBruteForceSettings::Check(const SettingsMap& settings,
                                                                      std::uint32_t tickDurationMs)
{
    using Result = SettingsCheck<BasicBruteForceSettings>;
    // Comes before the lookup below, which has no fallback for an absent key.
    if (auto error = CheckSettingKeys(settings, Defaults())) {
        return Result::Refused(std::move(*error));
    }
    const auto autoPromoteBest = ParseBoolSetting(settings.at("autoPromoteBest"));
    if (!autoPromoteBest) {
        return Result::Refused("auto-promote best must be true or false");
    }
    // Checked last, so a bad flag is reported ahead of it; the duration itself is not stored.
    if (tickDurationMs == 0) {
        return Result::Refused("tick duration must be greater than zero");
    }
    return Result::Valid({*autoPromoteBest});
}

std::optional<std::string> ValidateBasicBruteForceSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return BasicBruteForceSettings::Check(settings, tickDurationMs).Error();
}

}  // namespace quenwick
