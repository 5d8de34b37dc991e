#pragma once

#include "viewer/cameras/RaceCameraResources.h"
#include "viewer/runs/RaceViewerRun.h"

#include "vantorel/camera/RaceCameraSession.h"
#include "vantorel/camera/RaceCameraValues.h"

#include <QtCore/QString>
#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace quenwick::viewer {

struct CarCameraPose {
    QVector3D position;
    QQuaternion rotation;
    QVector3D target;
    double fieldOfView = 75.0;
};

// The car camera of the viewer: presets 1 (far) and 2 (near) are the game's
// chase cameras, which must see the run tick after tick, so a session is
// kept and fed the frames up to the viewer time, and started again when the
// run, the preset or the direction of time changes; preset 3 is a fixed eye
// in the car.
class CarCameraState {
public:
    explicit CarCameraState(std::shared_ptr<const RaceCameraResources> resources);

    // The camera for a run at a time, or nothing when the run has no frames,
    // no camera serves the preset or none has answered yet. Errors of the
    // library's camera pass through.
    std::optional<CarCameraPose> pose(const RaceViewerRun& run, int preset, std::int64_t timeMs);

    // How far the session has seen the run: the first frame not fed yet.
    std::uint64_t nextFrameIndex() const { return nextFrameIndex_; }

private:
    bool startSession(const RaceViewerRun& run, int preset);
    void feedFrame(const RaceViewerFrame& frame);
    CarCameraPose readPose() const;

    std::shared_ptr<const RaceCameraResources> resources_;
    std::optional<vantorel::camera::RaceCameraSession> session_;
    QString runId_;
    std::uint32_t preset_ = 0;
    std::int64_t lastTimeMs_ = std::numeric_limits<std::int64_t>::min();
    std::uint64_t nextFrameIndex_ = 0;
    vantorel::camera::RaceCameraOutput lastOutput_;
    bool poseValid_ = false;
};

// The camera's view of a run frame: the library takes the car's rotation
// from car to world, the conjugate of the viewer's.
vantorel::camera::RaceCameraVehicleState CameraVehicleState(const RaceViewerFrame& frame);

}  // namespace quenwick::viewer
