/*
 * Chases the car by keeping the camera within a distance band around it. Each update derives
 * on/off effects from the car's input and state, passes them through smoothers, springs and rate
 * limits, and gets changes of distance, height, look and field of view. Last frame's camera
 * position is then pulled or pushed into the band, and steering roll and yaw are applied to the
 * finished pose. The previous transform is an input, so Reset has to place the camera before this
 * works.
 */
#include "engine/camera/Race2Controller.h"

#include "engine/camera/CameraMath.h"
#include "engine/camera/ControllerFrame.h"
#include "engine/camera/RaceCameraConversions.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include <algorithm>

namespace vantorel::camera::detail {

Race2Controller::Race2Controller(const Race2Config& config)
    : TargetController(config.common.initialFieldOfView),
      config_(config),
      lookCurve_(config.flyingLookCurve),
      rollFromSpeed_(config.rollFromSpeedCurve),
      yawFromSpeed_(config.yawFromSpeedCurve)
{
    // Smoother() indexes by the enum's number, so the configured entries must stand in the enum's
    // order.
    for (u32 i = 0; i < Race2SmootherCount; ++i) {
        smoothers_[i] = SmoothReal2(config_.smoothers[i]);
    }
    camera_.lens = {config_.common.initialFieldOfView, config_.common.lensParameter1, config_.common.lensParameter2,
                    -1.0f, -1.0f};
}

// Clears what earlier frames left behind, so nothing eases in from the former target. The airborne
// start time can stay: it is read only in Airborne, and entering that state from Ground rewrites
// it first.
void Race2Controller::Reset(const RaceCameraVehicleState& vehicle)
{
    targetId_ = vehicle.targetId;
    lastTimeMs_ = vehicle.timeMs;
    PlaceBehindCar(camera_, CarPose(vehicle));
    history_.Reset();
    state_ = CameraState::Ground;
    distance_ = 0.0f;
    distanceVelocity_ = 0.0f;
    look_ = 0.0f;
    lookVelocity_ = 0.0f;
    fovDelta_ = 0.0f;
    heightDelta_ = 0.0f;
    rawFlyingLook_ = 0.0f;
    steeringOrientationLatched_ = false;
    steeringOrientationSign_ = 0.0f;
    steeringOrientationStartDurationMs_ = 0;
    lastRollAngle_ = 0.0f;
    lastYawAngle_ = 0.0f;
    for (SmoothReal2& smoother : smoothers_) {
        smoother.Reset();
    }
}

void Race2Controller::UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery&)
{
    const TargetFrame frame = BeginTargetFrame(*this, targetId_, lastTimeMs_, vehicle);
    const GmIso4& carPose = frame.carPose;
    const u32 t = vehicle.timeMs;
    const u32 dtMs = frame.step.milliseconds;
    const float dt = frame.step.seconds;

    const bool isCar = vehicle.isVehicleCar;
    // Anything that is not a car keeps the state it had, and the pedal, turbo and gear effects
    // below stay off.
    if (isCar) {
        if (config_.rollFromInput) {
            history_.UpdateSteering(vehicle, dtMs, config_.steeringInactiveResetMs);
        }
        const CameraState previous = state_;
        state_ = history_.UpdateState(vehicle, state_, AllWheelsWithoutContact(vehicle), config_.airborneValidationMs);
        // Stamped only on entry, so the move delay below counts from the validated state and not
        // from the moment the wheels lost contact.
        if (state_ != previous && state_ == CameraState::Airborne) {
            airborneStateStartMs_ = t;
        }
    }
    const bool ground = state_ == CameraState::Ground;
    const bool burning = state_ == CameraState::Burning;
    const bool airborne = state_ == CameraState::Airborne;

    float flyingCurveValue = 0.0f;
    bool flyingCameraMove = false;
    if (airborne && t >= airborneStateStartMs_ && t - airborneStateStartMs_ > config_.flyingCameraMoveDelayMs) {
        const GmVec3 speed = ToInternal(vehicle.linearSpeed);
        // Falling at 10 with a horizontal speed of 4 gives 10 / (4 + 1) = 2. The added 1 keeps a
        // purely vertical fall from dividing by zero.
        flyingCurveValue = lookCurve_.Evaluate(-speed.y / (HorizontalLength(speed) + 1.0f));
        flyingCameraMove = true;
    }

    const bool accelerate = isCar && IsActive(vehicle.accelerate);
    const bool brake = isCar && IsActive(vehicle.brake);
    const bool turbo = isCar && vehicle.turbo != 0.0f;
    // Burning and flight count as gas even with the pedal released.
    const bool gasEffect = (accelerate && ground) || burning || airborne;
    const bool turboEffect = turbo && (ground || airborne);
    const bool steerEffect = config_.rollFromInput && history_.steeringDurationMs != 0 && ground;
    const bool gearEffect = isCar && !turbo && vehicle.gearChanged && ground;
    const bool brakeEffect = brake && ground;

    // Gear, steering and braking compete: only the smallest distance counts.
    float competing = Smoother(Race2Smoother::GearDistance).Update(gearEffect, t);
    // std::min takes both values, so each smoother is updated in each frame even when another
    // distance wins. With -0.2, -0.5 and 0 the result is -0.5.
    competing = std::min(competing, Smoother(Race2Smoother::SteerDistance).Update(steerEffect, t));
    competing = std::min(competing, Smoother(Race2Smoother::BrakeDistance).Update(brakeEffect, t));
    const float gasDistance = Smoother(Race2Smoother::GasDistance).Update(gasEffect, t);
    const float turboDistance = Smoother(Race2Smoother::TurboDistance).Update(turboEffect, t);
    const float burningDistance = Smoother(Race2Smoother::BurningDistance).Update(false, t);
    const float flyingDistance = Smoother(Race2Smoother::FlyingDistance).Update(airborne, t);
    const float targetDistance = gasDistance + turboDistance + competing + burningDistance + flyingDistance;
    // The sum is only a target. The distance and its velocity carry over between frames, so an
    // effect switching on does not move the band at once.
    IntegrateSpring(targetDistance, config_.distanceSpringStiffness, config_.distanceSpringDamping, dt, distance_,
                    distanceVelocity_);

    // The permitted step grows with the frame time: a rate of 20 over 0.05 seconds allows 1.
    fovDelta_ = RateLimit(fovDelta_, Smoother(Race2Smoother::TurboFieldOfView).Update(turboEffect, t),
                          config_.fieldOfViewRate * dt);

    rawFlyingLook_ = RateLimit(rawFlyingLook_, flyingCurveValue, config_.flyingLookRate * dt);
    const float burningLook = Smoother(Race2Smoother::BurningLook).Update(false, t);
    const float flyingLook = Smoother(Race2Smoother::FlyingLook).Update(airborne, t);
    IntegrateSpring(rawFlyingLook_ + burningLook + flyingLook, config_.lookSpringStiffness,
                    config_.lookSpringDamping, dt, look_, lookVelocity_);

    heightDelta_ = RateLimit(heightDelta_, Smoother(Race2Smoother::FlyingHeight).Update(flyingCameraMove, t),
                             config_.heightRate * dt);

    const CameraCommonConfig& common = config_.common;
    // Both edges move by the same amount, so the band keeps its width: 5 to 8 with a distance
    // change of -1 becomes 4 to 7.
    const float minimumDistance = common.minimumDistance + distance_;
    const float maximumDistance = common.maximumDistance + distance_;
    const float height = common.height + heightDelta_;
    const float lookFactor = Clamp(common.lookFactor + look_, 0.0f, 1.0f);

    const GmMat3 tracking = TrackingFrame(VehicleForward(carPose));
    const GmVec3 reference = Add(carPose.translation, Scale(WorldUp, height));
    // Measured from last frame's camera position, which is what makes the camera trail. The
    // vertical part is dropped because the reference point already carries the height.
    GmVec3 offset = InverseTransformDirection(tracking, Subtract(camera_.transform.translation, reference));
    offset.y = 0.0f;
    float lengthSquared = offset.x * offset.x + offset.z * offset.z;
    // A camera directly over or under the reference has no direction to scale, so it goes straight
    // behind at the minimum distance.
    if (lengthSquared <= VectorNormalizeEpsilonSquared) {
        offset = {0.0f, 0.0f, -minimumDistance};
        lengthSquared = minimumDistance * minimumDistance;
    }
    // An offset of length 4 with a minimum of 5 is scaled by 1.25; inside the band the offset
    // stays as it is.
    if (lengthSquared < minimumDistance * minimumDistance) {
        offset = Scale(offset, minimumDistance / CIsqrt(lengthSquared));
    } else if (lengthSquared > maximumDistance * maximumDistance) {
        offset = Scale(offset, maximumDistance / CIsqrt(lengthSquared));
    }

    GmVec3 look = Scale(offset, -1.0f);
    // A look factor of 1 looks level. With height 2 and factor 0.25 the aim drops by 1.5.
    look.y = look.y - (1.0f - lookFactor) * height;
    SetCameraPose(camera_, Add(reference, TransformDirection(tracking, offset)), TransformDirection(tracking, look),
                  ToInternal(vehicle.cameraSupportUp));
    // Has to follow SetCameraPose, which would otherwise overwrite the added rotation.
    ApplySteeringOrientation(vehicle, ground);
    camera_.lens = {common.baseFieldOfView + fovDelta_, common.lensParameter1, common.lensParameter2, -1.0f, -1.0f};
}

