#pragma once

#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandlingSteps.h"
#include "engine/vehicle/car/CarSlipResponseForces.h"

// The reference car's own steps and state, for comparing the kernels' vehicle
// code with them one operation at a time.
class CudaVehicleCpuReferenceAccess {
public:
    using Wheel = CSceneVehicleCar::SSimulationWheel;

    static Wheel& WheelAt(CSceneVehicleCar& car, u32 index) { return car.wheels_[index]; }
    static CSceneVehicleCar::SControls& Controls(CSceneVehicleCar& car) { return car.controls_; }
    static CSceneVehicleCar::SGearedDriveState& GearedDrive(CSceneVehicleCar& car) { return car.gearedDrive_; }
    static CSceneVehicleCar::SEngine& Engine(CSceneVehicleCar& car) { return car.engine_; }
    static CSceneVehicleCar::STurbo& Turbo(CSceneVehicleCar& car) { return car.turbo_; }
    static CSceneVehicleCar::SSlipMemoryState& SlipMemory(CSceneVehicleCar& car) { return car.slipMemory_; }
    static CSceneVehicleCar::SContacts& Contacts(CSceneVehicleCar& car) { return car.contacts_; }
    static CSceneVehicleCar::SFeedback& Feedback(CSceneVehicleCar& car) { return car.feedback_; }
    static CSceneVehicleCar::SAirControl& AirControl(CSceneVehicleCar& car) { return car.airControl_; }
    static CSceneVehicleStruct& VehicleStruct(CSceneVehicleCar& car) { return *car.vehicleStruct_; }
    static CPlugSolid& Solid(const CSceneVehicleCar& car) { return *car.VehicleSolid(); }
    static float ReverseGearSpeedThreshold(const CSceneVehicleCar& car) { return car.reverseGearSpeedThreshold_; }
    static float& LinearSpeedCap(CSceneVehicleCar& car) { return car.linearSpeedCap_; }
    static CSceneVehicleCar::SForceAccumulators& Accumulators(CSceneVehicleCar& car) { return car.forceAccumulators_; }

