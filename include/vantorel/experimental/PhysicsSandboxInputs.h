#pragma once

#include <cstdint>
#include <vector>

namespace vantorel::experimental {

// The numbers are the replay format's input actions.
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
    // Active, yet not a canonical press.
    NonCanonicalActive = 2,
};

// Gas and Steer take analog values in [-65536, 65536], Unmapped none, the
// other actions switches.
struct PhysicsSandboxInputValue {
    PhysicsSandboxInputValueKind kind = PhysicsSandboxInputValueKind::None;
    PhysicsSandboxSwitchState switchState = PhysicsSandboxSwitchState::Released;
    std::int32_t analog = 0;
};

// Times are race times in ms: 0 ends the countdown, negative times lie in it.
// Lists keep non-decreasing times; equal times keep their order.
struct PhysicsSandboxInputEvent {
    std::int32_t timeMs = 0;
    PhysicsSandboxInputAction action = PhysicsSandboxInputAction::Unmapped;
    PhysicsSandboxInputValue value;
};

using PhysicsSandboxInputEvents = std::vector<PhysicsSandboxInputEvent>;

// The latest race time an input may have: the replay clock it is kept on
// runs 100000 ms ahead and stops at 2147483647 ms.
inline constexpr std::int32_t PhysicsSandboxLatestInputTimeMs = 2147483647 - 100000;

}  // namespace vantorel::experimental
