#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"

// The physics tick's clock: its length in seconds and how many substeps the
// body's speed splits it into, in the reference step's binary32 arithmetic.
namespace vantorel::simulation::gpu_kernels {

inline constexpr float MwTimeToSeconds = 0.001f;
inline constexpr u32 MaxPhysicsSubsteps = 1000;

// The scheme period read as a signed count of milliseconds, times 0.001.
VANTOREL_HOST_DEVICE inline float PhysicsTickSeconds(u32 schemePeriodMs)
{
    const s32 milliseconds = static_cast<s32>(schemePeriodMs);
    return Binary32::NarrowDouble(static_cast<double>(milliseconds)) * MwTimeToSeconds;
}

// Truncated toward zero with the magnitude wrapped modulo 2^32 and negated
// for a set sign bit; zero for magnitudes of 2^64 and above and non-finite
// values, as the reference's integer conversion does.
VANTOREL_HOST_DEVICE inline u32 TruncateToUint32Wrapping(float value)
{
    const u32 bits = BitCast<u32>(value);
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127;
    if (exponent < 0 || exponent >= 64) {
        return 0;
    }
    const u64 significand = (bits & 0x7FFFFFu) | (u32{1} << 23);
    const u64 magnitude = exponent >= 23 ? significand << (exponent - 23) : significand >> (23 - exponent);
    const u32 low = static_cast<u32>(magnitude);
    return (bits & 0x80000000u) != 0 ? 0u - low : low;
}

// trunc(((linear + angular) * dt) / maxStepDistance) + 1, capped.
VANTOREL_HOST_DEVICE inline u32 PhysicsSubstepCount(float linearSpeedLength, float angularSpeedLength, float dt,
                                                    float maxStepDistance)
{
    const float scaled = ((linearSpeedLength + angularSpeedLength) * dt) / maxStepDistance;
    const u32 count = TruncateToUint32Wrapping(scaled) + 1u;
    return count < MaxPhysicsSubsteps ? count : MaxPhysicsSubsteps;
}

// The length of every substep but the last; the last takes what the others
// left, reduced one split at a time.
VANTOREL_HOST_DEVICE inline float PhysicsSubstepSplit(float dt, u32 substeps)
{
    return dt / Binary32::NarrowDouble(static_cast<double>(substeps));
}

}  // namespace vantorel::simulation::gpu_kernels
