#include "search/evaluation/ScoreDescriptions.h"

#include "search/text/DurationText.h"

#include <array>
#include <charconv>
#include <system_error>

namespace quenwick {

// Targets describe every tick they score, on every search thread at once:
// the value is written without a stream, whose locale every thread shares.
std::string FormatMeasurementAt(const std::string& label, double value, const std::string& unit, double timeMs)
{
    std::array<char, 32> digits{};
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general, 9);
    std::string text = label + ": ";
    text.append(digits.data(), written.ec == std::errc() ? written.ptr : digits.data());
    if (!unit.empty()) {
        text += ' ';
        text += unit;
    }
    text += " at ";
    text += FormatDurationMs(timeMs);
    return text;
}

std::string FormatLabeledTime(const std::string& label, double timeMs)
{
    return label + ": " + FormatDurationMs(timeMs);
}

}  // namespace quenwick
