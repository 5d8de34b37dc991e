/*
 * Lays script events over a scenario's inputs. Script times are checked and shifted onto the
 * scenario's timeline, then joined with the canonical events that stay: those before the race
 * start and the race's own events after it. The first time that cannot be placed ends the merge
 * with an error and no events.
 */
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

}  // namespace

DebuggerInputMergeResult MergeDebuggerInputScript(const InputEventList& canonicalInputs,
                                                  const std::vector<DebuggerInputScriptEvent>& script,
                                                  std::uint32_t tickMs)
{
    DebuggerInputMergeResult result;
    const std::int32_t raceStartMs = input_script::RaceStartOf(canonicalInputs);
    // A negative race start wraps here, but the check in the loop refuses it before the offset is
    // used.
    const auto offsetMs = static_cast<std::uint64_t>(raceStartMs) + tickMs;

    InputEventList converted;
    converted.reserve(script.size());
    for (const DebuggerInputScriptEvent& line : script) {
        if (!input_script::IsPlaceableScriptTime(line.timeMs, raceStartMs, tickMs)) {
            result.error = input_script::UnplaceableTimeMessage(line);
            return result;
        }
        InputEvent event;
        // With a race start of 2000 and a tick of 10, script time 1230 lands at 3240.
        event.timeMs = static_cast<std::int32_t>(offsetMs + line.timeMs);
        event.action = line.action;
        event.value.kind = line.kind;
        event.value.switchState = line.pressed ? SwitchState::Pressed : SwitchState::Released;
        event.value.analog = line.analog;
        converted.push_back(event);
    }
    SortInputEventsByTime(converted);
    // Done before the canonical events are added, so it works on the script's own events alone.
    MergeSameTimeActions(converted);

    result.events.reserve(canonicalInputs.size() + converted.size());
    std::copy_if(canonicalInputs.begin(), canonicalInputs.end(), std::back_inserter(result.events),
                 [&](const InputEvent& event) { return event.timeMs < raceStartMs || IsRaceEvent(event); });
    result.events.insert(result.events.end(), converted.begin(), converted.end());
    SortInputEventsByTime(result.events);
    return result;
}

}  // namespace quenwick
