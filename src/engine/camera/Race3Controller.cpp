/*
 * Holds the camera on a unit direction and a radius from the car instead of moving its position
 * directly. UpdateCamera works out an ideal direction and up vector, from the car's pose on the
 * ground and from its movement in flight, blends the two, and turns the current vectors part of
 * the way there while a spring drives the radius. Reset seeds these vectors and must come before
 * the first update. Within a frame the order is targets, blend, ground lift, turn, pose, as each
 * step reads what the earlier ones wrote.
 */
#include "engine/camera/Race3Controller.h"

#include "engine/camera/CameraMath.h"
#include "engine/camera/ControllerFrame.h"
#include "engine/camera/RaceCameraConversions.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include <algorithm>
#include <cmath>

namespace vantorel::camera::detail {

namespace race3_controller_detail {

// Stops shortening effects from pulling the camera onto or past the vertical line through the car.
constexpr float MinimumHorizontalRadius = 0.1f;
// At this limit the horizontal share is still sin(0.05 * Pi / 2), about 0.08, so the flight
// direction keeps a heading.
constexpr float MaximumLookDown = 0.95f;
// Forward speeds beyond which gas and reverse gas widen the camera, and
// below which (reversing) it swings to the front.
constexpr float GasSpeed = 2.0f;
constexpr float ReverseSpeed = -4.0f;
constexpr u32 WheelCount = 4;

u32 WheelsOnSurface(const RaceCameraVehicleState& vehicle)
{
    return static_cast<u32>(std::count(vehicle.wheelHasSurface.begin(), vehicle.wheelHasSurface.end(), true));
}

// The horizontal part of v scaled to unit length where it is long enough.
GmVec3 NormalizeHorizontally(GmVec3 v)
{
    const float lengthSquared = v.x * v.x + v.z * v.z;
    if (lengthSquared > VectorNormalizeEpsilonSquared) {
        const float inverse = 1.0f / CIsqrt(lengthSquared);
        v.x = v.x * inverse;
        v.z = v.z * inverse;
    }
    return v;
}

// The step towards the ideal shrinks as the angle to turn grows; on the
// ground it is scaled by the speed modulation.
float TurnBlend(const GmVec3& current, const GmVec3& ideal, float flyingWeight, float flyingRate, float normalRate,
                float modulation, float dt)
{
    // Rounding can push the dot product of two unit vectors slightly past 1, where the arc cosine
    // is undefined.
    const float angle = CIacos(Clamp(Dot(current, ideal), -1.0f, 1.0f));
    // With rate 4, dt 0.05 and an angle of 0.5, the step is 0.2 / 2 = 0.1; at angle 0 it would be
    // 0.2.
    const float denominator = angle * 2.0f + 1.0f;
    const float flying = Clamp(flyingRate * dt / denominator, 0.0f, 1.0f);
    const float normal = Clamp(normalRate * dt / denominator, 0.0f, 1.0f) * modulation;
    // A flying weight of 0.25 takes a quarter of the flying step and three quarters of the normal
    // one.
    return flyingWeight * flying + (1.0f - flyingWeight) * normal;
}

}  // namespace race3_controller_detail

Race3Controller::Race3Controller(const Race3Config& config)
    : TargetController(config.common.initialFieldOfView),
      config_(config),
      speedModulation_(config.speedModulationCurve),
      lookCurve_(config.flyingLookCurve),
      flyingDownCurve_(config.flyingDownCurve),
      reverse_(config.reverse),
      lowSpeedFlightTarget_(config.lowSpeedFlightTarget),
      flyingDirectionBlend_(config.flyingDirectionBlend),
      flyingUpBlend_(config.flyingUpBlend),
      flyingSpeedEffect_(config.flyingSpeedEffect),
      flyingUpSpeedEffect_(config.flyingUpSpeedEffect),
      flyingLook_(config.flyingLook),
      flyingRadius_(config.flyingRadius),
      gasFar_(config.gasFar),
      brakeFar_(config.brakeFar),
      steerFar_(config.steerFar),
      turboFov_(config.turboFieldOfView),
      turboFar_(config.turboFar),
      gearFar_(config.gearFar),
      burningLook_(config.burningLook),
      burningRadius_(config.burningRadius),
      initialRadius_(CIsqrt(config.up * config.up + config.far * config.far))
{
    // The second lens value carries the camera's distance from the car, and UpdateCamera refreshes
    // it with the current radius. With up 3 and far 4 it starts at 5.
    camera_.lens = {config_.common.initialFieldOfView, initialRadius_, config_.common.lensParameter2, -1.0f, -1.0f};
}

void Race3Controller::Reset(const RaceCameraVehicleState& vehicle)
{
    targetId_ = vehicle.targetId;
    lastTimeMs_ = vehicle.timeMs;
    state_ = CameraState::Ground;
    history_.Reset();
    // Zero passes the previous-frame test in LiftOverGround, so the ground can be probed in the
    // first update.
    previousWheelSurfaceCount_ = 0;

    camera_.transform = CarPose(vehicle);
    // Must be read before the offset is added below, while the transform still sits at the car.
    previousTarget_ = camera_.transform.translation;
    GmMat3& rotation = camera_.transform.rotation;
    // An upside-down car without support: roll the frame so the camera ends up above it.
    if (vehicle.isVehicleCar && AllWheelsWithoutSurface(vehicle) && rotation.basisY.y < -0.5f) {
        rotation.RotateZ(Pi);
    }

    const float up = config_.up;
    const float far = config_.far;
    // Up and behind in the car's frame, including the half turn made above for an overturned car.
    const GmVec3 resetOffset = TransformDirection(rotation, {0.0f, up, -far});
    camera_.transform.translation = Add(camera_.transform.translation, resetOffset);
    currentDirection_ = Normalize(resetOffset);
    // Starting with equal directions means the first blends have nothing to turn through.
    idealDirection_ = currentDirection_;
    normalDirection_ = currentDirection_;
    flightTarget_ = currentDirection_;
    resetFlightDirection_ = currentDirection_;

    GmVec3 high = TransformDirection(rotation, {0.0f, up + up, -far});
    // An overturned car can put this offset below itself; mirroring it keeps the high flight view
    // above.
    if (high.y < 0.0f) {
        high.y = -high.y;
    }
    highFlightDirection_ = Normalize(high);

    currentUp_ = rotation.Row(GmAxis::Y);
    idealUp_ = currentUp_;
    normalUp_ = currentUp_;
    flyingUpTarget_ = WorldUp;
    fallbackUp_ = WorldUp;

    radius_ = initialRadius_;
    radiusVelocity_ = 0.0f;
    flyingDown_ = 0.0f;
    flyingDownVelocity_ = 0.0f;
    rawFlyingLook_ = 0.0f;
    // Smoothers are separate members here, so a new one has to be added to this list or it keeps
    // its old state across a reset.
    for (SmoothReal2* smoother :
         {&reverse_, &lowSpeedFlightTarget_, &flyingDirectionBlend_, &flyingUpBlend_, &flyingSpeedEffect_,
          &flyingUpSpeedEffect_, &flyingLook_, &flyingRadius_, &gasFar_, &brakeFar_, &steerFar_, &turboFov_,
          &turboFar_, &gearFar_, &burningLook_, &burningRadius_}) {
        smoother->Reset();
    }
}

void Race3Controller::UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision)
{
    using namespace race3_controller_detail;
    const TargetFrame frame = BeginTargetFrame(*this, targetId_, lastTimeMs_, vehicle);
    const GmIso4& carPose = frame.carPose;
    const GmVec3& carPosition = carPose.translation;
    // Saved before the pose is rewritten, as the stand-by up vector for a view along the current
    // one.
    fallbackUp_ = camera_.transform.rotation.Row(GmAxis::Y);
    const u32 t = vehicle.timeMs;
    const u32 dtMs = frame.step.milliseconds;
    const float dt = frame.step.seconds;

    const bool isCar = vehicle.isVehicleCar;
    if (isCar) {
        history_.UpdateSteering(vehicle, dtMs, config_.steeringInactiveResetMs);
        state_ = history_.UpdateState(vehicle, state_, AllWheelsWithoutSurface(vehicle), config_.airborneValidationMs);
    }
    const bool ground = state_ == CameraState::Ground;
    const bool burning = state_ == CameraState::Burning;
    const bool airborne = state_ == CameraState::Airborne;
    bool burningSteer = false;
    if (isCar && burning) {
        // The delay runs from whichever began later. Steering from 1000, burning from 1400 and a
        // delay of 500 make this true from 1901.
        const u32 start = std::max(history_.steeringStartMs, history_.burningStartMs);
        burningSteer = history_.steering && t >= start && t - start > config_.burningSteerDelayMs;
    }

    const GmVec3 velocity = isCar ? ToInternal(vehicle.linearSpeed) : GmVec3{};
    // Shared by both flight curves below. Falling at 6 with a horizontal speed of 2 gives 6 / (2 +
    // 1) = 2, and a car at rest gives 0.
    const float fallRatio = -velocity.y / (HorizontalLength(velocity) + 1.0f);
    const float flyingLookTarget = airborne ? lookCurve_.Evaluate(fallRatio) : 0.0f;
    rawFlyingLook_ = RateLimit(rawFlyingLook_, flyingLookTarget, config_.flyingLookRate * dt);

    const float speed = vehicle.signedSpeed;
    const bool accelerate = isCar && IsActive(vehicle.accelerate);
    const bool brake = isCar && IsActive(vehicle.brake);
    const bool turbo = isCar && vehicle.turbo != 0.0f;
    // The brake counts as gas while driving backwards faster than the limit, since it then speeds
    // the car up in reverse.
    const bool gasEffect =
        (((accelerate && speed > GasSpeed) || (brake && speed < -GasSpeed)) && ground) || burning || airborne;
    const bool turboEffect = turbo && (ground || airborne);
    const bool lowSpeed = std::fabs(speed) < config_.lowSpeedThreshold;
    const bool veryLowSpeed = std::fabs(speed) < config_.veryLowSpeedThreshold;
    // The steering sum outlasts a short release, so brief corrections do not interrupt the effect.
    const bool steerEffect = history_.steeringDurationMs != 0 && ground && !lowSpeed;
    const bool gearEffect = isCar && !turbo && vehicle.gearChanged && ground;
    const bool brakeEffect = brake && ground;

    const float fovDelta = turboFov_.Update(turboEffect, t);

    // Gear, steering and braking compete: only the smallest distance counts.
    float competing = gearFar_.Update(gearEffect, t);
    competing = std::min(competing, steerFar_.Update(steerEffect, t));
    competing = std::min(competing, brakeFar_.Update(brakeEffect, t));
    const float gasFar = gasFar_.Update(gasEffect, t);
    const float turboFar = turboFar_.Update(turboEffect, t);
    const float up = config_.up;
    // With far 6 and effects of -7 in total, the radius is held at 0.1 instead of -1.
    const float horizontalRadius = std::max(config_.far + (gasFar + turboFar + competing), MinimumHorizontalRadius);

    const float burningRadius = burningRadius_.Update(burningSteer, t);
    const float flyingRadius = flyingRadius_.Update(airborne, t);
    // The slanted distance comes first: up 3 and horizontal 4 give 5, and the burning and flying
    // amounts then lengthen that line.
    const float radiusTarget = CIsqrt(up * up + horizontalRadius * horizontalRadius) + burningRadius + flyingRadius;
    IntegrateSpring(radiusTarget, config_.radiusSpringStiffness, config_.radiusSpringDamping, dt, radius_,
                    radiusVelocity_);

    // Not tied to Airborne like the look target above, so the spring also follows the fall ratio
    // before flight is validated.
    const float downTarget = Clamp(flyingDownCurve_.Evaluate(fallRatio), 0.0f, MaximumLookDown);
    IntegrateSpring(downTarget, config_.flyingDownSpringStiffness, config_.flyingDownSpringDamping, dt, flyingDown_,
                    flyingDownVelocity_);

    if (ground || burning) {
        // Smoother value 0 puts the camera behind, 1 turns it by Pi to the front, and 0.5 passes
        // the car's side at the same height.
        const float reverseAngle = reverse_.Update(speed < ReverseSpeed && ground, t) * Pi;
        const GmVec3 local = {CIsin(reverseAngle) * horizontalRadius, up, CIcos(reverseAngle) * -horizontalRadius};
        normalDirection_ = Normalize(TransformDirection(carPose.rotation, local));
        normalUp_ = VehicleUp(carPose);
    } else {
        // The normal direction and up vector are left alone here, so the flight blend starts from
        // their last values on the ground.
        SetAirborneTargets(carPosition, horizontalRadius);
    }

    const bool lowSpeedFlight = veryLowSpeed && vehicle.cameraFlightTransition != 0.0f && airborne;
    // Low, slow flight moves the flight target from the trailing direction to the high one. Both
    // were refreshed above if the car is airborne.
    flightTarget_ = SlerpVector(resetFlightDirection_, highFlightDirection_,
                                lowSpeedFlightTarget_.Update(lowSpeedFlight, t));
    idealDirection_ =
        SlerpVector(normalDirection_, flightTarget_, flyingDirectionBlend_.UpdateUsingFullTime(airborne, t));
    idealUp_ = SlerpVector(normalUp_, flyingUpTarget_, flyingUpBlend_.UpdateUsingFullTime(airborne, t));

    if (isCar) {
        // Changes the ideal direction, so it belongs after the blends and before the turn that
        // uses it.
        LiftOverGround(vehicle, carPosition, collision);
    }
    // Updated only after SetAirborneTargets has compared the old car position with the new one.
    previousTarget_ = carPosition;
    TurnTowardsIdeal(vehicle, airborne, dt);

    const float lookModifier = rawFlyingLook_ + burningLook_.Update(burningSteer, t) + flyingLook_.Update(airborne, t);
    // Uses the turned direction with the sprung radius, so swing and distance settle
    // independently.
    const GmVec3 position = Add(carPosition, Scale(currentDirection_, radius_));
    const float lookFactor = Clamp(config_.common.lookFactor + lookModifier, 0.0f, 1.0f);
    const GmVec3 lookTarget = Add(carPosition, Scale(currentUp_, lookFactor * up));
    const GmVec3 direction = Subtract(lookTarget, position);
    // Looking along the up vector leaves no roll: keep the previous frame's up.
    const bool upAlongView = LengthSquared(Cross(currentUp_, direction)) < VectorNormalizeEpsilonSquared;
    SetCameraPose(camera_, position, direction, upAlongView ? fallbackUp_ : currentUp_);
    camera_.lens = {config_.common.baseFieldOfView + fovDelta, radius_, config_.common.lensParameter2, -1.0f, -1.0f};
}

