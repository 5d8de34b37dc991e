#pragma once

#include "search/settings/SettingsMap.h"

#include <string>

namespace quenwick {

// One selected algorithm, evaluation target or mutation pass: the identifier
// as chosen (a registration's id or one of its aliases) and its settings.
struct SearchComponentConfiguration {
    std::string id;
    SettingsMap settings;
};

}  // namespace quenwick
