/*
 * Feeds the candidate's records to the shared feedback routines of scene_vehicle_car: most
 * functions here pick the fields of the car, body and tuning that a routine works on and leave the
 * arithmetic to it. Two steps are done here in full, the test of what the touching wheels stand on
 * and the reset of their contact state. Both use the wheels' realTime records, so the surface and
 * ramp update has to run before ClearWheelContactScratch; after it no wheel counts as touching.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/vehicle/car/CarFeedback.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The feedback bookkeeping of the car's force computation over the
// candidate's vehicle record and body.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_feedback_detail {

using namespace vehicle_constants;

// 1 when every touching wheel is on the material and one touches at all.
VANTOREL_HOST_DEVICE inline bool AllTouchingWheelsOn(const CudaVehicleState& car, u32 materialId)
{
    // Stays false with no wheel on the ground, so a car in the air doesn't pass as being on the
    // material. Two wheels on dirt and two in the air give true for dirt; one more on concrete
    // gives false.
    bool touching = false;
    for (u32 w = 0; w < car.wheels.count; ++w) {
        const CudaSimulationWheel::SRealTimeState& state = car.wheels.values[w].realTime;
        if (!state.contactPresent) {
            continue;
        }
        if (static_cast<u32>(state.contactMaterial) != materialId) {
            return false;
        }
        touching = true;
    }
    return touching;
}

// The three curves bundled for the shared update, each read in its own mode from the first key and
// giving 0 without keys. The views point into the configuration's key array, which must outlive
// them.
struct FeedbackCurves {
    TuningCurveView surface;
    TuningCurveView ramp0;
    TuningCurveView ramp1;
    VANTOREL_HOST_DEVICE float SurfaceRate(float x) const { return CurveValue(surface, x); }
    VANTOREL_HOST_DEVICE float Ramp0(float x) const { return CurveValue(ramp0, x); }
    VANTOREL_HOST_DEVICE float Ramp1(float x) const { return CurveValue(ramp1, x); }
};

}  // namespace vehicle_feedback_detail

VANTOREL_HOST_DEVICE inline void TakeAccumulatedFeedback(CudaVehicleState& car, GmVec3& force, GmVec3& impulse)
{
    scene_vehicle_car::TakeAccumulatedFeedback(car.forceAccumulators, force, impulse);
}

VANTOREL_HOST_DEVICE inline void UpdateImpactStates(CudaVehicleState& car, const CudaVehicleTuning& tuning)
{
    scene_vehicle_car::UpdateImpactStates(car.contacts, tuning.contactResponse);
}

VANTOREL_HOST_DEVICE inline void UpdateFeedbackSurfaceAndRamps(CudaVehicleState& car, const CudaVehicleTuning& tuning,
                                                               const CudaTuningCurveKey* keys, float dt, float z,
                                                               float surfaceFeedback)
{
    namespace d = vehicle_feedback_detail;
    // Filled in field order; the views share one type, so a swapped pair would still compile.
    const d::FeedbackCurves curves{CurveOf(tuning, keys, CudaTuningCurveId::SurfaceFeedback),
                                   CurveOf(tuning, keys, CudaTuningCurveId::VehicleFeedbackRamp0),
                                   CurveOf(tuning, keys, CudaTuningCurveId::VehicleFeedbackRamp1)};
    scene_vehicle_car::UpdateFeedbackSurfaceAndRamps(car.feedback, curves, tuning.feedback.surfaceBaseRate, dt, z,
                                                     surfaceFeedback,
                                                     d::AllTouchingWheelsOn(car, d::FeedbackRampContactId));
}

VANTOREL_HOST_DEVICE inline void UpdateFeedbackSprings(CudaVehicleState& car, float dt, const GmVec3& savedForce,
                                                       const GmVec3& savedImpulse)
{
    scene_vehicle_car::UpdateFeedbackSprings(car.feedback, dt, savedForce, savedImpulse);
}

VANTOREL_HOST_DEVICE inline void UpdateScaledCurrentForce(CudaVehicleState& car, const CudaDynamicBodyState& body,
                                                          const CudaVehicleTuning& tuning)
{
    scene_vehicle_car::UpdateScaledCurrentForce(car.gearedDrive, LocalBodyForce(body), tuning.feedback.forceDivisor);
}

// The wheels' contacts of the last collision response dropped.
VANTOREL_HOST_DEVICE inline void ClearWheelContactScratch(CudaVehicleState& car)
{
    for (u32 w = 0; w < car.wheels.count; ++w) {
        CudaSimulationWheel::SRealTimeState& state = car.wheels.values[w].realTime;
        state.contactPresent = false;
        // Count and sum go together: a leftover of either would distort the next contact's normal.
        state.contactNormalSampleCount = 0;
        state.latestContactPoint = {};
        state.accumulatedContactNormal = {};
        // Concrete is a real material, not a mark for no contact, so readers must test
        // contactPresent first.
        state.contactMaterial = EPlugSurfaceMaterialId_Concrete;
        state.rejectedNormalContact = false;
    }
}

// Leaves the wheels' own contact state alone; ClearWheelContactScratch resets that.
VANTOREL_HOST_DEVICE inline void ResetPerTickContactFeedback(CudaVehicleState& car)
{
    scene_vehicle_car::ResetPerTickContactFeedback(car.contacts, car.airControl);
}

}  // namespace vantorel::simulation::gpu_kernels
