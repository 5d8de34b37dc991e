#pragma once

#include "engine/camera/CameraFrame.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "vantorel/camera/RaceCameraValues.h"

// Frame helpers of the controllers.
namespace vantorel::camera::detail {

// Beyond the activity threshold.
bool IsActive(float value);
bool IsSteering(float steering);

float HorizontalLength(const GmVec3& v);

// The car's pose: its rotation normalised, car axes to world axes through
// TransformDirection. Taken once per frame.
GmIso4 CarPose(const RaceCameraVehicleState& vehicle);

// The car's heading and up in world axes.
GmVec3 VehicleForward(const GmIso4& carPose);
GmVec3 VehicleUp(const GmIso4& carPose);

bool AllWheelsWithoutContact(const RaceCameraVehicleState& vehicle);
bool AllWheelsWithoutSurface(const RaceCameraVehicleState& vehicle);

// The heading flattened to the horizontal plane: rows X (side), Y (world
// up) and Z (their cross product).
GmMat3 TrackingFrame(const GmVec3& direction);

// One step of a damped spring; the new velocity moves the value.
void IntegrateSpring(float target, float stiffness, float damping, float dt, float& value, float& velocity);

void SetCameraPose(CameraFrame& camera, const GmVec3& position, const GmVec3& direction, const GmVec3& up);

// The time a frame moves the camera on: at most MaximumFrameDeltaMs, and
// nothing when time went back.
struct FrameStep {
    u32 milliseconds = 0;
    float seconds = 0.0f;
};

// The step from the last frame time to this frame's, which becomes the last.
FrameStep AdvanceFrameClock(u32& lastTimeMs, u32 timeMs);

class Controller;

// What a frame of a controller following one target starts from.
struct TargetFrame {
    GmIso4 carPose;
    FrameStep step;
};

// A new target resets the controller first, so that the step is measured
// from the time the reset took.
TargetFrame BeginTargetFrame(Controller& controller, u32 targetId, u32& lastTimeMs,
                             const RaceCameraVehicleState& vehicle);

// The Race and Race2 cameras start with the car's pose, 15 m straight behind it.
void PlaceBehindCar(CameraFrame& camera, const GmIso4& carPose);

}  // namespace vantorel::camera::detail