    static void WheelIntegrate(CSceneVehicleCar& car, Wheel& wheel, float dt) { car.WheelIntegrate(wheel, dt); }
    static void WheelAddForceToVehicle(CSceneVehicleCar& car, Wheel& wheel) { car.WheelAddForceToVehicle(wheel); }
    static void UpdateWheelVisualState(CSceneVehicleCar& car, Wheel& wheel, float forward, float dt, float denominator)
    {
        car.UpdateWheelVisualState(wheel, car.GetVehicleTuning(), forward, dt, denominator);
    }
    static void WheelUpdateSpeedFromVehicleSpeed(CSceneVehicleCar& car, Wheel& wheel, float forward, float dt)
    {
        car.WheelUpdateSpeedFromVehicleSpeed(wheel, forward, dt);
    }
    static void EngineIntegrate(CSceneVehicleCar& car, float input, float dt) { car.EngineIntegrate(input, dt); }
    static CSceneVehicleCar::OpposingLongitudinalResult OpposingForce(
        const CSceneVehicleCar& car, const CSceneVehicleCarTuning& tuning,
        const CSceneVehicleMaterial::SBlendableVals& material, float z, int slipFlag)
    {
        return car.ComputeLegacyOpposingForce(tuning, material, z, slipFlag);
    }
    static float LimitLongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                        const CSceneVehicleMaterial::SBlendableVals& material, float z, float drive,
                                        float opposing)
    {
        return CSceneVehicleCar::LimitLongitudinalForce(tuning, material, z, drive, opposing);
    }
    static scene_vehicle_car::SlipResponseDrive SlipResponseDrive(CSceneVehicleCar& car,
                                                                  const CSceneVehicleCarTuning& tuning,
                                                                  const CSceneVehicleMaterial::SBlendableVals& material,
                                                                  float z, u32 tick,
                                                                  const scene_vehicle_car::SideForceOvershoot& overshoot)
    {
        CSceneVehicleCar::HandlingSteps steps(car, tuning);
        return scene_vehicle_car::ComputeSlipResponseDrive(steps, tuning, CSceneVehicleCar::HandlingSteps::Curves{tuning},
                                                           material, z, tick, overshoot);
    }
    static void GroundMaterialVals(const CSceneVehicleCar& car, CSceneVehicleMaterial::SBlendableVals& out,
                                   int& hasMaterial)
    {
        car.ComputeVehicleGroundMaterialVals(out, hasMaterial);
    }
    static CSceneVehicleMaterial::SBlendableVals WheelMaterialVals(const CSceneVehicleCar& car, const Wheel& wheel)
    {
        return car.WheelMaterialVals(wheel);
    }
    static int ScanSideSpeedKill(const CSceneVehicleCar& car, int& hasSideSpeedKill)
    {
        return car.ScanWheelSideSpeedKillContacts(hasSideSpeedKill);
    }
    static void UpdateLowSpeedFeedback(CSceneVehicleCar& car, int hasAnyContact)
    {
        car.UpdateLowSpeedFeedback(car.GetVehicleTuning(), hasAnyContact);
    }
    static void SlopeAdherence(const CSceneVehicleCar& car, const GmVec3& normal, float& first, float& second)
    {
        car.GetSlopeAdherence(normal, first, second);
    }
    static float VisualSteerYaw(const CSceneVehicleCar& car, const CSceneVehicleCarTuning& tuning, const GmVec3& speed)
    {
        return car.ComputeVisualSteerYaw(tuning, speed);
    }
    static void UpdateImpactStates(CSceneVehicleCar& car) { car.UpdateImpactStates(car.GetVehicleTuning()); }
    static void UpdateFeedbackTail(CSceneVehicleCar& car, float dt, const GmVec3& speed, const GmVec3& savedForce,
                                   const GmVec3& savedImpulse, float surfaceFeedback)
    {
        car.UpdateFeedbackTail(car.GetVehicleTuning(), dt, speed, savedForce, savedImpulse, surfaceFeedback);
    }
    static void SaveAndClearAccumulatedFeedback(CSceneVehicleCar& car, GmVec3& force, GmVec3& impulse)
    {
        car.SaveAndClearAccumulatedFeedback(force, impulse);
    }
    static void ClearWheelContactScratch(CSceneVehicleCar& car) { car.ClearWheelContactScratch(); }
    static void ResetPerTickContactFeedback(CSceneVehicleCar& car) { car.ResetPerTickContactFeedback(); }
    static void ProcessTurboContacts(CSceneVehicleCar& car, u32 tick)
    {
        car.ProcessTurboContacts(car.GetVehicleTuning(), tick);
    }
    static void UpdateTurbo(CSceneVehicleCar& car, u32 tick) { car.UpdateTurbo(tick); }
    static void UpdateDynaParamsForGroundContact(CSceneVehicleCar& car, int isGroundContact)
    {
        car.UpdateDynaParamsForGroundContact(car.GetVehicleTuning(), isGroundContact);
    }
    static void ComputeForcesModel5(CSceneVehicleCar& car, const CSceneVehicleCar::LegacyForceRequest& request,
                                    int& slipFlag, float& surfaceFeedback)
    {
        car.ComputeForcesModel5(request, slipFlag, surfaceFeedback);
    }
    static void ApplyFrictionForces(CSceneVehicleCar& car, const GmVec3& speed) { car.ApplyFrictionForces(speed); }
    static void ClampLinearSpeed(CSceneVehicleCar& car, GmVec3& speed) { car.ClampLinearSpeed(speed); }
    static void KillSideSpeed(CSceneVehicleCar& car, bool kill, GmVec3& speed)
    {
        car.KillSideSpeedForTaggedContact(car.GetVehicleTuning(), kill ? 1 : 0, speed);
    }
    static void ComputeAirControl(CSceneVehicleCar& car, const GmVec3& angularSpeed, u32 tick, int isGroundContact,
                                  int resetMemory)
    {
        car.ComputeAirControl(angularSpeed, tick, isGroundContact, resetMemory);
    }
    static void ApplySpecialContactResponse(CSceneVehicleCar& car, const GmVec3& currentForce, u32 tick,
                                            int isGroundContact)
    {
        car.ApplySpecialContactResponse(car.GetVehicleTuning(), currentForce, tick, isGroundContact);
    }
    static void UpdateCurrentSteering(CSceneVehicleCar& car, float dt)
    {
        car.UpdateCurrentSteering(car.GetVehicleTuning(), dt);
    }
    static int ApplyWaterForces(CSceneVehicleCar& car, const GmVec3& forceToSubtract)
    {
        return car.ApplyWaterForces(forceToSubtract);
    }
    static void CreateFakeContacts(CSceneVehicleCar& car) { car.CreateFakeContacts(); }
    static void WheelAbsorbContact(CSceneVehicleCar& car, u32 wheel, CHmsPhysicalContact& contact)
    {
        car.WheelAbsorbContact(car.wheels_[wheel], contact);
    }
};
