#pragma once

#include "engine/core/Types.h"

// What a control plan is laid from: one input, reduced to what laying the
// ticks reads. The replay's recorded events and the sandbox's edited ones
// are each converted into these once, when they are stored.
enum class ReplayControlInputAction : u8 {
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

// Full scale of analog steering and gas: values lie in [-65536, 65536].
inline constexpr s32 ReplayControlAnalogFullScale = 65536;

// Where a physics sandbox's race time 0 lies on the input clock; the GPU
// search's inputs come in race time and are held on this clock.
inline constexpr u32 SandboxRaceStartInputTimeMs = 100000;

struct ReplayControlInputEvent {
    // On the input clock, where the race starts at the plan's input time base.
    u32 timeMs = 0;
    ReplayControlInputAction action = ReplayControlInputAction::Unmapped;
    // A switch held: pressed, or recorded with a value other than a press.
    bool active = false;
    // A switch pressed with the value a press records.
    bool canonicalPress = false;
    // Of analog actions; 0 for the others.
    s32 analogValue = 0;

    friend bool operator==(const ReplayControlInputEvent&, const ReplayControlInputEvent&) = default;
};
