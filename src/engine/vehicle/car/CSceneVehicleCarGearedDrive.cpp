/*
 * Connects the car's geared drive methods to shared functions that don't know the car class. Small
 * adapters built for each call carry the car's records, the tuning curves and, where a step needs
 * it, the body. Side, drive, opposing and slide results go back to the caller, while the gear
 * direction is kept in the car's own state.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarGearedDrive.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The geared drive's side, drive and braking forces, its reverse gear and
// its dirt slide, on the shared steps.

CSceneVehicleCar::GearedWheelSideForceResult CSceneVehicleCar::ComputeGearedWheelSideForce(
    const CSceneVehicleCarTuning& tuning, const SSimulationWheel& wheel,
    const CSceneVehicleMaterial::SBlendableVals& materialVals, const GmVec3& linearSpeed, const GmVec3& angularSpeed,
    float steerRamp, float /*dt*/)
{
    GearedDriveBody body{*this, tuning};
    // The shared step knows a wheel by its index, found here from its address: the third wheel
    // gives 2. The wheel must therefore be an element of wheels_ itself, since a copy would give a
    // meaningless index.
    return scene_vehicle_car::ComputeGearedWheelSideForce(GearedDriveRecords(*this), tuning.gearedDrive,
                                                          GearedDriveCurves{tuning}, body,
                                                          static_cast<u32>(&wheel - wheels_.data()), materialVals,
                                                          linearSpeed, angularSpeed, steerRamp);
}

CSceneVehicleCar::OpposingLongitudinalResult CSceneVehicleCar::ComputeOpposingLongitudinalForce(
    const CSceneVehicleCarTuning& tuning, const CSceneVehicleMaterial::SBlendableVals& materialVals,
    const GmVec3& linearSpeed, float driveForce, float frameY, u32 tick, int slipFlag)
{
    GearedDriveRecords records(*this);
    GearedDriveBody body{*this, tuning};
    // Gets the body adapter as well as the records, unlike the drive force below, which works from
    // records and curves and returns a plain number.
    return scene_vehicle_car::ComputeGearedOpposingForce(records, tuning, body, materialVals, linearSpeed, driveForce,
                                                         frameY, tick, slipFlag);
}

float CSceneVehicleCar::ComputeGearedDriveForce(const CSceneVehicleCarTuning& tuning,
                                                const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                const GmVec3& linearSpeed, u32 tick, int waterActive,
                                                float slipAccelMix)
{
    return scene_vehicle_car::ComputeGearedDriveForce(GearedDriveRecords(*this), tuning,
                                                      GearedDriveCurves{tuning}, materialVals, linearSpeed, tick,
                                                      waterActive, slipAccelMix);
}

void CSceneVehicleCar::UpdateGearDirection(const GmVec3& linearSpeed)
{
    GearedDriveRecords records(*this);
    // Returns nothing: the outcome is left in the car's state, reached through the records.
    scene_vehicle_car::UpdateGearDirection(records, linearSpeed);
}

int CSceneVehicleCar::CanApplyDirtSlideForces() const
{
    // Tests gate B, while BuildDirtSlideForces reads gate A, so the two calls depend on different
    // controls.
    return scene_vehicle_car::MayApplyDirtSlide(controls_.lowSpeedGateB) ? 1 : 0;
}

CSceneVehicleCar::DirtSlideForces CSceneVehicleCar::BuildDirtSlideForces(const CSceneVehicleCarTuning& tuning,
                                                                         const GmVec3& linearSpeed,
                                                                         const GmVec3& unitSpeed) const
{
    // Works only from the tuning, the gate and the two speeds, and changes nothing on the car; the
    // caller has to apply the forces it gets back.
    return scene_vehicle_car::BuildDirtSlideForces(tuning.gearedDrive, controls_.lowSpeedGateA, linearSpeed, unitSpeed);
}
