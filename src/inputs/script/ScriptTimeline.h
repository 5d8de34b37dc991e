#pragma once

#include "inputs/events/InputEventList.h"

#include <cstdint>
#include <string>

// What reading, merging and writing scripts share about script times.
namespace quenwick::input_script {

// Whole seconds, '.', two digits of hundredths: 1230 ms is "1.23".
std::string FormatScriptSeconds(std::uint64_t timeMs);

// The time of the list's first RaceRunning event, in list order; 0 without one.
std::int32_t RaceStartOf(const InputEventList& events);

}  // namespace quenwick::input_script
