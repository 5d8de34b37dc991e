/*
 * Closes the loop between the forces put on the car and its feedback state. The sums gathered so
 * far are taken at the start of a force computation, and the tail hands them to the springs at its
 * end. After that the wheel and contact scratch is reset for the next collision response.
 */
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarFeedback.h"
#include "engine/vehicle/car/CarRecordSteps.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The end of every force computation: impact states, the feedback springs,
// ramps and surface accumulator, then the per-tick contact scratch cleared
// for the next collision response.

void CSceneVehicleCar::UpdateImpactStates(const CSceneVehicleCarTuning& tuning)
{
    scene_vehicle_car::UpdateImpactStates(contacts_, tuning.contactResponse);
}

void CSceneVehicleCar::SaveAndClearAccumulatedFeedback(GmVec3& savedForce, GmVec3& savedImpulse)
{
    // ComputeForces calls this before it adds any force of its own, so the saved sums hold what
    // was gathered up to then, contact impulses included.
    scene_vehicle_car::TakeAccumulatedFeedback(forceAccumulators_, savedForce, savedImpulse);
}

void scene_vehicle_car::UpdateFeedbackTail(SFeedback& feedback, SGearedDriveState& gearedDrive,
                                           const CSceneVehicleCarTuning& tuning, const CSceneVehicleStruct* structure,
                                           const GmVec3& bodyForce, bool onRampMaterial, float dt,
                                           const GmVec3& linearSpeed, const GmVec3& savedForce,
                                           const GmVec3& savedImpulse, float surfaceFeedback)
{
    // Gives the shared step its curves by name. Without a vehicle structure both ramps read 0,
    // while the surface rate still comes from the tuning.
    struct Curves {
        const CSceneVehicleCarTuningFeedback& feedbackTuning;
        const CSceneVehicleStruct* structure;
        float SurfaceRate(float x) const { return feedbackTuning.surfaceCurve.ValueAt(x); }
        float Ramp0(float x) const { return structure != nullptr ? structure->FeedbackRamp0At(x) : 0.0f; }
        float Ramp1(float x) const { return structure != nullptr ? structure->FeedbackRamp1At(x) : 0.0f; }
    };
    UpdateScaledCurrentForce(gearedDrive, bodyForce, tuning.feedback.forceDivisor);
    UpdateFeedbackSprings(feedback, dt, savedForce, savedImpulse);
    UpdateFeedbackSurfaceAndRamps(feedback, Curves{tuning.feedback, structure}, tuning.feedback.surfaceBaseRate, dt,
                                  linearSpeed.z, surfaceFeedback, onRampMaterial);
}

void CSceneVehicleCar::UpdateFeedbackTail(const CSceneVehicleCarTuning& tuning, float dt, const GmVec3& linearSpeed,
                                          const GmVec3& savedForce, const GmVec3& savedImpulse, float surfaceFeedback)
{
    const CHmsItem* item = HmsItem();
    // Read after the handling has added its forces, so the body's force includes them, unlike the
    // saved sums.
    const GmVec3 force = item != nullptr ? item->GetForce() : GmVec3::Zero();
    const bool onRampMaterial = IsAllWheelGroundContactId(SceneVehicleCarDynamics::FeedbackRampContactId) != 0;
    scene_vehicle_car::UpdateFeedbackTail(feedback_, gearedDrive_, tuning, vehicleStruct_, force, onRampMaterial, dt,
                                          linearSpeed, savedForce, savedImpulse, surfaceFeedback);
}

void CSceneVehicleCar::ClearWheelContactScratch()
{
    // A wheel that nothing touches in the next collision response must read as having no contact,
    // and new normals must not add to old ones. The contact material is not reset here, so it
    // means something only while contactPresent is set, which is how CreateFakeContacts reads it.
    for (SSimulationWheel& wheel : wheels_) {
        SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
        state.contactPresent = false;
        state.contactNormalSampleCount = 0;
        state.latestContactPoint = GmVec3::Zero();
        state.accumulatedContactNormal = GmVec3::Zero();
        wheel.ClearContactCarryStamp();
        state.rejectedNormalContact = false;
    }
}

void CSceneVehicleCar::ResetPerTickContactFeedback()
{
    scene_vehicle_car::ResetPerTickContactFeedback(contacts_, airControl_);
}
