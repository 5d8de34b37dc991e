/*
 * Reads setting texts strictly and answers an empty optional for refused text instead of throwing.
 * The integer readers all go through ParsePlainDecimal and differ only in the maximum they pass;
 * the steering reader builds on ParseRealSetting. The two map readers add a key lookup in front,
 * so their callers cannot tell an absent key from a malformed value.
 */
#include "search/settings/SettingParsers.h"

#include <cmath>
#include <ios>
#include <limits>
#include <locale>
#include <sstream>

namespace quenwick {

std::optional<std::uint64_t> ParsePlainDecimal(std::string_view text, std::uint64_t maximum)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so value * 10 + digit can neither wrap nor pass the maximum.
        // With maximum 4294967295 and value 429496729, digit 5 gives the limit 429496729 and
        // passes, while digit 6 gives 429496728 and is refused. The first test keeps maximum -
        // digit from wrapping below zero.
        if (digit > maximum || value > (maximum - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> ParsePlainDecimalInt64(std::string_view text)
{
    // Bounding by the signed maximum here is what keeps the cast below from changing the value.
    const auto value = ParsePlainDecimal(text, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    return value ? std::optional<std::int64_t>(static_cast<std::int64_t>(*value)) : std::nullopt;
}

std::optional<std::uint32_t> ParseCountSetting(std::string_view text)
{
    const auto value = ParsePlainDecimal(text, std::numeric_limits<std::uint32_t>::max());
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::int64_t> ParseDurationSetting(std::string_view text)
{
    return ParsePlainDecimalInt64(text);
}

std::optional<bool> ParseBoolSetting(std::string_view text)
{
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return std::nullopt;
}

std::optional<double> ParseRealSetting(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    // The classic locale fixes '.' as the decimal point, whatever the global locale is.
    stream.imbue(std::locale::classic());
    stream >> std::noskipws;
    double value = 0.0;
    stream >> value;
    // The peek refuses leftovers: "1.5x" extracts 1.5 but leaves the x, and a trailing blank fails
    // the same way.
    if (stream.fail() || stream.peek() != std::istringstream::traits_type::eof() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> ParseSteeringFraction(std::string_view text)
{
    const auto fraction = ParseRealSetting(text);
    if (!fraction || std::fabs(*fraction) > 1.0) {
        return std::nullopt;
    }
    // The range check above limits the result to -65536 through 65536, so the cast fits; 0.5
    // becomes 32768.
    return static_cast<std::int32_t>(std::llround(*fraction * 65536.0));
}

std::optional<std::int64_t> ReadIntegerSetting(const SettingsMap& settings, const std::string& key)
{
    const auto found = settings.find(key);
    return found == settings.end() ? std::nullopt : ParsePlainDecimalInt64(found->second);
}

std::optional<double> ReadNumberSetting(const SettingsMap& settings, const std::string& key)
{
    const auto found = settings.find(key);
    return found == settings.end() ? std::nullopt : ParseRealSetting(found->second);
}

}  // namespace quenwick
