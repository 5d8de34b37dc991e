#pragma once

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <cstdint>
#include <vector>

// Operations on lists of sandbox input events. Every mutator of the search
// builds its candidates with these, so their exact results (the order of
// events at equal times included) decide which candidates exist. All sorts
// are stable.
namespace quenwick {

using InputEvent = vantorel::experimental::PhysicsSandboxInputEvent;
using InputAction = vantorel::experimental::PhysicsSandboxInputAction;
using InputValueKind = vantorel::experimental::PhysicsSandboxInputValueKind;
using SwitchState = vantorel::experimental::PhysicsSandboxSwitchState;
using InputEventList = vantorel::experimental::PhysicsSandboxInputEvents;

// Analog steering and gas values; -65536 is full left.
inline constexpr std::int32_t kMinimumAnalogInput = -65536;
inline constexpr std::int32_t kMaximumAnalogInput = 65536;

constexpr bool IsAnalogInputValid(std::int64_t value)
{
    return value >= kMinimumAnalogInput && value <= kMaximumAnalogInput;
}

// Replaces every event of [minimumTimeMs, maximumTimeMs] by `events`, which
// are inserted as they are.
struct InputEventWindow {
    std::int64_t minimumTimeMs = 0;
    std::int64_t maximumTimeMs = 0;
    InputEventList events;
};

// Rounds down to a multiple of the tick; times at or below 0 give 0, a tick
// of 0 leaves the time alone.
std::int64_t SnapTimeToTick(std::int64_t timeMs, std::uint32_t tickMs);

std::int64_t ClampAnalogInput(std::int64_t value);

// Switch states compare as stored, so Pressed and NonCanonicalActive differ.
bool SameInputEvent(const InputEvent& a, const InputEvent& b);

// Stable, by time only.
void SortInputEventsByTime(InputEventList& events);

// On a list sorted by time: one event per (time, action) pair remains,
// standing where the pair first occurred with the values of its last
// occurrence.
void MergeSameTimeActions(InputEventList& events);

// Brings a list into canonical form: snapped times, clamped analog values,
// switch states 0 or 1, sorted, and same-time actions merged.
void NormalizeInputEvents(InputEventList& events, std::uint32_t tickMs);

// Folds SteerLeft and SteerRight switches into one analog Steer track.
void ConvertSteeringToAnalog(InputEventList& events);

// The base before the boundary, then the candidate's own events from the
// boundary on, normalised.
void ReplaceInputSuffix(InputEventList& candidate, const InputEventList& base, std::uint32_t tickMs,
                        std::int64_t boundaryTimeMs);

// The length difference plus the positions at which the events differ.
std::uint64_t CountInputEventChanges(const InputEventList& a, const InputEventList& b);

// The window functions need a base sorted by time.
InputEventList ApplyInputWindow(const InputEventList& base, const InputEventWindow& window);
std::uint64_t AppliedInputWindowSize(const InputEventList& base, const InputEventWindow& window);
std::uint64_t CountInputWindowChanges(const InputEventList& base, const InputEventWindow& window);

// A tick of 0 skips the alignment test.
bool IsNormalizedInputEventList(const InputEventList& events, std::uint32_t tickMs);

// The latest analog Steer at or before the time (the last in list order among
// equal times); 0 when there is none. The list need not be sorted.
std::int32_t SteeringValueAt(const InputEventList& events, std::int64_t timeMs);

// Whether the latest switch event of the action at or before the time holds it down.
bool SwitchStateAt(const InputEventList& events, InputAction action, std::int64_t timeMs);

}  // namespace quenwick
