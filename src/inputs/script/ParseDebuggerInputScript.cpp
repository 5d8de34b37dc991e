#include "inputs/script/DebuggerInputScript.h"
#include "inputs/script/ScriptTimeline.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quenwick {

namespace {

constexpr std::string_view kTokenCountMessage = "expected '<time> <command> <value>'.";
constexpr std::string_view kTimeMessage = "time must be a non-negative 10 ms-aligned decimal.";
constexpr std::string_view kAnalogMessage = "analog value must be an integer in [-65536, 65536].";
constexpr std::string_view kSwitchMessage = "switch must be up, down, left, right, or enter.";
constexpr std::string_view kEnterReleaseMessage = "enter only supports the press command.";
constexpr std::string_view kCommandMessage = "command must be press, rel, release, steer, or gas.";

// Keeps whole seconds times 1000 within 64 bits.
constexpr std::uint64_t kMaximumWholeSeconds = 9223372036854775;

struct SwitchName {
    std::string_view name;
    InputAction action;
};

constexpr std::array<SwitchName, 5> kSwitchNames = {{
    {"up", InputAction::Accelerate},
    {"down", InputAction::Brake},
    {"left", InputAction::SteerLeft},
    {"right", InputAction::SteerRight},
    {"enter", InputAction::Respawn},
}};

// The C library's white-space class, without its locale.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsTokenSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the token is the name, letters compared without their case.
bool IsNamed(std::string_view token, std::string_view lowerCaseName)
{
    if (token.size() != lowerCaseName.size()) {
        return false;
    }
    for (std::size_t index = 0; index < token.size(); ++index) {
        const char c = token[index];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerCaseName[index]) {
            return false;
        }
    }
    return true;
}

std::string_view StripComment(std::string_view line)
{
    const std::size_t hash = line.find('#');
    const std::size_t slashes = line.find("//");
    return line.substr(0, std::min(hash, slashes));
}

// A command line has three tokens; only whether there are more matters.
struct LineTokens {
    std::array<std::string_view, 3> tokens;
    std::size_t count = 0;
};

