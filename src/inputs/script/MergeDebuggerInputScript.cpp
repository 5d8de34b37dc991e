#include "inputs/script/DebuggerInputScript.h"
#include "inputs/script/ScriptTimeline.h"

#include <algorithm>
#include <string>

namespace quenwick {

namespace {

// Events a script never replaces: the race's own transitions.
bool IsRaceEvent(const InputEvent& event)
{
    return event.action == InputAction::Unmapped || event.action == InputAction::RaceRunning ||
           event.action == InputAction::FinishLine;
}

std::string UnrepresentableTimeMessage(const DebuggerInputScriptEvent& event)
{
    return "Line " + std::to_string(event.line) + ": input time " + input_script::FormatScriptSeconds(event.timeMs) +
           " s cannot be represented on the simulation timeline.";
}

}  // namespace

DebuggerInputMergeResult MergeDebuggerInputScript(const InputEventList& canonicalInputs,
                                                  const std::vector<DebuggerInputScriptEvent>& script,
                                                  std::uint32_t tickMs)
{
    DebuggerInputMergeResult result;
    const std::int32_t raceStartMs = input_script::RaceStartOf(canonicalInputs);
    // The sandbox's own bound: a time placed here is one its timeline takes.
    constexpr auto kLatestTimeMs = static_cast<std::uint64_t>(vantorel::experimental::PhysicsSandboxLatestInputTimeMs);

    InputEventList converted;
    converted.reserve(script.size());
    for (const DebuggerInputScriptEvent& line : script) {
        const auto offsetMs = static_cast<std::uint64_t>(raceStartMs) + tickMs;
        if (tickMs == 0 || raceStartMs < 0 || line.timeMs > kLatestTimeMs - offsetMs) {
            result.error = UnrepresentableTimeMessage(line);
            return result;
        }
        InputEvent event;
        event.timeMs = static_cast<std::int32_t>(offsetMs + line.timeMs);
        event.action = line.action;
        event.value.kind = line.kind;
        event.value.switchState = line.pressed ? SwitchState::Pressed : SwitchState::Released;
        event.value.analog = line.analog;
        converted.push_back(event);
    }
    SortInputEventsByTime(converted);
    MergeSameTimeActions(converted);

    result.events.reserve(canonicalInputs.size() + converted.size());
    std::copy_if(canonicalInputs.begin(), canonicalInputs.end(), std::back_inserter(result.events),
                 [&](const InputEvent& event) { return event.timeMs < raceStartMs || IsRaceEvent(event); });
    result.events.insert(result.events.end(), converted.begin(), converted.end());
    SortInputEventsByTime(result.events);
    return result;
}

}  // namespace quenwick