void Race3Controller::SetAirborneTargets(const GmVec3& carPosition, float horizontalRadius)
{
    const float up = config_.up;
    // A vertical direction has no heading, so the high direction from earlier is kept.
    if (LengthSquared(Cross(currentDirection_, WorldUp)) >= VectorNormalizeEpsilonSquared) {
        const GmVec3 h =
            race3_controller_detail::NormalizeHorizontally({currentDirection_.x, 0.0f, currentDirection_.z});
        highFlightDirection_ = Normalize({h.x * horizontalRadius, up + up, h.z * horizontalRadius});
    }
    // The point one unit from the old car position towards the camera, seen from the new one,
    // gives a trailing direction. With direction (0, 0, -1) and a car that moved 3 along z, it is
    // (0, 0, -4), or straight behind once scaled. Its y is not used.
    const GmVec3 movement = race3_controller_detail::NormalizeHorizontally(
        Subtract(Add(previousTarget_, currentDirection_), carPosition));
    const float lookDown =
        Clamp(config_.constantFlyingLookDownFactor + flyingDown_, 0.0f, race3_controller_detail::MaximumLookDown);
    // The two sines act as cosine and sine of one angle, which keeps the length at 1 for a unit
    // heading. A look-down of 1/3 means 30 degrees: 0.87 horizontal and 0.5 up.
    const float horizontalScale = CIsin((1.0f - lookDown) * Pi * 0.5f);
    resetFlightDirection_ = {movement.x * horizontalScale, CIsin(lookDown * Pi * 0.5f), movement.z * horizontalScale};
    flyingUpTarget_ = WorldUp;
}

