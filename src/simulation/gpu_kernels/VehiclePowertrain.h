#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarGearedEngine.h"
#include "engine/vehicle/car/CarLegacyEngine.h"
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

namespace vehicle_powertrain_detail {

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
    const vehicle_powertrain_detail::GearTables gears{tuning, transmissionValues};
    if (tuning.handlingModel != engine_constants::GearedDriveHandlingModel) {
        scene_vehicle_car::IntegrateLegacyEngine(engine, car.gearedDrive.localSpeed, tuning.engineSpeedNorm, gears,
                                                 input, dt, blocked);
    } else {
        scene_vehicle_car::IntegrateGearedEngine(car, tuning.gearedDrive.input, gears, dt, inputActive, blocked);
    }
    vehicle_powertrain_detail::ClampEngineInput(engine);
}

}  // namespace vantorel::simulation::gpu_kernels
