/*
 * Writes a run's events back as script text. A sorted copy is walked from the race start to the
 * first finish line; an event that scripts can express becomes a time and a command on its own
 * line, and the others are left out. Times count from one 10 ms tick after the race start, which
 * is the shift that merging adds back when its tick is 10 ms.
 */
#include "inputs/script/DebuggerInputScript.h"
#include "inputs/script/ScriptTimeline.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace quenwick {

namespace {

// A script time 0.00 lands one tick after the race start.
constexpr std::int64_t kScriptTickMs = 10;

// These words must stay among those the script parser reads, or the written text could not be read
// back.
std::optional<std::string_view> SwitchName(InputAction action)
{
    switch (action) {
    case InputAction::Accelerate:
        return "up";
    case InputAction::Brake:
        return "down";
    case InputAction::SteerLeft:
        return "left";
    case InputAction::SteerRight:
        return "right";
    case InputAction::Respawn:
        return "enter";
    default:
        return std::nullopt;
    }
}

// The command of one event, or nothing for an event scripts do not express.
std::optional<std::string> Command(const InputEvent& event)
{
    const bool analogAction = event.action == InputAction::Steer || event.action == InputAction::Gas;
    // A Steer or Gas of another kind falls through to the switch names, finds none there and is
    // left out.
    if (analogAction && event.value.kind == InputValueKind::Analog) {
        if (!IsAnalogInputValid(event.value.analog)) {
            throw std::invalid_argument("analog input state is outside [-65536, 65536]");
        }
        return std::string(event.action == InputAction::Steer ? "steer " : "gas ") +
               std::to_string(event.value.analog);
    }
    const std::optional<std::string_view> name = SwitchName(event.action);
    if (!name || event.value.kind != InputValueKind::Switch) {
        return std::nullopt;
    }
    const bool pressed = event.value.switchState != SwitchState::Released;
    // The parser refuses a release of enter, so none is written.
    if (!pressed && event.action == InputAction::Respawn) {
        return std::nullopt;
    }
    return std::string(pressed ? "press " : "rel ") + std::string(*name);
}

// Rounded up to the script's 10 ms grid; every time is 0 when the race starts before 0.
std::uint64_t ScriptTimeMs(const InputEvent& event, std::int32_t raceStartMs)
{
    if (raceStartMs < 0) {
        return 0;
    }
    // With a race start of 2000, an event at 2015 is 5 ms past the first tick and gives 10, while
    // events at 2000 and 2010 both give 0.
    const std::int64_t sinceFirstTickMs = std::int64_t{event.timeMs} - (raceStartMs + kScriptTickMs);
    if (sinceFirstTickMs <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>((sinceFirstTickMs + kScriptTickMs - 1) / kScriptTickMs * kScriptTickMs);
}

}  // namespace

std::string FormatDebuggerInputScript(const InputEventList& events)
{
    InputEventList sorted = events;
    SortInputEventsByTime(sorted);
    const std::int32_t raceStartMs = input_script::RaceStartOf(sorted);

    std::string script;
    for (const InputEvent& event : sorted) {
        // Skipped before Command sees the event, so an analog value out of range throws only
        // between race start and finish line.
        if (event.timeMs < raceStartMs) {
            continue;
        }
        if (event.action == InputAction::FinishLine) {
            break;
        }
        const std::optional<std::string> command = Command(event);
        if (!command) {
            continue;
        }
        // Placed before each command but the first, so events left out cause no empty lines.
        if (!script.empty()) {
            script += '\n';
        }
        script += input_script::FormatScriptSeconds(ScriptTimeMs(event, raceStartMs));
        script += ' ';
        script += *command;
    }
    return script;
}

}  // namespace quenwick
