/*
 * Numbers the quantities a condition program can load, vectors first, then scalars.
 */
#pragma once

#include "engine/core/Types.h"

namespace vantorel::simulation {

// The state quantities a condition reads; the numbers cross to the device
// as they are.
enum class ConditionValueCode : u32 {
    // Codes 0 to 7 are the vectors: IsConditionVectorCode tests only value <=
    // PreviousAngularVelocity, so a scalar must not go among them.
    Position = 0,
    PreviousPosition,
    Velocity,
    PreviousVelocity,
    LocalVelocity,
    PreviousLocalVelocity,
    AngularVelocity,
    PreviousAngularVelocity,
    Yaw,
    Pitch,
    Roll,
    PreviousYaw,
    PreviousPitch,
    PreviousRoll,
    Speed,
    PreviousSpeed,
    LocalSpeed,
    PreviousLocalSpeed,
    FreeWheeling,
    LateralContact,
    Sliding,
    Gear,
    Rpm,
    TurningRate,
    TurboType,
    TurboBoostFactor,
    // Each wheel group stays four consecutive codes, since the reader subtracts its first: 28 - 26
    // gives wheel 2.
    WheelGroundContact0,
    WheelGroundContact1,
    WheelGroundContact2,
    WheelGroundContact3,
    WheelSliding0,
    WheelSliding1,
    WheelSliding2,
    WheelSliding3,
    WheelSurface0,
    WheelSurface1,
    WheelSurface2,
    WheelSurface3,
    Iterations,
    LastImprovementTime,
    LastRestartTime,
    CurrentTime,
    CheckpointCount,
};
// Adding or removing a code above moves this one off 42 and stops the build.
static_assert(static_cast<u32>(ConditionValueCode::CheckpointCount) == 42);

}  // namespace vantorel::simulation
