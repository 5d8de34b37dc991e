#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarGearedEngine.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The car's engine over a tick. Without the geared drive: the gear chosen
// from the speed the wheels impose, the shift cooldown, and the engine speed
// following the wheels on the ground and the pedal in the air; the geared
// drive's is the engine's shared step. Over the candidate's vehicle record
// and the gear tables of the static configuration.
namespace vantorel::simulation::gpu_kernels {

namespace engine_constants = vehicle_constants;

// Entry gear of a gear table; 0 past its end (and for a negative gear).
VANTOREL_HOST_DEVICE inline float GearTableValue(const CudaVehicleTuning& tuning, const float* transmissionValues,
                                                 CudaTransmissionArrayId table, s32 gear)
{
    const CudaTransmissionArray& slice = tuning.gearedDrive.transmissionArrays[static_cast<u32>(table)];
    const u32 index = static_cast<u32>(gear);
    return index < slice.valueCount ? transmissionValues[slice.firstValue + index] : 0.0f;
}

VANTOREL_HOST_DEVICE inline bool HasGroundContact(const CudaVehicleState& car)
{
    for (u32 w = 0; w < car.wheels.count; ++w) {
        if (car.wheels.values[w].realTime.contactPresent) {
            return true;
        }
    }
    return false;
}

// The car's speed as the gearbox weighs it: sideways and vertical speed count less.
VANTOREL_HOST_DEVICE inline float TransmissionWeightedSpeed(const CudaVehicleState& car)
{
    namespace k = engine_constants;
    const GmVec3& speed = car.gearedDrive.localSpeed;
    return binary32_portable::Sqrt((speed.z * speed.z + (k::WeightedSpeedXScale * speed.x) * speed.x) +
                                   (k::WeightedSpeedYScale * speed.y) * speed.y);
}

namespace vehicle_powertrain_detail {

VANTOREL_HOST_DEVICE inline void IntegrateLegacyEngine(CudaVehicleState& car, const CudaVehicleTuning& tuning,
                                                       const float* transmissionValues, float input, float dt,
                                                       bool blocked)
{
    namespace k = engine_constants;
    scene_vehicle_car::SEngine& engine = car.engine;
    input = GmMath::Abs(input);
    const bool groundReady = !blocked && !(engine.shiftCooldown > 0.0f);
    const s32 storedGear = engine.gearIndex;
    const s32 ratioIndex = storedGear == 0 || storedGear == 1 ? 0 : storedGear - 1;
    const float target = (TransmissionWeightedSpeed(car) / (tuning.engineSpeedNorm * k::SpeedNormScale)) *
                         GearTableValue(tuning, transmissionValues, CudaTransmissionArrayId::GearSpeedRatio, ratioIndex);

    if (groundReady) {
        input = target;
        s32 gear = storedGear;
        if (!engine.useLowSpeedGateB) {
            if (storedGear == 0) {
                gear = 1;
            } else if (GearTableValue(tuning, transmissionValues, CudaTransmissionArrayId::UpshiftThreshold,
                                      ratioIndex) < target &&
                       storedGear < k::HighestGear) {
                gear = storedGear + 1;
            } else if (target < GearTableValue(tuning, transmissionValues, CudaTransmissionArrayId::DownshiftThreshold,
                                               ratioIndex) &&
                       storedGear > 1) {
                gear = storedGear - 1;
            }
        } else if (storedGear != 0) {
            gear = 0;
        }
        if (gear != storedGear) {
            engine.gearIndex = gear;
            engine.shiftCooldown = k::GearChangeCooldown;
        }
    }

    float& memory = engine.engineInputMemory;
    const float maximum = engine.engineInputMax;
    if (!groundReady && !(engine.shiftCooldown < 0.0f) && !(dt + dt < engine.shiftCooldown)) {
        memory = memory - (maximum * dt) * k::CooldownDecayScale;
    }
    const float rate = groundReady ? k::GroundInputRate : k::AirborneInputRate;
    memory = memory + (((maximum * input) - memory) * dt) * rate;
}

VANTOREL_HOST_DEVICE inline void ClampEngineInput(scene_vehicle_car::SEngine& engine)
{
    float& memory = engine.engineInputMemory;
    if (memory <= 0.0f) {
        memory = 0.0f;
    } else if (!(engine.engineInputMax > memory)) {
        memory = engine.engineInputMax;
    }
}

struct GearTables {
    const CudaVehicleTuning& tuning;
    const float* values;
    VANTOREL_HOST_DEVICE float GearRatio(s32 gear) const
    {
        return GearTableValue(tuning, values, CudaTransmissionArrayId::GearSpeedRatio, gear);
    }
    VANTOREL_HOST_DEVICE float UpshiftThreshold(s32 gear) const
    {
        return GearTableValue(tuning, values, CudaTransmissionArrayId::UpshiftThreshold, gear);
    }
    VANTOREL_HOST_DEVICE float DownshiftThreshold(s32 gear) const
    {
        return GearTableValue(tuning, values, CudaTransmissionArrayId::DownshiftThreshold, gear);
    }
};

}  // namespace vehicle_powertrain_detail

// The engine over dt with the pedal of the car's direction as input: the
// geared drive's own, or the older models'.
VANTOREL_HOST_DEVICE inline void IntegrateEngine(CudaVehicleState& car, const CudaVehicleTuning& tuning,
                                                 const float* transmissionValues, float input, float dt)
{
    scene_vehicle_car::SEngine& engine = car.engine;
    const bool inputActive = input > SceneVehicleCarDynamics::EngineInputActiveThreshold;
    if (engine.shiftCooldown > 0.0f) {
        engine.shiftCooldown = engine.shiftCooldown - dt;
    }
    const bool blocked = !HasGroundContact(car) || engine.shiftCooldown > 0.0f;
    if (tuning.handlingModel != engine_constants::GearedDriveHandlingModel) {
        vehicle_powertrain_detail::IntegrateLegacyEngine(car, tuning, transmissionValues, input, dt, blocked);
    } else {
        const vehicle_powertrain_detail::GearTables gears{tuning, transmissionValues};
        scene_vehicle_car::IntegrateGearedEngine(car, tuning.gearedDrive.input, gears, dt, inputActive, blocked);
    }
    vehicle_powertrain_detail::ClampEngineInput(engine);
}

}  // namespace vantorel::simulation::gpu_kernels
