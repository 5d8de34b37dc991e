/*
 * Presents the car to the shared handling rules: references to its records, a few copied scalars,
 * and methods that address wheels by index. It is built for a single computation or rule call, and
 * its forces go straight to the car. The nested Curves is separate and holds just the tuning, so
 * it can be passed along without a car.
 */
#pragma once

#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The car as the shared handling steps see it, and the tuning's curves
// through its own accessors.
struct CSceneVehicleCar::HandlingSteps {
    CSceneVehicleCar& car;
    SControls& controls;
    SEngine& engine;
    const STurbo& turbo;
    SSlipMemoryState& slipMemory;
    // This value and the two below are copies taken at construction. An instance kept across a
    // change of the car's span, threshold or tuning would go on using the old numbers.
    float reverseGearSpeedThreshold;
    float wheelLongitudinalSpan;
    // Comes from the tuning, not the car, and is the one value the constructor needs its tuning
    // argument for; the tuning itself is not kept.
    float reverseSpeedNorm;

    HandlingSteps(CSceneVehicleCar& owner, const CSceneVehicleCarTuning& tuning)
        : car(owner),
          controls(owner.controls_),
          engine(owner.engine_),
          turbo(owner.turbo_),
          slipMemory(owner.slipMemory_),
          reverseGearSpeedThreshold(owner.reverseGearSpeedThreshold_),
          wheelLongitudinalSpan(owner.gearedDrive_.wheelLongitudinalSpan),
          reverseSpeedNorm(tuning.gearedDrive.transmission.reverseSpeedNorm)
    {
    }

    u32 WheelCount() const { return car.WheelGetCount(); }
    // Writable state, so a step can record slip on the wheel itself. The index is unchecked and
    // must be below WheelCount().
    SSimulationWheel::SRealTimeState& WheelState(u32 w) { return car.wheels_[w].realTimeState; }
    bool IsFrontWheel(u32 w) const { return car.wheels_[w].IsFront(); }
    CSceneVehicleMaterial::SBlendableVals WheelMaterial(u32 w) const { return car.WheelMaterialVals(car.wheels_[w]); }
    // Returns a copy, whereas MaterialValsAt refers to the stored values. Both yield defaults for
    // a surface without a material.
    CSceneVehicleMaterial::SBlendableVals MaterialVals(EPlugSurfaceMaterialId id) const { return car.MaterialValsFor(id); }
    const CSceneVehicleMaterial::SBlendableVals& MaterialValsAt(EPlugSurfaceMaterialId id) const
    {
        return car.MaterialValsAt(id);
    }
    void ApplySuspension(u32 w) { car.WheelAddForceToVehicle(car.wheels_[w]); }
    void AddCentralForce(const GmVec3& force) { car.AddVehicleCentralForce(force); }
    void AddTorque(const GmVec3& torque) { car.AddVehicleTorque(torque); }

    struct Curves {
        const CSceneVehicleCarTuning& tuning;
        float MaxSideFriction(float speed) const { return tuning.GetMaxSideFrictionFromSpeed(speed); }
        float RolloverLateral(float speed) const { return tuning.GetRolloverLateralFromSpeed(speed); }
        // Takes an angle, unlike the other curves here, which take a speed.
        float RolloverLateralCoefficient(float angle) const { return tuning.GetRolloverLateralCoefFromAngle(angle); }
        float SteerDriveTorque(float speed) const { return tuning.GetSteerDriveTorqueFromSpeed(speed); }
        // Acceleration, slipping acceleration and steer slow-down use the M5 accessors, while
        // model 3's own Curves reads the unprefixed ones for acceleration and slow-down.
        float Accel(float speed) const { return tuning.M5GetAccelFromSpeed(speed); }
        float SlippingAccel(float speed) const { return tuning.M5GetSlippingAccelFromSpeed(speed); }
        float SteerSlowDown(float speed) const { return tuning.M5GetSteerSlowDownFromSpeed(speed); }
    };
};
