#pragma once

#include "engine/camera/CameraFrame.h"
#include "vantorel/camera/RaceCameraProfile.h"
#include "vantorel/camera/RaceCameraValues.h"

namespace vantorel::camera::detail {

// One profile's camera behaviour.
class Controller {
public:
    virtual ~Controller() = default;

    virtual RaceCameraProfile Profile() const noexcept = 0;
    // Puts the camera on the car.
    virtual void Reset(const RaceCameraVehicleState& vehicle) = 0;
    virtual CameraFrame Evaluate(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision) = 0;
};

// A controller that moves its own camera frame once per evaluation.
class TargetController : public Controller {
public:
    CameraFrame Evaluate(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision) final
    {
        UpdateCamera(vehicle, collision);
        return camera_;
    }

protected:
    // Identity pose; the lens holds the field of view twice until the
    // controller sets its own.
    explicit TargetController(float fieldOfViewDegrees)
    {
        camera_.transform.SetIdentity();
        camera_.lens = {fieldOfViewDegrees, fieldOfViewDegrees, 3.0f, -1.0f, -1.0f};
    }

    virtual void UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision) = 0;

    CameraFrame camera_;
};

}  // namespace vantorel::camera::detail
