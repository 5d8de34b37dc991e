/*
 * Reads the window and seed shared by the mutators from their text settings and checks the window
 * against the tick.
 */
#include "search/mutation/MutationSettings.h"

#include "search/settings/SettingParsers.h"
#include "search/settings/TimeWindowCheck.h"

namespace quenwick {

std::optional<MutationWindowAndSeed> ParseWindowAndSeed(const SettingsMap& settings)
{
    // A missing key becomes empty text for the parser to judge, so the lookup itself does not
    // throw.
    const auto text = [&](const char* key) -> std::string_view {
        const auto found = settings.find(key);
        return found == settings.end() ? std::string_view{} : std::string_view{found->second};
    };
    const auto minimum = ParsePlainDecimalInt64(text("minTimeMs"));
    const auto maximum = ParsePlainDecimalInt64(text("maxTimeMs"));
    const auto seed = ParseCountSetting(text("seed"));
    // One failure discards all three values, and the caller is not told which one failed.
    if (!minimum || !maximum || !seed) {
        return std::nullopt;
    }
    return MutationWindowAndSeed{*minimum, *maximum, *seed};
}

std::optional<std::string> ValidateMutationWindow(const MutationWindowAndSeed& window, std::uint32_t tickDurationMs)
{
    return ValidateTimeWindow(window.minimumTimeMs, window.maximumTimeMs, tickDurationMs, "mutation", false);
}

}  // namespace quenwick
