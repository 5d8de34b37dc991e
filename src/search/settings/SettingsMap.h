#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace quenwick {

// A component's settings: every value is text, ordered by key, and each
// component parses its own.
using SettingsMap = std::map<std::string, std::string>;

// The parsed settings of a component, or the first problem with them.
template <class Settings>
struct SettingsCheck {
    std::optional<Settings> settings;
    std::string error;

    static SettingsCheck Valid(Settings parsed) { return {std::move(parsed), {}}; }
    static SettingsCheck Refused(std::string text) { return {std::nullopt, std::move(text)}; }

    std::optional<std::string> Error() const { return settings ? std::nullopt : std::optional<std::string>(error); }

    // What a factory builds from: the settings, or std::invalid_argument
    // carrying the validator's text.
    Settings Require() &&
    {
        if (!settings) {
            throw std::invalid_argument(error);
        }
        return std::move(*settings);
    }
};

}  // namespace quenwick
