/*
 * Thin adapters that let shared step functions, written against generic records, wheels, body and
 * curves, run on a CSceneVehicleCar. The records bundle references to the car's own state, so what
 * a step writes there lands in the car at once. The wheel view is read-only, the body forwards
 * forces, wheel access and material lookups to the car's methods, and the curves forward a speed,
 * ratio or radius to the tuning's accessors. The types keep references, so none may outlive the
 * car or the tuning it was built from.
 */
#pragma once

#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The car's records, body and curves as the shared geared-drive and burnout
// steps (CarGearedDrive.h, CarBurnout.h, CarGearedEngine.h) take them.

struct CSceneVehicleCar::GearedDriveRecords {
    // Binds every record by reference but copies the threshold, so a change to the car's threshold
    // after construction is not seen here.
    explicit GearedDriveRecords(CSceneVehicleCar& car)
        : controls(car.controls_),
          engine(car.engine_),
          gearedDrive(car.gearedDrive_),
          slipMemory(car.slipMemory_),
          turbo(car.turbo_),
          contacts(car.contacts_),
          reverseGearSpeedThreshold(car.reverseGearSpeedThreshold_)
    {
    }
    SControls& controls;
    SEngine& engine;
    SGearedDriveState& gearedDrive;
    SSlipMemoryState& slipMemory;
    // Turbo and contacts are const, unlike the four records above: a step can read them through
    // this struct but not change them.
    const STurbo& turbo;
    const SContacts& contacts;
    float reverseGearSpeedThreshold;
};

struct CSceneVehicleCar::GearedDriveWheels {
    // Refers to the car's own vector, so resizing that vector would invalidate a reference
    // obtained from Wheel. The index is not checked and must stay below WheelCount().
    const std::vector<SSimulationWheel>& wheels;
    u32 WheelCount() const { return static_cast<u32>(wheels.size()); }
    const SSimulationWheel::SRealTimeState& Wheel(u32 w) const { return wheels[w].realTimeState; }
};

struct CSceneVehicleCar::GearedDriveBody {
    CSceneVehicleCar& car;
    const CSceneVehicleCarTuning& tuning;

    void AddCentralForce(const GmVec3& force) { car.AddVehicleCentralForce(force); }
    void AddTorque(const GmVec3& torque) { car.AddVehicleTorque(torque); }
    // The application point stored in the wheel goes along with the force, so a step names a wheel
    // by index and needs no geometry.
    void AddForceAt(u32 w, const GmVec3& force) { car.AddVehicleForce(force, car.wheels_[w].forceApplicationPoint); }
    u32 WheelCount() const { return static_cast<u32>(car.wheels_.size()); }
    SSimulationWheel::SRealTimeState& Wheel(u32 w) { return car.wheels_[w].realTimeState; }
    const SSimulationWheel::SRealTimeState& Wheel(u32 w) const { return car.wheels_[w].realTimeState; }
    bool IsFrontWheel(u32 w) const { return car.wheels_[w].IsFront(); }
    void AddSuspensionForce(u32 w) { car.WheelAddForceToVehicle(car.wheels_[w]); }
    // Gives a copy, while MaterialValsAt below gives a reference without copying. Both fall back
    // to a default record when the surface has no vehicle material.
    CSceneVehicleMaterial::SBlendableVals WheelMaterial(u32 w) const { return car.WheelMaterialVals(car.wheels_[w]); }
    const CSceneVehicleMaterial::SBlendableVals& MaterialValsAt(EPlugSurfaceMaterialId id) const
    {
        return car.MaterialValsAt(id);
    }
    GmVec3 WheelContactSideAxis(u32 w, float steerYaw) const
    {
        return CSceneVehicleCar::WheelContactSideAxis(car.wheels_[w], steerYaw);
    }
    void CaptureReferenceFrame() { car.CaptureBurnoutReferenceFrame(); }
    bool ApplyWaterForces(const GmVec3& forceToSubtract) { return car.ApplyWaterForces(forceToSubtract) != 0; }
    void UpdateSlipMemory(u32 tick, int slipSeen) { car.UpdateSlipMemory(tick, slipSeen); }
    // Passes on the tuning held by this body, so it must be the one the rest of the step uses;
    // otherwise the slip ratio scale would come from different settings.
    float SlipAccelerationBlend(u32 tick, float limitTotal, float requestedTotal) const
    {
        return car.ComputeSlipAccelerationBlend(tuning, tick, limitTotal, requestedTotal);
    }
    GmVec3 BodyCenterOfMass() const { return car.BodyCenterOfMass(); }
    const GmBoxAligned& WaterBoxLocal() const { return car.WaterBoxLocal(); }
};

struct CSceneVehicleCar::GearedDriveCurves {
    const CSceneVehicleCarTuning& tuning;

    float MaxSideFriction(float speed) const { return tuning.GetMaxSideFrictionFromSpeed(speed); }
    float DamperModulation(float absorb) const { return tuning.M6GetModulationFromDamperAbsorbVal(absorb); }
    float SteerDriveTorque(float speed) const { return tuning.GetSteerDriveTorqueFromSpeed(speed); }
    float RolloverLateralFromSpeedRatio(float ratio) const { return tuning.M6GetRolloverLateralFromSpeedRatio(ratio); }
    // This curve, Accel and SteerSlowDown use the same M5 accessors as HandlingSteps::Curves, so a
    // change to one of those accessors reaches both adapters.
    float SlippingAccel(float speed) const { return tuning.M5GetSlippingAccelFromSpeed(speed); }
    float Accel(float speed) const { return tuning.M5GetAccelFromSpeed(speed); }
    float RearGearAccel(float speed) const { return tuning.M6GetRearGearAccelFromSpeed(speed); }
    float SteerSlowDown(float speed) const { return tuning.M5GetSteerSlowDownFromSpeed(speed); }
    float BurnoutRollover(float speed) const { return tuning.M6GetBurnoutRolloverFromSpeed(speed); }
    float BurnoutRadius(float speed) const { return tuning.M6GetBurnoutRadiusFromSpeed(speed); }
    float LateralSpeedFromBurnoutRadius(float radius) const { return tuning.M6GetLateralSpeedFromBurnoutRadius(radius); }
    float DonutRollover(float speed) const { return tuning.M6GetDonutRolloverFromSpeed(speed); }
};
