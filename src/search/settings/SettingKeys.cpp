/*
 * Compares the keys of two ordered maps in two passes and never looks at the values; an empty
 * answer means both hold exactly the same keys.
 */
#include "search/settings/SettingKeys.h"

namespace quenwick {

std::optional<std::string> CheckSettingKeys(const SettingsMap& settings, const SettingsMap& defaults)
{
    for (const auto& [key, value] : defaults) {
        if (!settings.contains(key)) {
            return "missing setting: " + key;
        }
    }
    for (const auto& [key, value] : settings) {
        if (!defaults.contains(key)) {
            return "unknown setting: " + key;
        }
    }
    return std::nullopt;
}

}  // namespace quenwick
