/*
 * Turns durations into text for display. The two millisecond formats share one path: the value is
 * rounded to a whole count once, split into fields and padded, and the compact form then strips
 * the front of that finished text. The nanosecond format works on unsigned integers throughout, so
 * it loses no digit to rounding.
 */
#include "search/text/DurationText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quenwick {

namespace duration_text_detail {

// Above this no double maps onto a signed 64-bit millisecond count.
constexpr double kLargestRoundableMs = 9223372036854774784.0;

std::int64_t RoundedMilliseconds(double milliseconds)
{
    if (!std::isfinite(milliseconds) || milliseconds <= 0.0) {
        return 0;
    }
    // llround has no defined result beyond the 64-bit range, so larger values are capped first.
    if (milliseconds > kLargestRoundableMs) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return std::llround(milliseconds);
}

// The decimal digits of a count that is not negative, zero-padded to the width.
void AppendPadded(std::string& text, std::int64_t value, std::size_t width)
{
    // A 64-bit count has at most 19 digits, so to_chars can't run out of room and its error code
    // is not needed.
    std::array<char, 24> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits.data());
    if (length < width) {
        text.append(width - length, '0');
    }
    text.append(digits.data(), length);
}

}  // namespace duration_text_detail

// Written for every scored tick of a search, so without the formatted output's machinery.
std::string FormatDurationMs(double milliseconds)
{
    using duration_text_detail::AppendPadded;
    const std::int64_t ms = duration_text_detail::RoundedMilliseconds(milliseconds);
    const std::int64_t hours = ms / 3600000;
    // Each field subtracts what the larger ones hold: 3725045 ms is 1 hour, 62 - 60 = 2 minutes,
    // 3725 - 3720 = 5 seconds and 45 ms, giving "01:02:05.045".
    const std::int64_t minutes = ms / 60000 - hours * 60;
    const std::int64_t seconds = ms / 1000 - (ms / 60000) * 60;
    std::string result;
    result.reserve(16);
    AppendPadded(result, hours, 2);
    result += ':';
    AppendPadded(result, minutes, 2);
    result += ':';
    AppendPadded(result, seconds, 2);
    if (const std::int64_t fraction = ms % 1000; fraction != 0) {
        std::string digits;
        AppendPadded(digits, fraction, 3);
        // Padding to three digits comes before trimming: 45 becomes "045" and stays so, 500
        // becomes "5". The fraction is not 0, so a digit is always left.
        digits.erase(digits.find_last_not_of('0') + 1);
        result += '.';
        result += digits;
    }
    return result;
}

std::string FormatCompactDurationMs(double milliseconds)
{
    const std::string text = FormatDurationMs(milliseconds);
    std::size_t start = 0;
    // Stops at the seconds at the latest, as no colon follows them.
    while (text.compare(start, 3, "00:") == 0) {
        start += 3;
    }
    // Drops one zero at most: "00:00:00" is cut to "00" by the loop and to "0" here.
    if (text[start] == '0' && start + 1 < text.size() && text[start + 1] != '.') {
        ++start;
    }
    return text.substr(start);
}

std::string FormatNanosecondDuration(std::uint64_t nanoseconds)
{
    const auto hours = static_cast<unsigned long long>(nanoseconds / 3600000000000ULL);
    const auto minutes = static_cast<unsigned long long>(nanoseconds / 60000000000ULL % 60);
    const auto seconds = static_cast<unsigned long long>(nanoseconds / 1000000000ULL % 60);
    const auto fraction = static_cast<unsigned long long>(nanoseconds % 1000000000ULL);
    char text[64];
    int length = 0;
    // Tested before the minutes, so 3605000000000 keeps its zero minutes: "1:00:05.000000000".
    if (nanoseconds >= 3600000000000ULL) {
        length = std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%09llu", hours, minutes, seconds, fraction);
    } else if (minutes != 0) {
        length = std::snprintf(text, sizeof text, "%llu:%02llu.%09llu", minutes, seconds, fraction);
    } else {
        length = std::snprintf(text, sizeof text, "%llu.%09llu", seconds, fraction);
    }
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace quenwick
