/*
 * Exposes the car's private records by reference and forwards each step to the car's own method,
 * so another force path can mix its own steps with these. The struct keeps no state of its own
 * beyond those references and one pointer. The caller sets the order, and ComputeForces shows the
 * one the steps rely on.
 */
#pragma once

#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarWheelIntegrate.h"

#include <vector>

// The car's force computation as its steps, for a force path that takes
// some of them with other leaves and the car's own for the rest: the
// records those steps read and write, and the car's steps by their names.
struct CSceneVehicleCar::ForceSteps {
    // The owner must outlive this object. The records are bound by reference, so later changes to
    // them show here, but vehicleStruct is a copied pointer and keeps its old value if the car is
    // given another structure.
    explicit ForceSteps(CSceneVehicleCar& owner)
        : car(owner),
          wheels(owner.wheels_),
          controls(owner.controls_),
          engine(owner.engine_),
          gearedDrive(owner.gearedDrive_),
          radiusSteering(owner.radiusSteering_),
          feedback(owner.feedback_),
          integration(owner.integration_),
          forceAccumulators(owner.forceAccumulators_),
          vehicleStruct(owner.vehicleStruct_)
    {
    }

    CSceneVehicleCar& car;
    std::vector<SSimulationWheel>& wheels;
    SControls& controls;
    SEngine& engine;
    SGearedDriveState& gearedDrive;
    SRadiusSteeringState& radiusSteering;
    SFeedback& feedback;
    // Const, unlike most of the records: the steps read the integration flags here but can't set
    // them.
    const SIntegration& integration;
    SForceAccumulators& forceAccumulators;
    const CSceneVehicleStruct* vehicleStruct;

    // Needs no car; gives 0 when there is no current command buffer core.
    static u32 EngineTick() { return CSceneVehicleCar::EngineTick(); }

    // ---- the frame ----
    void SaveAndClearAccumulatedFeedback(GmVec3& savedForce, GmVec3& savedImpulse)
    {
        car.SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
    }
    void SetZeroDynamics() { car.SetZeroDynamics(); }
    void CreateFakeContacts() { car.CreateFakeContacts(); }
    // False means CreateFakeContacts would add nothing, so it can be skipped. True is no promise:
    // the image may fail to load, or the texel under the wheel may be 0.
    bool FakeContactsMayApply() const { return car.FakeContactsMayApply(); }
    void UpdateDynaParamsForGroundContact(const CSceneVehicleCarTuning& tuning, int isGroundContact)
    {
        // Changes gravity scale and fluid friction from the next physics step on, not for the
        // current one.
        car.UpdateDynaParamsForGroundContact(tuning, isGroundContact);
    }

    // ---- the integration ----
    void WheelIntegrate(SSimulationWheel& wheel, float dt) { car.WheelIntegrate(wheel, dt); }
    void WheelIntegrate(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning, float dt)
    {
        car.WheelIntegrate(wheel, tuning, dt);
    }
    void IntegrateWheelSurface(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning, float dt)
    {
        car.IntegrateWheelSurface(wheel, tuning, dt);
    }
    void EngineIntegrate(float input, float dt) { car.EngineIntegrate(input, dt); }
    void UpdateCurrentSteering(const CSceneVehicleCarTuning& tuning, float dt) { car.UpdateCurrentSteering(tuning, dt); }
    void RefreshCollisionTree() { car.RefreshCollisionTree(); }

    // ---- the body-level forces around the handling ----
    void ApplyFrictionForces(const GmVec3& speed) { car.ApplyFrictionForces(speed); }
    // Works on the caller's speed in place, and the handling steps after it use the clamped value.
    void ClampLinearSpeed(GmVec3& linearSpeed) { car.ClampLinearSpeed(linearSpeed); }
    void ComputeVehicleGroundMaterialVals(CSceneVehicleMaterial::SBlendableVals& out, int& hasMaterial) const
    {
        car.ComputeVehicleGroundMaterialVals(out, hasMaterial);
    }
    int ScanWheelSideSpeedKillContacts(int& hasSideSpeedKillContact) const
    {
        // Returns whether there is any wheel contact, and reports the tagged kind through the
        // argument; the next two steps take one result each.
        return car.ScanWheelSideSpeedKillContacts(hasSideSpeedKillContact);
    }
    void UpdateLowSpeedFeedback(const CSceneVehicleCarTuning& tuning, int hasAnyContact)
    {
        car.UpdateLowSpeedFeedback(tuning, hasAnyContact);
    }
    void KillSideSpeedForTaggedContact(const CSceneVehicleCarTuning& tuning, int hasSideSpeedKillContact,
                                       GmVec3& linearSpeed)
    {
        car.KillSideSpeedForTaggedContact(tuning, hasSideSpeedKillContact, linearSpeed);
    }
    void ComputeAirControl(const GmVec3& angularSpeed, u32 tick, int isGroundContact, int resetMemory)
    {
        // ComputeForces passes the tagged-contact flag as resetMemory.
        car.ComputeAirControl(angularSpeed, tick, isGroundContact, resetMemory);
    }
    void ApplySpecialContactResponse(const CSceneVehicleCarTuning& tuning, const GmVec3& currentForce, u32 tick,
                                     int isGroundContact)
    {
        car.ApplySpecialContactResponse(tuning, currentForce, tick, isGroundContact);
    }
    void UpdateImpactStates(const CSceneVehicleCarTuning& tuning) { car.UpdateImpactStates(tuning); }
    // ComputeForces stores the tick after the air control, special contact and impact steps, so
    // while those run the car still holds the tick of the previous computation.
    void SetLastComputeForcesTick(u32 tick) { car.lastComputeForcesTick_ = tick; }
    void ProcessTurboContacts(const CSceneVehicleCarTuning& tuning, u32 tick) { car.ProcessTurboContacts(tuning, tick); }
    void UpdateTurbo(u32 tick) { car.UpdateTurbo(tick); }
    // Comes after the feedback tail in ComputeForces, once the contacts of this computation have
    // been used.
    void ClearWheelContactScratch() { car.ClearWheelContactScratch(); }
    void ResetPerTickContactFeedback() { car.ResetPerTickContactFeedback(); }
    // 1 while the car is in water.
    int ApplyWaterForces(const GmVec3& forceToSubtract) { return car.ApplyWaterForces(forceToSubtract); }
};
