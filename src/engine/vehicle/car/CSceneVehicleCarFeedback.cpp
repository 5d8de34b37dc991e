#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarFeedback.h"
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
    scene_vehicle_car::TakeAccumulatedFeedback(forceAccumulators_, savedForce, savedImpulse);
}

void CSceneVehicleCar::UpdateFeedbackTail(const CSceneVehicleCarTuning& tuning, float dt, const GmVec3& linearSpeed,
                                          const GmVec3& savedForce, const GmVec3& savedImpulse, float surfaceFeedback)
{
    struct Curves {
        const CSceneVehicleCarTuningFeedback& feedbackTuning;
        const CSceneVehicleStruct* structure;
        float SurfaceRate(float x) const { return feedbackTuning.surfaceCurve.ValueAt(x); }
        float Ramp0(float x) const { return structure != nullptr ? structure->FeedbackRamp0At(x) : 0.0f; }
        float Ramp1(float x) const { return structure != nullptr ? structure->FeedbackRamp1At(x) : 0.0f; }
    };
    const CHmsItem* item = HmsItem();
    const GmVec3 force = item != nullptr ? item->GetForce() : GmVec3::Zero();
    scene_vehicle_car::UpdateScaledCurrentForce(gearedDrive_, force, tuning.feedback.forceDivisor);
    scene_vehicle_car::UpdateFeedbackSprings(feedback_, dt, savedForce, savedImpulse);
    const bool onRampMaterial = IsAllWheelGroundContactId(SceneVehicleCarDynamics::FeedbackRampContactId) != 0;
    scene_vehicle_car::UpdateFeedbackSurfaceAndRamps(feedback_, Curves{tuning.feedback, vehicleStruct_},
                                                     tuning.feedback.surfaceBaseRate, dt, linearSpeed.z,
                                                     surfaceFeedback, onRampMaterial);
}

void CSceneVehicleCar::ClearWheelContactScratch()
{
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
