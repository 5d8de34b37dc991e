#pragma once

#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenwick {

// The settings of the basic brute-force search.
struct BasicBruteForceSettings {
    // After an improvement the incumbent becomes the new best inputs instead
    // of staying the baseline.
    bool autoPromoteBest = false;

    static SettingsMap Defaults();
    static SettingsCheck<BasicBruteForceSettings> Check(const SettingsMap& settings, std::uint32_t tickDurationMs);
};

std::optional<std::string> ValidateBasicBruteForceSettings(const SettingsMap& settings, std::uint32_t tickDurationMs);

}  // namespace quenwick
