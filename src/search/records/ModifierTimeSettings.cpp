/*
 * Lowers the two time settings of a mutation pass to the last tick that starts before the horizon,
 * working on a copy.
 */
#include "search/records/ModifierTimeSettings.h"

#include "search/settings/SettingParsers.h"

#include <string>

namespace quenwick {

SettingsMap ClampModifierTimeSettings(const SettingsMap& settings, std::uint32_t tickDurationMs,
                                      std::int64_t simulationHorizonMs)
{
    SettingsMap clamped = settings;
    std::int64_t limit = 0;
    // With a 10 ms tick and a horizon of 5000 the limit is 4990, so "6000" becomes "4990"; a
    // horizon of 10 leaves 0.
    if (tickDurationMs != 0 && simulationHorizonMs > std::int64_t{tickDurationMs}) {
        limit = simulationHorizonMs - tickDurationMs;
    }
    for (const char* key : {"minTimeMs", "maxTimeMs"}) {
        const auto entry = clamped.find(key);
        // A missing key is not added.
        if (entry == clamped.end()) {
            continue;
        }
        if (const auto value = ParsePlainDecimalInt64(entry->second); value && *value > limit) {
            entry->second = std::to_string(limit);
        }
    }
    return clamped;
}

}  // namespace quenwick
