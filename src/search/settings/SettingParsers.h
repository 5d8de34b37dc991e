#pragma once

#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The exact readers of setting texts. None accepts surrounding blanks, and no
// integer reader accepts a sign, so times, counts and durations are never
// negative.
namespace quenwick {

// One or more digits '0' to '9' whose value is at most `maximum`.
std::optional<std::uint64_t> ParsePlainDecimal(std::string_view text, std::uint64_t maximum);

// Digits that fit a signed 64-bit integer.
std::optional<std::int64_t> ParsePlainDecimalInt64(std::string_view text);

// Digits whose value is at most 4294967295.
std::optional<std::uint32_t> ParseCountSetting(std::string_view text);

// Milliseconds: digits that fit a signed 64-bit integer.
std::optional<std::int64_t> ParseDurationSetting(std::string_view text);

// Exactly "true", "false", "1" or "0".
std::optional<bool> ParseBoolSetting(std::string_view text);

// A double as stream extraction reads it in the classic locale without
// skipping blanks; the whole text must be consumed and the value finite.
std::optional<double> ParseRealSetting(std::string_view text);

// A real x with |x| <= 1 as an analog value: x * 65536 rounded half away
// from zero.
std::optional<std::int32_t> ParseSteeringFraction(std::string_view text);

// The targets' readers of one key: empty when the key is absent or its text
// is not read by ParsePlainDecimalInt64 or ParseRealSetting.
std::optional<std::int64_t> ReadIntegerSetting(const SettingsMap& settings, const std::string& key);
std::optional<double> ReadNumberSetting(const SettingsMap& settings, const std::string& key);

}  // namespace quenwick
