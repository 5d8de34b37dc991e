#pragma once

#include "search/settings/SettingsMap.h"

#include <optional>
#include <string>

namespace quenwick {

// The key check every component's validator begins with: "missing setting: "
// for the first default key (in key order) that the settings lack, else
// "unknown setting: " for the first key that has no default.
std::optional<std::string> CheckSettingKeys(const SettingsMap& settings, const SettingsMap& defaults);

}  // namespace quenwick
