/*
 * Holds the time rules that reading, merging and writing scripts share: where the race starts,
 * which times fit the timeline, and how a time or its refusal is worded.
 */
#include "inputs/script/ScriptTimeline.h"

#include "inputs/script/DebuggerInputScript.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace quenwick::input_script {

std::string FormatScriptSeconds(std::uint64_t timeMs)
{
    char text[32];
    // Digits below 10 ms are cut, not rounded: 1239 gives "1.23" and 1050 gives "1.05". The
    // longest 64-bit time takes 20 characters, which the buffer holds.
    std::snprintf(text, sizeof text, "%" PRIu64 ".%02" PRIu64, timeMs / 1000, timeMs % 1000 / 10);
    return text;
}

std::int32_t RaceStartOf(const InputEventList& events)
{
    const auto raceRunning = std::find_if(events.begin(), events.end(), [](const InputEvent& event) {
        return event.action == InputAction::RaceRunning;
    });
    return raceRunning == events.end() ? 0 : raceRunning->timeMs;
}

bool IsPlaceableScriptTime(std::uint64_t timeMs, std::int32_t raceStartMs, std::uint32_t tickMs)
{
    // The sandbox's own bound: a time placed here is one its timeline takes.
    constexpr auto kLatestTimeMs = static_cast<std::uint64_t>(vantorel::experimental::PhysicsSandboxLatestInputTimeMs);
    if (tickMs == 0 || raceStartMs < 0) {
        return false;
    }
    const auto offsetMs = static_cast<std::uint64_t>(raceStartMs) + tickMs;
    // The time is compared with the room left instead of being added to the offset, so a huge time
    // cannot wrap; the first test keeps the subtraction from going below zero.
    return offsetMs <= kLatestTimeMs && timeMs <= kLatestTimeMs - offsetMs;
}

std::string UnplaceableTimeMessage(const DebuggerInputScriptEvent& event)
{
    return "Line " + std::to_string(event.line) + ": input time " + FormatScriptSeconds(event.timeMs) +
           " s cannot be represented on the simulation timeline.";
}

}  // namespace quenwick::input_script
