#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"

namespace scene_vehicle_car {

// The car's speed as the gearbox weighs it: sideways and vertical speed count less.
VANTOREL_HOST_DEVICE inline float TransmissionWeightedSpeed(const GmVec3& localSpeed)
{
    namespace dynamics = SceneVehicleCarDynamics;
    const GmVec3& speed = localSpeed;
    return GmMath::Sqrt((speed.z * speed.z + (dynamics::LegacyEngineWeightedSpeedXScale * speed.x) * speed.x)
                        + (dynamics::LegacyEngineWeightedSpeedYScale * speed.y) * speed.y);
}

// The engine of the cars without geared drive over dt. On the ground the
// engine speed follows what the wheels impose and the gearbox shifts on the
// gear table's thresholds; in the air it follows the pedal. gears gives
// GearRatio, UpshiftThreshold and DownshiftThreshold of a gear.
template <typename GearTable>
VANTOREL_HOST_DEVICE inline void IntegrateLegacyEngine(SEngine& engine, const GmVec3& localSpeed, float engineSpeedNorm,
                                                       const GearTable& gears, float input, float dt, bool blocked)
{
    namespace dynamics = SceneVehicleCarDynamics;
    input = GmMath::Abs(input);
    const bool groundReady = !blocked && !(engine.shiftCooldown > 0.0f);
    const s32 storedGear = engine.gearIndex;
    const s32 ratioIndex = storedGear == 0 || storedGear == 1 ? 0 : storedGear - 1;
    const float target =
        (TransmissionWeightedSpeed(localSpeed) / (engineSpeedNorm * dynamics::LegacyEngineSpeedNormScale))
        * gears.GearRatio(ratioIndex);

    if (groundReady) {
        input = target;
        s32 gear = storedGear;
        if (!engine.useLowSpeedGateB) {
            if (storedGear == 0) {
                gear = 1;
            } else if (gears.UpshiftThreshold(ratioIndex) < target && storedGear < dynamics::LegacyEngineHighestGear) {
                gear = storedGear + 1;
            } else if (target < gears.DownshiftThreshold(ratioIndex) && storedGear > 1) {
                gear = storedGear - 1;
            }
        } else if (storedGear != 0) {
            gear = 0;
        }
        if (gear != storedGear) {
            engine.gearIndex = gear;
            engine.shiftCooldown = dynamics::LegacyEngineGearChangeCooldown;
        }
    }

    float& memory = engine.engineInputMemory;
    const float maximum = engine.engineInputMax;
    if (!groundReady && !(engine.shiftCooldown < 0.0f) && !(dt + dt < engine.shiftCooldown)) {
        memory = memory - (maximum * dt) * dynamics::LegacyEngineCooldownDecayScale;
    }
    const float rate = groundReady ? dynamics::LegacyEngineGroundInputRate : dynamics::LegacyEngineAirborneInputRate;
    memory = memory + (((maximum * input) - memory) * dt) * rate;
}

}  // namespace scene_vehicle_car