// Raises the ideal direction when the ground comes too near below the camera. It probes from the
// direction not yet turned in this frame, and TurnTowardsIdeal then spreads the lift over time.
void Race3Controller::LiftOverGround(const RaceCameraVehicleState& vehicle, const GmVec3& carPosition,
                                     const SegmentCollisionQuery& collision)
{
    const u32 surfaceCount = race3_controller_detail::WheelsOnSurface(vehicle);
    const u32 wheelCount = race3_controller_detail::WheelCount;
    // Only with at most half the wheels on a surface, now and in the previous frame.
    if (collision && surfaceCount * 2 <= wheelCount && previousWheelSurfaceCount_ * 2 <= wheelCount) {
        const float clearance = config_.collisionRadius;
        const GmVec3 start = Add(carPosition, Scale(currentDirection_, radius_));
        const GmVec3 end = Add(start, {0.0f, -2.0f * clearance, 0.0f});
        const std::optional<RaceCameraSegmentHit> hit =
            collision(RaceCameraSegment{{start.x, start.y, start.z}, {end.x, end.y, end.z}});
        if (hit && hit->fraction < 1.0f) {
            // From height 5 with clearance 0.5 the segment ends at 4, so a fraction of 0.4 means
            // ground at 4.6. The camera then needs 5.1; for a car at 1.1 and radius 5 the
            // direction's y must be 4 / 5 = 0.8.
            const float hitY = start.y + (end.y - start.y) * hit->fraction;
            float required = ((hitY + clearance) - carPosition.y) / radius_;
            // The lift only raises the direction; one that is already steeper stays.
            if (idealDirection_.y < required) {
                required = Clamp(required, -1.0f, 1.0f);
                const GmVec3& ideal = idealDirection_;
                const float horizontalSquared = ideal.x * ideal.x + ideal.z * ideal.z;
                // Shrinks the horizontal part so the length stays 1. Going from y 0.6 to 0.8 gives
                // 0.36 / 0.64, a scale of 0.75, and 0.8 becomes 0.6.
                const float scaleSquared = (1.0f - required * required) / horizontalSquared;
                const float scale = scaleSquared <= VectorNormalizeEpsilonSquared ? 0.0f : CIsqrt(scaleSquared);
                idealDirection_ = {idealDirection_.x * scale, required, idealDirection_.z * scale};
            }
        }
    }
    // Stored even when no probe was made, so the next call compares with the frame just before it.
    previousWheelSurfaceCount_ = surfaceCount;
}

// Moves the current direction and up vector towards their ideals by separate steps, each with its
// own rates and flight weight, so the tilt can lag behind the swing. Both share the speed
// modulation, which slows or quickens the normal part only.
void Race3Controller::TurnTowardsIdeal(const RaceCameraVehicleState& vehicle, bool airborne, float dt)
{
    const u32 t = vehicle.timeMs;
    const float modulation = speedModulation_.Evaluate(vehicle.signedSpeed);
    const float directionWeight = flyingSpeedEffect_.Update(airborne, t);
    currentDirection_ = SlerpVector(currentDirection_, idealDirection_,
                                    race3_controller_detail::TurnBlend(currentDirection_, idealDirection_,
                                                                       directionWeight, config_.directionFlyingRate,
                                                                       config_.directionNormalRate, modulation, dt));
    const float upWeight = flyingUpSpeedEffect_.Update(airborne, t);
    currentUp_ = SlerpVector(currentUp_, idealUp_,
                             race3_controller_detail::TurnBlend(currentUp_, idealUp_, upWeight, config_.upFlyingRate,
                                                                config_.upNormalRate, modulation, dt));
}

}  // namespace vantorel::camera::detail
