#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"

class CSceneVehicleCarTuning;
class CSceneVehicleStruct;

// The car's own host steps over the records they move, so that a check can
// run one of them on records it reads from a car's public state.
namespace scene_vehicle_car {

// The front wheels' steer angle.
float VisualSteerYaw(const CSceneVehicleCarTuning& tuning, float currentSteering, const GmVec3& linearSpeed);

// The wheel's visual aim, spin speed and visual integration.
void UpdateWheelVisualState(SSimulationWheel& wheel, const SControls& controls, const SGearedDriveState& gearedDrive,
                            const CSceneVehicleCarTuning& tuning, float vehicleForwardSpeed, float dt,
                            float visualSpeedDenominator);

// The scaled current force, the feedback springs, the surface accumulator
// and the ramps; bodyForce is the body's current force, onRampMaterial
// whether every touching wheel is on the ramp material.
void UpdateFeedbackTail(SFeedback& feedback, SGearedDriveState& gearedDrive, const CSceneVehicleCarTuning& tuning,
                        const CSceneVehicleStruct* structure, const GmVec3& bodyForce, bool onRampMaterial, float dt,
                        const GmVec3& linearSpeed, const GmVec3& savedForce, const GmVec3& savedImpulse,
                        float surfaceFeedback);

}  // namespace scene_vehicle_car
