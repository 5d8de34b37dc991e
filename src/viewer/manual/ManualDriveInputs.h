#pragma once

#include "viewer/runs/RaceViewerFrame.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <cstdint>
#include <optional>

namespace quenwick::viewer {

// The two control channels a takeover hands to the keys one by one.
enum class ManualDriveChannel : std::uint8_t { Steering, Longitudinal };

// Steer, SteerLeft, SteerRight; Accelerate, Gas, Brake.
bool IsChannelAction(vantorel::experimental::PhysicsSandboxInputAction action, ManualDriveChannel channel);

// The inputs a drive feeds the sandbox: the base list, without the events of
// each taken-over channel after its takeover time, then the recorded keys,
// sorted stably by time.
vantorel::experimental::PhysicsSandboxInputEvents ComposeManualDriveInputs(
    const vantorel::experimental::PhysicsSandboxInputEvents& baseInputs, bool takeoverActive,
    std::optional<std::int32_t> steeringTakeoverTimeMs, std::optional<std::int32_t> longitudinalTakeoverTimeMs,
    const vantorel::experimental::PhysicsSandboxInputEvents& manualInputs);

// Inputs that reproduce a run's recorded gas, brake and steering, for a run
// that carries no inputs of its own.
vantorel::experimental::PhysicsSandboxInputEvents InputsFromFrames(const RaceViewerFrames& frames);

// The base events, then every source event not already among them, sorted
// stably by time.
vantorel::experimental::PhysicsSandboxInputEvents WithMissingEventsOf(
    vantorel::experimental::PhysicsSandboxInputEvents base,
    const vantorel::experimental::PhysicsSandboxInputEvents& source);

// What taking a channel over at that time adds before the first key: the
// channel's analog value and every switch the base inputs hold by then,
// released, so the key alone drives the channel from there.
vantorel::experimental::PhysicsSandboxInputEvents TakeoverReleaseEvents(
    const vantorel::experimental::PhysicsSandboxInputEvents& baseInputs, ManualDriveChannel channel,
    std::int32_t timeMs);

vantorel::experimental::PhysicsSandboxInputEvent SwitchEvent(std::int32_t timeMs,
                                                             vantorel::experimental::PhysicsSandboxInputAction action,
                                                             bool pressed);
vantorel::experimental::PhysicsSandboxInputEvent AnalogEvent(std::int32_t timeMs,
                                                             vantorel::experimental::PhysicsSandboxInputAction action,
                                                             std::int32_t value);

}  // namespace quenwick::viewer
