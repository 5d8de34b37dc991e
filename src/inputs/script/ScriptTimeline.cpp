#include "inputs/script/ScriptTimeline.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace quenwick::input_script {

std::string FormatScriptSeconds(std::uint64_t timeMs)
{
    char text[32];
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

}  // namespace quenwick::input_script