void Race2Controller::ApplySteeringOrientation(const RaceCameraVehicleState& vehicle, bool ground)
{
    if (!config_.rollFromInput) {
        return;
    }
    const u32 t = vehicle.timeMs;
    const bool active = history_.steering && ground && vehicle.signedSpeed >= config_.orientationMinimumSpeed;
    if (history_.steering) {
        const float sign = history_.steeringSign < 0.0f ? -1.0f : 1.0f;
        // Changing side restarts the trigger time: if the sum stands at 1200 when the side
        // changes, a later sum of 1600 counts as 400 elapsed.
        if (!steeringOrientationLatched_ || sign != steeringOrientationSign_) {
            steeringOrientationLatched_ = true;
            steeringOrientationSign_ = sign;
            steeringOrientationStartDurationMs_ = history_.steeringDurationMs;
            lastRollAngle_ = 0.0f;
            lastYawAngle_ = 0.0f;
        }
    } else if (history_.steeringDurationMs == 0) {
        // A short pause leaves the sum above 0 and keeps the latch; only a cleared sum releases
        // it.
        steeringOrientationLatched_ = false;
        steeringOrientationSign_ = 0.0f;
    }
    // Once a pause has cleared the sum, the stored start may be larger than it. The test yields 0
    // there instead of a wrapped difference.
    const u32 elapsed = history_.steeringDurationMs >= steeringOrientationStartDurationMs_
                            ? history_.steeringDurationMs - steeringOrientationStartDurationMs_
                            : 0;

    const bool positive = steeringOrientationSign_ > 0.0f;
    const bool negative = steeringOrientationSign_ < 0.0f;
    const bool rollTriggered = elapsed > config_.steeringRollTriggerMs;
    const bool yawTriggered = elapsed > config_.steeringYawTriggerMs;
    // Roll starts after the trigger time, or carries on at once if the last frame still leaned to
    // this side.
    const bool leftRoll = active && positive && (rollTriggered || lastRollAngle_ < -ActivityThreshold);
    const bool rightRoll = active && negative && (rollTriggered || lastRollAngle_ > ActivityThreshold);
    const bool leftYaw = active && positive && (yawTriggered || lastYawAngle_ < -ActivityThreshold);
    const bool rightYaw = active && negative && (yawTriggered || lastYawAngle_ > ActivityThreshold);

    const float rollSize = rollFromSpeed_.Evaluate(vehicle.signedSpeed) * Pi / 180.0f;
    const float yawSize = yawFromSpeed_.Evaluate(vehicle.signedSpeed) * Pi / 180.0f;
    const float halfPi = Pi * 0.5f;
    // Positive steering turns by negative angles. The smoothers of both sides run in each call, so
    // the old side can fade while the new one builds up.
    const float leftRollAngle = -rollSize * Smoother(Race2Smoother::LeftRoll).Update(leftRoll, t);
    const float rightRollAngle = rollSize * Smoother(Race2Smoother::RightRoll).Update(rightRoll, t);
    const float leftYawAngle = -yawSize * Smoother(Race2Smoother::LeftYaw).Update(leftYaw, t);
    const float rightYawAngle = yawSize * Smoother(Race2Smoother::RightYaw).Update(rightYaw, t);
    const float roll = Clamp(leftRollAngle + rightRollAngle, -halfPi, halfPi);
    const float yaw = Clamp(leftYawAngle + rightYawAngle, -halfPi, halfPi);

    lastRollAngle_ = roll;
    lastYawAngle_ = yaw;
    // Rotations do not commute: swapping roll and yaw would give a different view.
    camera_.transform.rotation.RotateZ(roll);
    camera_.transform.rotation.RotateY(yaw);
}

}  // namespace vantorel::camera::detail