// Read without allocating: a script may hold millions of lines.
LineTokens Tokens(std::string_view line)
{
    while (!line.empty() && IsCSpace(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsCSpace(line.back())) {
        line.remove_suffix(1);
    }
    LineTokens result;
    std::size_t begin = 0;
    while (begin < line.size() && result.count <= result.tokens.size()) {
        std::size_t end = begin;
        while (end < line.size() && !IsTokenSeparator(line[end])) {
            ++end;
        }
        if (end > begin) {
            if (result.count < result.tokens.size()) {
                result.tokens[result.count] = line.substr(begin, end - begin);
            }
            ++result.count;
        }
        begin = end + 1;
    }
    return result;
}

// Digits only, at most `limit`; false on anything else.
bool ReadDigits(std::string_view digits, std::uint64_t limit, std::uint64_t& value)
{
    if (digits.empty()) {
        return false;
    }
    value = 0;
    for (const char c : digits) {
        if (!IsDigit(c)) {
            return false;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (limit - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

// Seconds with up to three decimals, 10 ms-aligned: "1.5", "1.50" and "1.500" are 1500 ms.
std::optional<std::uint64_t> ReadTimeMs(std::string_view token)
{
    const std::size_t dot = token.find('.');
    const std::string_view whole = token.substr(0, dot);
    std::uint64_t seconds = 0;
    if (!ReadDigits(whole, kMaximumWholeSeconds, seconds)) {
        return std::nullopt;
    }
    std::uint64_t fractionMs = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = token.substr(dot + 1);
        if (fraction.empty() || fraction.size() > 3 || !ReadDigits(fraction, 999, fractionMs)) {
            return std::nullopt;
        }
        for (std::size_t digits = fraction.size(); digits < 3; ++digits) {
            fractionMs *= 10;
        }
    }
    const std::uint64_t timeMs = seconds * 1000 + fractionMs;
    if (timeMs % 10 != 0) {
        return std::nullopt;
    }
    return timeMs;
}

std::optional<std::int32_t> ReadAnalog(std::string_view token)
{
    const bool negative = !token.empty() && token.front() == '-';
    std::uint64_t magnitude = 0;
    if (!ReadDigits(token.substr(negative ? 1 : 0), kMaximumAnalogInput, magnitude)) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int32_t>(magnitude);
    return negative ? -value : value;
}

std::optional<InputAction> ReadSwitch(std::string_view token)
{
    for (const SwitchName& known : kSwitchNames) {
        if (IsNamed(token, known.name)) {
            return known.action;
        }
    }
    return std::nullopt;
}

// The event of one line with three tokens, or the message saying why not.
std::string_view ReadCommand(const std::array<std::string_view, 3>& tokens, DebuggerInputScriptEvent& event)
{
    const std::optional<std::uint64_t> timeMs = ReadTimeMs(tokens[0]);
    if (!timeMs) {
        return kTimeMessage;
    }
    event.timeMs = *timeMs;
    const std::string_view command = tokens[1];
    const bool steer = IsNamed(command, "steer");
    if (steer || IsNamed(command, "gas")) {
        const std::optional<std::int32_t> analog = ReadAnalog(tokens[2]);
        if (!analog) {
            return kAnalogMessage;
        }
        event.action = steer ? InputAction::Steer : InputAction::Gas;
        event.kind = InputValueKind::Analog;
        event.analog = *analog;
        return {};
    }
    const bool press = IsNamed(command, "press");
    if (!press && !IsNamed(command, "rel") && !IsNamed(command, "release")) {
        return kCommandMessage;
    }
    const std::optional<InputAction> action = ReadSwitch(tokens[2]);
    if (!action) {
        return kSwitchMessage;
    }
    if (!press && *action == InputAction::Respawn) {
        return kEnterReleaseMessage;
    }
    event.action = *action;
    event.kind = InputValueKind::Switch;
    event.pressed = press;
    return {};
}

// Hands each event to `onEvent` in line order; the first bad line's
// message ends the reading.
template <typename OnEvent>
std::optional<std::string> ReadScriptLines(std::string_view text, OnEvent&& onEvent)
{
    std::uint64_t lineNumber = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        ++lineNumber;
        // An empty line at once: a script may be millions of them.
        if (text[begin] == '\n') {
            ++begin;
            continue;
        }
        const std::size_t feed = text.find('\n', begin);
        std::string_view line = text.substr(begin, feed == std::string_view::npos ? text.npos : feed - begin);
        begin = feed == std::string_view::npos ? text.size() : feed + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const LineTokens tokens = Tokens(StripComment(line));
        if (tokens.count == 0) {
            continue;
        }
        DebuggerInputScriptEvent event;
        event.line = lineNumber;
        const std::string_view failure = tokens.count == 3 ? ReadCommand(tokens.tokens, event) : kTokenCountMessage;
        if (!failure.empty()) {
            return "Line " + std::to_string(lineNumber) + ": " + std::string(failure);
        }
        onEvent(event);
    }
    return std::nullopt;
}

}  // namespace

DebuggerInputScriptParseResult ParseDebuggerInputScript(std::string_view text)
{
    DebuggerInputScriptParseResult result;
    // An event takes a line of three tokens, six bytes at the least: room
    // for them all at once, where a script of millions of lines would
    // otherwise copy its events at each growth.
    result.events.reserve(text.size() / 6 + 1);
    result.error = ReadScriptLines(text, [&](const DebuggerInputScriptEvent& event) { result.events.push_back(event); });
    if (result.error) {
        result.events.clear();
        return result;
    }
    // Kept reserved while the events fill most of it; a script of mostly
    // empty lines gives the room back.
    if (result.events.capacity() > 4 * result.events.size() + 64) {
        result.events.shrink_to_fit();
    }
    return result;
}

std::optional<std::string> CheckDebuggerInputScript(std::string_view text, std::uint32_t tickMs)
{
    std::optional<DebuggerInputScriptEvent> firstUnplaceable;
    std::optional<std::string> parseError = ReadScriptLines(text, [&](const DebuggerInputScriptEvent& event) {
        if (!firstUnplaceable && !input_script::IsPlaceableScriptTime(event.timeMs, 0, tickMs)) {
            firstUnplaceable = event;
        }
    });
    // A bad line is told before a time, as reading and then placing the
    // script tells them.
    if (parseError) {
        return parseError;
    }
    if (firstUnplaceable) {
        return input_script::UnplaceableTimeMessage(*firstUnplaceable);
    }
    return std::nullopt;
}

}  // namespace quenwick
