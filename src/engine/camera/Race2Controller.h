#pragma once

#include "engine/camera/Controller.h"
#include "engine/camera/InputHistory.h"
#include "engine/camera/LinearCurve.h"
#include "engine/camera/RaceCameraConfig.h"
#include "engine/camera/SmoothReal2.h"
#include "engine/core/Types.h"

#include <array>

namespace vantorel::camera::detail {

// The Race chase camera without its cone, with driving effects: the distance
// band breathes with gas, brakes, steering, turbo, gear changes and flight
// through a spring; turbo widens the view; a long flight raises the camera
// and tilts the look; sustained steering may roll and yaw it. No collision
// test, and the car's heading is always followed.
class Race2Controller final : public TargetController {
public:
    explicit Race2Controller(const Race2Config& config);

    RaceCameraProfile Profile() const noexcept override { return RaceCameraProfile::Race2; }
    void Reset(const RaceCameraVehicleState& vehicle) override;

private:
    void UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision) override;
    void ApplySteeringOrientation(const RaceCameraVehicleState& vehicle, bool ground);
    SmoothReal2& Smoother(Race2Smoother which) { return smoothers_[static_cast<u32>(which)]; }

    u32 targetId_ = 0xFFFFFFFFu;
    u32 lastTimeMs_ = 0;
    u32 airborneStateStartMs_ = 0;
    CameraState state_ = CameraState::Ground;
    InputHistory history_;
    Race2Config config_;
    LinearCurve lookCurve_;
    LinearCurve rollFromSpeed_;
    LinearCurve yawFromSpeed_;
    std::array<SmoothReal2, Race2SmootherCount> smoothers_;
    float distance_ = 0.0f;
    float distanceVelocity_ = 0.0f;
    float look_ = 0.0f;
    float lookVelocity_ = 0.0f;
    float fovDelta_ = 0.0f;
    float heightDelta_ = 0.0f;
    float rawFlyingLook_ = 0.0f;
    bool steeringOrientationLatched_ = false;
    float steeringOrientationSign_ = 0.0f;
    u32 steeringOrientationStartDurationMs_ = 0;
    float lastRollAngle_ = 0.0f;
    float lastYawAngle_ = 0.0f;
};

}  // namespace vantorel::camera::detail
