#pragma once

#include "engine/camera/Controller.h"
#include "engine/camera/InputHistory.h"
#include "engine/camera/LinearCurve.h"
#include "engine/camera/RaceCameraConfig.h"
#include "engine/camera/SmoothReal2.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"

namespace vantorel::camera::detail {

// The camera keeps a unit direction from the car, an up vector and a
// distance, and rebuilds itself from them each frame. On the ground the
// direction aims behind and above the car in the car's own frame, swings to
// the front when reversing and turns at a rate set by speed and by how far
// it has to turn; in flight it blends towards a direction taken from the
// car's movement and world up; a segment collision query, when given, lifts
// it over the ground below. The distance breathes with driving effects.
class Race3Controller final : public TargetController {
public:
    explicit Race3Controller(const Race3Config& config);

    RaceCameraProfile Profile() const noexcept override { return RaceCameraProfile::Race3; }
    void Reset(const RaceCameraVehicleState& vehicle) override;

private:
    void UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision) override;
    void SetAirborneTargets(const GmVec3& carPosition, float horizontalRadius);
    void LiftOverGround(const RaceCameraVehicleState& vehicle, const GmVec3& carPosition,
                        const SegmentCollisionQuery& collision);
    void TurnTowardsIdeal(const RaceCameraVehicleState& vehicle, bool airborne, float dt);

    u32 targetId_ = 0xFFFFFFFFu;
    u32 lastTimeMs_ = 0;
    u32 previousWheelSurfaceCount_ = 0;
    CameraState state_ = CameraState::Ground;
    InputHistory history_;
    Race3Config config_;
    LinearCurve speedModulation_;
    LinearCurve lookCurve_;
    LinearCurve flyingDownCurve_;
    SmoothReal2 reverse_;
    SmoothReal2 lowSpeedFlightTarget_;
    SmoothReal2 flyingDirectionBlend_;
    SmoothReal2 flyingUpBlend_;
    SmoothReal2 flyingSpeedEffect_;
    SmoothReal2 flyingUpSpeedEffect_;
    SmoothReal2 flyingLook_;
    SmoothReal2 flyingRadius_;
    SmoothReal2 gasFar_;
    SmoothReal2 brakeFar_;
    SmoothReal2 steerFar_;
    SmoothReal2 turboFov_;
    SmoothReal2 turboFar_;
    SmoothReal2 gearFar_;
    SmoothReal2 burningLook_;
    SmoothReal2 burningRadius_;
    GmVec3 previousTarget_;
    GmVec3 currentDirection_;
    GmVec3 idealDirection_;
    GmVec3 normalDirection_;
    GmVec3 flightTarget_;
    GmVec3 resetFlightDirection_;
    GmVec3 highFlightDirection_;
    GmVec3 currentUp_ = {0.0f, 1.0f, 0.0f};
    GmVec3 idealUp_ = {0.0f, 1.0f, 0.0f};
    GmVec3 normalUp_ = {0.0f, 1.0f, 0.0f};
    GmVec3 flyingUpTarget_ = {0.0f, 1.0f, 0.0f};
    GmVec3 fallbackUp_ = {0.0f, 1.0f, 0.0f};
    float initialRadius_ = 0.0f;
    float radius_ = 0.0f;
    float radiusVelocity_ = 0.0f;
    float flyingDown_ = 0.0f;
    float flyingDownVelocity_ = 0.0f;
    float rawFlyingLook_ = 0.0f;
};

}  // namespace vantorel::camera::detail
