/*
 * Gives the input tests short ways to build events, and gives GoogleTest the means to compare and
 * print them. The builders set only the value field that belongs to the kind and leave the other
 * at its default, which matters because the equality below looks at both. Values are taken as they
 * are, so tests can also build events that are out of range.
 */
#pragma once

#include "inputs/events/InputEventList.h"

#include <cstdint>
#include <ostream>

// Short constructors of input events for the tests, their comparison field
// by field and their printing.
namespace quenwick::test {

inline InputEvent Analog(InputAction action, std::int32_t timeMs, std::int32_t value)
{
    InputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    event.value.kind = InputValueKind::Analog;
    event.value.analog = value;
    return event;
}

inline InputEvent Steer(std::int32_t timeMs, std::int32_t value) { return Analog(InputAction::Steer, timeMs, value); }
inline InputEvent Gas(std::int32_t timeMs, std::int32_t value) { return Analog(InputAction::Gas, timeMs, value); }

inline InputEvent Switch(InputAction action, std::int32_t timeMs, SwitchState state)
{
    InputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    event.value.kind = InputValueKind::Switch;
    event.value.switchState = state;
    return event;
}

// Uses the canonical pressed state. Tests that need NonCanonicalActive call Switch directly.
inline InputEvent Press(InputAction action, std::int32_t timeMs)
{
    return Switch(action, timeMs, SwitchState::Pressed);
}

inline InputEvent Release(InputAction action, std::int32_t timeMs)
{
    return Switch(action, timeMs, SwitchState::Released);
}

}  // namespace quenwick::test

namespace vantorel::experimental {

// Stricter than SameInputEvent: a leftover value that the kind does not use makes two events
// differ here. GoogleTest and the list comparison find this operator through the namespace of the
// event type.
inline bool operator==(const PhysicsSandboxInputEvent& a, const PhysicsSandboxInputEvent& b)
{
    return a.timeMs == b.timeMs && a.action == b.action && a.value.kind == b.value.kind &&
           a.value.switchState == b.value.switchState && a.value.analog == b.value.analog;
}

// GoogleTest calls this by name when a comparison fails. Enums are printed as numbers, so a kind
// without an enumerator, such as 7, still shows up.
inline void PrintTo(const PhysicsSandboxInputEvent& event, std::ostream* out)
{
    *out << "{" << event.timeMs << " ms, action " << static_cast<int>(event.action) << ", kind "
         << static_cast<int>(event.value.kind) << ", switch " << static_cast<int>(event.value.switchState)
         << ", analog " << event.value.analog << "}";
}

}  // namespace vantorel::experimental
