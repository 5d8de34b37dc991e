#pragma once

#include "inputs/events/InputEventList.h"

#include <cstdint>
#include <string>

namespace quenwick {
struct DebuggerInputScriptEvent;
}

// What reading, merging and writing scripts share about script times.
namespace quenwick::input_script {

// Whole seconds, '.', two digits of hundredths: 1230 ms is "1.23".
std::string FormatScriptSeconds(std::uint64_t timeMs);

// The time of the list's first RaceRunning event, in list order; 0 without one.
std::int32_t RaceStartOf(const InputEventList& events);

// Whether a script time lands on the simulation's timeline: at race start +
// tick + time, no later than the sandbox's latest input time.
bool IsPlaceableScriptTime(std::uint64_t timeMs, std::int32_t raceStartMs, std::uint32_t tickMs);

// "Line N: input time ... s cannot be represented ..." for that event.
std::string UnplaceableTimeMessage(const DebuggerInputScriptEvent& event);

}  // namespace quenwick::input_script
