#pragma once

#include "inputs/events/InputEventList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Input scripts: the text form of a run's inputs, one timed command per line,
// times in seconds after the race start:
//
//     0.00 press up
//     1.23 steer -65536   # full left
//     2.50 rel up
//
// Read, placed on a loaded scenario's timeline, and written back.
namespace quenwick {

// Scripts are read whole; a file beyond this is refused unread. A run with an
// event every tick for an hour takes a few megabytes.
inline constexpr std::size_t kMaximumInputScriptBytes = std::size_t{16} << 20;

// One script line.
struct DebuggerInputScriptEvent {
    // After the race start, a multiple of 10.
    std::uint64_t timeMs = 0;
    // Accelerate, Gas, Brake, Steer, SteerLeft, SteerRight or Respawn.
    InputAction action = InputAction::Unmapped;
    // Switch or Analog.
    InputValueKind kind = InputValueKind::None;
    bool pressed = false;
    std::int32_t analog = 0;
    // 1-based, counting empty and comment lines.
    std::uint64_t line = 0;
};

// A result whose error is present is a failure; its events are not used.
struct DebuggerInputScriptParseResult {
    std::vector<DebuggerInputScriptEvent> events;
    std::optional<std::string> error;
};

struct DebuggerInputMergeResult {
    InputEventList events;
    std::optional<std::string> error;
};

// Stops at the first bad line; its message names the line ("Line 3: ...").
DebuggerInputScriptParseResult ParseDebuggerInputScript(std::string_view text);

// What reading the script and then placing it on a scenario whose race
// starts at 0 would report first, without keeping its events: the first bad
// line, else the first time the timeline cannot hold. Nothing for a script
// that places.
std::optional<std::string> CheckDebuggerInputScript(std::string_view text, std::uint32_t tickMs);

// Places the script on the canonical inputs of a loaded scenario: a script
// time t lands at race start + tick + t. From the race start on, the
// scenario's own driving and respawn events give way to the script's.
DebuggerInputMergeResult MergeDebuggerInputScript(const InputEventList& canonicalInputs,
                                                  const std::vector<DebuggerInputScriptEvent>& script,
                                                  std::uint32_t tickMs);

// The events from the race start up to the first finish line, as script text
// (lines joined by line feeds, none after the last). Throws
// std::invalid_argument on an analog Steer or Gas value out of range.
std::string FormatDebuggerInputScript(const InputEventList& events);

}  // namespace quenwick
