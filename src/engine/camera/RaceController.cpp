/*
 * Uses the pose left in camera_ by the previous frame as its starting point. That position is
 * expressed in a frame that follows the heading, centred above the car, where distance and then
 * angle are corrected before it is turned back into a world pose. The camera's trailing motion
 * comes from this kept position, so whatever writes camera_ between frames changes the next
 * result.
 */
#include "engine/camera/RaceController.h"

#include "engine/camera/CameraMath.h"
#include "engine/camera/ControllerFrame.h"
#include "engine/camera/RaceCameraConversions.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include <bit>

namespace vantorel::camera::detail {

namespace race_controller_detail {

// An alignment from here on leaves the camera free.
constexpr float FreeAlignment = std::bit_cast<float>(0x3F7FF972u);  // 0.9999

}  // namespace race_controller_detail

RaceController::RaceController(const RaceConfig& config)
    : TargetController(config.common.initialFieldOfView), config_(config)
{
    camera_.lens = {config_.common.initialFieldOfView, config_.common.lensParameter1, config_.common.lensParameter2,
                    -1.0f, -1.0f};
}

// Recording the id here stops UpdateCamera from resetting again on the next frame for the same
// car.
void RaceController::Reset(const RaceCameraVehicleState& vehicle)
{
    targetId_ = vehicle.targetId;
    PlaceBehindCar(camera_, CarPose(vehicle));
}

// Falls linearly from 1 to the aperture between the two speeds. With speeds 20 and 60 and an
// aperture of 0.5, a speed of 40 gives 20 * 0.5 / 40 + 0.5 = 0.75, or 135 degrees to either side.
float RaceController::ConeAlignment(float signedSpeed) const
{
    const float minimumSpeed = config_.coneMinimumSpeed;
    const float maximumSpeed = config_.coneMaximumSpeed;
    const float aperture = config_.coneAperture;
    // Reversing (or a NaN speed) and low speeds leave the camera free.
    if (!(signedSpeed >= 0.0f) || signedSpeed < minimumSpeed) {
        return 1.0f;
    }
    if (!(signedSpeed <= maximumSpeed)) {
        return aperture;
    }
    const float interval = maximumSpeed - minimumSpeed;
    // Reached only when the speed equals both limits, where the formula would divide zero by zero.
    if (interval == 0.0f) {
        return aperture;
    }
    return (maximumSpeed - signedSpeed) * (1.0f - aperture) / interval + aperture;
}

void RaceController::UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery&)
{
    if (vehicle.targetId != targetId_) {
        Reset(vehicle);
    }
    const GmIso4 carPose = CarPose(vehicle);
    const CameraCommonConfig& common = config_.common;
    const GmMat3 tracking =
        TrackingFrame(common.ignoreTargetRotation ? GmVec3{0.0f, 0.0f, 1.0f} : VehicleForward(carPose));
    const GmVec3 reference = Add(carPose.translation, Scale(WorldUp, common.height));

    // The previous camera position seen from the reference point, flattened.
    GmVec3 offset = InverseTransformDirection(tracking, Subtract(camera_.transform.translation, reference));
    offset.y = 0.0f;
    float radiusSquared = offset.x * offset.x + offset.z * offset.z;
    // Straight above or below the reference there is no horizontal direction to scale, so the
    // camera starts again directly behind, at the minimum distance.
    if (radiusSquared <= VectorNormalizeEpsilonSquared) {
        offset = {0.0f, 0.0f, -common.minimumDistance};
        radiusSquared = common.minimumDistance * common.minimumDistance;
    }
    const float radius = CIsqrt(radiusSquared);
    if (radius < common.minimumDistance) {
        offset = Scale(offset, common.minimumDistance / radius);
    } else if (radius > common.maximumDistance) {
        offset = Scale(offset, common.maximumDistance / radius);
    }

    const float alignment = ConeAlignment(vehicle.signedSpeed);
    if (alignment < race_controller_detail::FreeAlignment) {
        const float maximumAngle = alignment * Pi;
        // Negating both components makes straight behind, (0, -r), angle 0, and the sine and
        // cosine below undo this. The clamp therefore swings the camera around the car without
        // changing its distance.
        const float angle = Clamp(CIatan2(-offset.x, -offset.z), -maximumAngle, maximumAngle);
        const float length = HorizontalLength(offset);
        offset.x = -CIsin(angle) * length;
        offset.z = -CIcos(angle) * length;
    }

    GmVec3 look = Scale(offset, -1.0f);
    // Lowers the aim below the reference: with height 3, a look factor of 0 aims 3 units lower, at
    // the car's own position, and 1 looks level.
    look.y = look.y - (1.0f - common.lookFactor) * common.height;
    SetCameraPose(camera_, Add(reference, TransformDirection(tracking, offset)), TransformDirection(tracking, look),
                  ToInternal(vehicle.cameraSupportUp));
    camera_.lens = {common.baseFieldOfView, common.lensParameter1, common.lensParameter2, -1.0f, -1.0f};
}

}  // namespace vantorel::camera::detail
