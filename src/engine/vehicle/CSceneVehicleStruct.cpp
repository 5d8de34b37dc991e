/*
 * Clears the wheel list together with the curve links, and copies in three curve links at once;
 * binding leaves the wheels as they are.
 */
#include "engine/vehicle/CSceneVehicleStruct.h"

void CSceneVehicleStruct::ResetSimulationState()
{
    simulationWheels_.clear();
    feedbackRamp1Curve_.Reset();
    feedbackRamp0Curve_.Reset();
    default30To100Curve_.Reset();
}

void CSceneVehicleStruct::BindFeedbackCurves(const CSceneVehicleTuningCurve& ramp1, const CSceneVehicleTuningCurve& ramp0,
                                             const CSceneVehicleTuningCurve& default30To100)
{
    feedbackRamp1Curve_ = ramp1;
    feedbackRamp0Curve_ = ramp0;
    default30To100Curve_ = default30To100;
}
