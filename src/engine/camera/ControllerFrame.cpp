/*
 * Shared steps of a camera controller's frame: reading the car's pose, measuring elapsed time,
 * moving springs and writing the camera's pose. BeginTargetFrame joins the first two and resets
 * the controller when the target changes. No state is kept here; the last time and the spring's
 * value and velocity belong to the caller and are updated through references.
 */
#include "engine/camera/ControllerFrame.h"

#include "engine/camera/CameraMath.h"
#include "engine/camera/Controller.h"
#include "engine/camera/RaceCameraConversions.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmSpring.h"

namespace vantorel::camera::detail {

namespace controller_frame_detail {

constexpr float StartDistanceBehindCar = 15.0f;

}  // namespace controller_frame_detail

bool IsActive(float value)
{
    return value > ActivityThreshold;
}

bool IsSteering(float steering)
{
    return steering > ActivityThreshold || steering < -ActivityThreshold;
}

float HorizontalLength(const GmVec3& v)
{
    return CIsqrt(v.x * v.x + v.z * v.z);
}

GmIso4 CarPose(const RaceCameraVehicleState& vehicle)
{
    return ToInternal(vehicle.transform);
}

GmVec3 VehicleForward(const GmIso4& carPose)
{
    return carPose.rotation.Row(GmAxis::Z);
}

GmVec3 VehicleUp(const GmIso4& carPose)
{
    return carPose.rotation.Row(GmAxis::Y);
}

bool AllWheelsWithoutContact(const RaceCameraVehicleState& vehicle)
{
    const auto& wheels = vehicle.wheelContact;
    return !(wheels[0] || wheels[1] || wheels[2] || wheels[3]);
}

bool AllWheelsWithoutSurface(const RaceCameraVehicleState& vehicle)
{
    const auto& wheels = vehicle.wheelHasSurface;
    return !(wheels[0] || wheels[1] || wheels[2] || wheels[3]);
}

GmMat3 TrackingFrame(const GmVec3& direction)
{
    const GmVec3 cross = Cross(WorldUp, direction);
    // A direction straight up or down makes the cross product vanish; it is then kept
    // unnormalised, and rows X and Z do not form a usable basis.
    const GmVec3 side = GmMath::NormalizeOr(cross, cross, VectorNormalizeEpsilonSquared);
    const GmVec3 up = GmMath::NormalizeOr(WorldUp, WorldUp, VectorNormalizeEpsilonSquared);
    GmMat3 frame;
    frame.SetRow(GmAxis::X, side);
    frame.SetRow(GmAxis::Y, up);
    // Drops the vertical part and restores unit length: direction (0.6, 0.8, 0) gives side (0, 0,
    // -1) and row Z (1, 0, 0).
    frame.SetRow(GmAxis::Z, Cross(side, up));
    return frame;
}

void IntegrateSpring(float target, float stiffness, float damping, float dt, float& value, float& velocity)
{
    // The spring is rebuilt for each step, so a caller must keep both value and velocity between
    // frames for the motion to continue.
    GmSpring<float> spring;
    spring.stiffness = stiffness;
    spring.damping = damping;
    spring.value = value;
    spring.target = target;
    spring.velocity = velocity;
    spring.Integrate(dt);
    value = spring.value;
    velocity = spring.velocity;
}

void SetCameraPose(CameraFrame& camera, const GmVec3& position, const GmVec3& direction, const GmVec3& up)
{
    camera.transform.translation = position;
    SetDovAndUp(camera.transform.rotation, direction, up);
}

FrameStep AdvanceFrameClock(u32& lastTimeMs, u32 timeMs)
{
    const u32 milliseconds = DeltaTimeMs(timeMs, lastTimeMs);
    // Stored even when the step was capped or time went back, so lost time is not caught up: a
    // 1000 ms gap moves the camera by 200 ms once.
    lastTimeMs = timeMs;
    return {milliseconds, static_cast<float>(milliseconds) * MillisecondsToSeconds};
}

TargetFrame BeginTargetFrame(Controller& controller, u32 targetId, u32& lastTimeMs,
                             const RaceCameraVehicleState& vehicle)
{
    // lastTimeMs is a reference so that a time stored by Reset is seen by the clock below.
    if (vehicle.targetId != targetId) {
        controller.Reset(vehicle);
    }
    return {CarPose(vehicle), AdvanceFrameClock(lastTimeMs, vehicle.timeMs)};
}

void PlaceBehindCar(CameraFrame& camera, const GmIso4& carPose)
{
    camera.transform = carPose;
    // Car axes have +Z forward, so the offset is negative. It turns with the car: with the nose
    // up, the camera starts lower than the car.
    const GmVec3 behind = {0.0f, 0.0f, -controller_frame_detail::StartDistanceBehindCar};
    camera.transform.translation =
        Add(carPose.translation, TransformDirection(carPose.rotation, behind));
}

}  // namespace vantorel::camera::detail
