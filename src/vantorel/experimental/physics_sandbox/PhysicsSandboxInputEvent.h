#pragma once

#include <cstdint>

// One input event of a sandbox's input timeline: the record that scripts, the
// sandbox, the search and the viewer pass around. The numbers of the three
// enumerations are stored and compared as they stand.
namespace vantorel::experimental {

// The numbers equal those of the replay input model's action kinds.
enum class PhysicsSandboxInputAction : std::uint8_t {
    Unmapped = 0,
    Accelerate = 1,
    Gas = 2,
    Brake = 3,
    Steer = 4,
    SteerLeft = 5,
    SteerRight = 6,
    RaceRunning = 7,
    FinishLine = 8,
    Respawn = 9,
};

enum class PhysicsSandboxInputValueKind : std::uint8_t {
    None = 0,
    Switch = 1,
    Analog = 2,
};

enum class PhysicsSandboxSwitchState : std::uint8_t {
    Released = 0,
    Pressed = 1,
    // Active, but not a canonical press.
    NonCanonicalActive = 2,
};

// Analog steering and gas values; -65536 is full left.
inline constexpr std::int32_t kMinimumAnalogInput = -65536;
inline constexpr std::int32_t kMaximumAnalogInput = 65536;

constexpr bool IsAnalogInputValueValid(std::int64_t value)
{
    return value >= kMinimumAnalogInput && value <= kMaximumAnalogInput;
}

struct PhysicsSandboxInputValue {
    PhysicsSandboxInputValueKind kind = PhysicsSandboxInputValueKind::None;
    PhysicsSandboxSwitchState switchState = PhysicsSandboxSwitchState::Released;
    std::int32_t analog = 0;

    bool operator==(const PhysicsSandboxInputValue&) const = default;
};

struct PhysicsSandboxInputEvent {
    // Race time: 0 is the end of the pre-start countdown, earlier times are negative.
    std::int32_t timeMs = 0;
    PhysicsSandboxInputAction action = PhysicsSandboxInputAction::Unmapped;
    PhysicsSandboxInputValue value;

    // Field by field; the search's own comparison of events lies elsewhere.
    bool operator==(const PhysicsSandboxInputEvent&) const = default;
};

}  // namespace vantorel::experimental
