/*
 * Converts the scheme period to seconds and derives how many substeps a body's motion needs within
 * one tick.
 */
#include "engine/physics/world/PhysicsStepTiming.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

float SecondsFromMwTimeForPhysicsStep2(u32 schemePeriod)
{
    const s32 milliseconds = static_cast<s32>(schemePeriod);
    return Binary32::FromDouble(static_cast<double>(milliseconds)) * CHmsZoneDynamic_MwTimeToSeconds;
}

u32 ComputeSubstepCount(float linearSpeedLength, float angularSpeedLength, float dt, float maxStepDistance)
{
    const float sum = linearSpeedLength + angularSpeedLength;
    // Speeds 30 and 2 over 0.01 s with a step distance of 0.1 give 3.2, hence 4 substeps.
    const float scaled = (sum * dt) / maxStepDistance;
    return Binary32::TruncateToUint32Modulo(scaled) + 1u;
}
