/*
 * Detects inputs whose race start carries a time ending in 5, shifts every event back by 65535 ms,
 * then pins the last finish press to the race start plus the stated duration. Unmarked inputs pass
 * through untouched, with the provenance Unmarked; Scripted is set only after all checks have
 * passed.
 */
#include "format/replay/ScriptedReplayInputs.h"

#include <algorithm>

namespace DodoFormat {

namespace scripted_replay_inputs_detail {

constexpr u32 ScriptedClockShiftMs = 65535;
constexpr u32 FinishToleranceMs = 5;

bool IsCanonicalPressOf(const ReplayInputEvent& event, ReplayInputActionKind action)
{
    return event.action == action && event.value.IsCanonicalPress();
}

}  // namespace scripted_replay_inputs_detail

bool NormalizeScriptedReplayInputs(std::vector<ReplayInputEvent>& events, u32 durationMs,
                                   ReplayInputProvenance& provenance)
{
    using namespace scripted_replay_inputs_detail;
    provenance = ReplayInputProvenance::Unmarked;
    const bool marked = std::any_of(events.begin(), events.end(), [](const ReplayInputEvent& event) {
        return event.action == ReplayInputActionKind::RaceRunning && event.timeMs % 10 == 5;
    });
    if (!marked) {
        return true;
    }
    // Checked for the whole list before any subtraction, since the times are unsigned and an
    // earlier one would wrap.
    if (std::any_of(events.begin(), events.end(),
                    [](const ReplayInputEvent& event) { return event.timeMs < ScriptedClockShiftMs; })) {
        return false;
    }
    for (ReplayInputEvent& event : events) {
        event.timeMs -= ScriptedClockShiftMs;
    }

    const auto start = std::find_if(events.begin(), events.end(), [](const ReplayInputEvent& event) {
        return IsCanonicalPressOf(event, ReplayInputActionKind::RaceRunning);
    });
    const auto finish = std::find_if(events.rbegin(), events.rend(), [](const ReplayInputEvent& event) {
        return IsCanonicalPressOf(event, ReplayInputActionKind::FinishLine);
    });
    // Without both presses there is nothing to pin, and the shifted inputs still count as
    // scripted.
    if (start != events.end() && finish != events.rend()) {
        const u32 startMs = start->timeMs;
        const u32 finishMs = finish->timeMs;
        // The second test keeps startMs + durationMs within 32 bits.
        if (finishMs < startMs || startMs > 0xFFFFFFFFu - durationMs) {
            return false;
        }
        const u32 recorded = finishMs - startMs;
        // Takes the absolute difference without going below zero: start 0, finish 12343 and
        // duration 12340 drift by 3, so the finish moves to 12340.
        const u32 drift = recorded > durationMs ? recorded - durationMs : durationMs - recorded;
        if (drift > FinishToleranceMs) {
            return false;
        }
        finish->timeMs = startMs + durationMs;
    }
    provenance = ReplayInputProvenance::Scripted;
    return true;
}

}  // namespace DodoFormat
