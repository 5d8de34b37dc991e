#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/control/ReplayControlTick.h"

// The car's input channels as a run holds them: the digital keys, the
// analog axes and the input-clock time of each channel's latest event.
// Laying a control plan and the GPU kernels' tick decoding both hold their
// inputs in this one form, so a candidate's controls on the device are the
// reference's by construction.
struct HeldInputChannels {
    bool accelerate = false;
    bool brake = false;
    bool steerRight = false;
    bool steerLeft = false;
    s32 steerLeftTime = 0;
    s32 steerRightTime = 0;
    s32 steerTime = 0;
    s32 steerValue = 0;
    s32 accelerateTime = 0;
    s32 brakeTime = 0;
    s32 gasTime = 0;
    s32 gasValue = 0;
};

namespace held_input_channels_detail {

// Below this magnitude an analog steer tied with a digital key's time does
// not take over from released keys.
inline constexpr s32 SteerTieThreshold = 655;
// Analog gas beyond 0.3 of full scale opens a gate: negative accelerates.
inline constexpr s32 GasGateThreshold = 19661;

VANTOREL_HOST_DEVICE inline s32 Later(s32 a, s32 b)
{
    return a < b ? b : a;
}

VANTOREL_HOST_DEVICE inline s32 Magnitude(s32 value)
{
    return value < 0 ? -value : value;
}

// The stunt rules' change time of one action: its input time moved onto the
// simulation clock, 0 at or before the clock's start.
VANTOREL_HOST_DEVICE inline u32 StuntChangeTime(s32 inputTimeMs, u32 validationPrestartMs, u32 inputTimeBaseMs)
{
    const u64 shifted = static_cast<u64>(validationPrestartMs) + static_cast<u32>(inputTimeMs);
    if (shifted <= inputTimeBaseMs) {
        return 0;
    }
    const u64 change = shifted - inputTimeBaseMs;
    return change > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(change);
}

// ReplayStuntInputState in plain words, which device code can write.
struct StuntInputWords {
    u32 lastChangeTimeMs[static_cast<u32>(ReplayStuntInputAction::Count)];
};
static_assert(sizeof(StuntInputWords) == sizeof(ReplayStuntInputState));

}  // namespace held_input_channels_detail

// One input event on the input clock. Actions without a channel change nothing.
VANTOREL_HOST_DEVICE inline void ApplyHeldInput(HeldInputChannels& held, ReplayControlInputAction action, u32 timeMs,
                                                bool active, s32 analogValue)
{
    const auto time = static_cast<s32>(timeMs);
    switch (action) {
    case ReplayControlInputAction::Accelerate:
        held.accelerate = active;
        held.accelerateTime = time;
        break;
    case ReplayControlInputAction::Gas:
        held.gasValue = analogValue;
        held.gasTime = time;
        break;
    case ReplayControlInputAction::Brake:
        held.brake = active;
        held.brakeTime = time;
        break;
    case ReplayControlInputAction::Steer:
        held.steerValue = analogValue;
        held.steerTime = time;
        break;
    case ReplayControlInputAction::SteerLeft:
        held.steerLeft = active;
        held.steerLeftTime = time;
        break;
    case ReplayControlInputAction::SteerRight:
        held.steerRight = active;
        held.steerRightTime = time;
        break;
    default:
        break;
    }
}

// The newest input of an axis wins; at equal times the keys win over the
// analog axis while one is held.
VANTOREL_HOST_DEVICE inline ReplayVehicleControlState HeldControls(const HeldInputChannels& held)
{
    using namespace held_input_channels_detail;
    ReplayVehicleControlState controls;

    const s32 digitalSteerTime = Later(held.steerLeftTime, held.steerRightTime);
    const bool keysUp = !held.steerLeft && !held.steerRight;
    const bool analogSteers = held.steerTime > digitalSteerTime ||
                              (held.steerTime == digitalSteerTime && keysUp && Magnitude(held.steerValue) > SteerTieThreshold);
    if (analogSteers) {
        controls.steering = static_cast<float>(held.steerValue) / static_cast<float>(ReplayControlAnalogFullScale);
    } else if (held.steerLeft) {
        controls.steering = -1.0f;
    } else if (held.steerRight) {
        controls.steering = 1.0f;
    }

    const s32 digitalGateTime = Later(held.accelerateTime, held.brakeTime);
    const bool analogGas =
        held.gasTime > digitalGateTime || (held.gasTime == digitalGateTime && !held.accelerate && !held.brake);
    if (analogGas) {
        controls.lowSpeedGateA = held.gasValue <= -GasGateThreshold ? 1.0f : 0.0f;
        controls.lowSpeedGateB = held.gasValue >= GasGateThreshold ? 1.0f : 0.0f;
    } else {
        controls.lowSpeedGateA = held.accelerate ? 1.0f : 0.0f;
        controls.lowSpeedGateB = held.brake ? 1.0f : 0.0f;
    }
    return controls;
}

// Latest changes in simulation time: input time + prestart - base, 0 at or
// before time 0.
VANTOREL_HOST_DEVICE inline ReplayStuntInputState HeldStuntInput(const HeldInputChannels& held,
                                                                 u32 validationPrestartMs, u32 inputTimeBaseMs)
{
    using namespace held_input_channels_detail;
    using Action = ReplayStuntInputAction;
    StuntInputWords words{};
    const auto set = [&](Action action, s32 time) {
        words.lastChangeTimeMs[static_cast<u32>(action)] = StuntChangeTime(time, validationPrestartMs, inputTimeBaseMs);
    };
    set(Action::SteerLeft, held.steerLeftTime);
    set(Action::SteerRight, held.steerRightTime);
    set(Action::Steer, held.steerTime);
    set(Action::Accelerate, held.accelerateTime);
    set(Action::Brake, held.brakeTime);
    set(Action::Gas, held.gasTime);
    return vantorel::BitCast<ReplayStuntInputState>(words);
}
