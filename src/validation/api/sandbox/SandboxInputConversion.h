#pragma once

#include "engine/core/Types.h"
#include "format/replay/ReplayInputTimeline.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <optional>
#include <vector>

// Sandbox inputs and the replay's: the replay clock is the race clock
// shifted by the input time base.
namespace vantorel::detail {

inline constexpr s64 SandboxInputTimeBaseMs = SandboxRaceStartInputTimeMs;
static_assert(experimental::PhysicsSandboxLatestInputTimeMs + SandboxInputTimeBaseMs == 0x7FFFFFFF,
              "the latest input time is the replay clock's last");

// Number for number; anything else is Unmapped.
experimental::PhysicsSandboxInputAction ToSandboxAction(DodoFormat::ReplayInputActionKind action) noexcept;
DodoFormat::ReplayInputActionKind FromSandboxAction(experimental::PhysicsSandboxInputAction action) noexcept;

experimental::PhysicsSandboxInputValue ToSandboxValue(const DodoFormat::ReplayInputActionValue& value) noexcept;
// An unknown kind or switch state gives a none value.
DodoFormat::ReplayInputActionValue FromSandboxValue(const experimental::PhysicsSandboxInputValue& value) noexcept;

// Time, action, value kind, switch state and analog value, whatever the kind.
bool SameInputEvent(const experimental::PhysicsSandboxInputEvent& left,
                    const experimental::PhysicsSandboxInputEvent& right) noexcept;

// The event's time on the replay's input clock.
s64 AbsoluteInputTimeMs(const experimental::PhysicsSandboxInputEvent& event) noexcept;
// Whether a replay input timeline would hold the event: a time within 31
// bits, the value of the kind its action carries, an analog value in range.
bool FitsReplayInputTimeline(const experimental::PhysicsSandboxInputEvent& event) noexcept;
// What a control plan is laid from; for an event on the unsigned input
// clock, read as a replay's event with FromSandboxAction and FromSandboxValue.
ReplayControlInputEvent ControlInputEventOf(const experimental::PhysicsSandboxInputEvent& event) noexcept;

// The replay's events on the race clock, in order; none when a time leaves
// the signed 32-bit range.
std::optional<experimental::PhysicsSandboxInputEvents> SandboxEventsOfReplay(
    const std::vector<DodoFormat::ReplayInputEvent>& events);
// A canonical run's single input: the race-running switch pressed at 0 ms.
experimental::PhysicsSandboxInputEvents CanonicalSandboxEvents();

}  // namespace vantorel::detail
