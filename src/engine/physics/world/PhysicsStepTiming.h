#pragma once

#include "engine/core/Types.h"

// The tick length and the substep count of the physics step, in binary32.

// The scheme period in milliseconds, read as a signed 32-bit count, times
// 0.001. A 10 ms period gives 0x3C23D70B, one unit above the binary32 nearest
// to 0.01.
float SecondsFromMwTimeForPhysicsStep2(u32 schemePeriod);

// trunc(((linear + angular) * dt) / maxStepDistance) + 1, the truncation
// wrapping modulo 2^32 (a non-finite quotient truncates to 0). Not limited;
// the step caps it at CHmsZoneDynamic_PhysicsStep2MaxSubsteps.
u32 ComputeSubstepCount(float linearSpeedLength, float angularSpeedLength, float dt, float maxStepDistance);
