#pragma once

#include "viewer/cameras/CarCameraState.h"
#include "viewer/cameras/RaceCameraResources.h"
#include "viewer/runs/RaceViewerRun.h"

#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <cstdint>
#include <memory>

namespace quenwick::viewer {

// The viewer's car camera: the chosen preset (stored in the settings), the
// map's race cameras and the last pose it published. Presets below 2 are
// the far chase camera, above 3 the eye in the car.
class CarCameraRig {
public:
    static constexpr int kInCarPreset = 3;

    // Reads the stored preset.
    CarCameraRig();

    int preset() const { return preset_; }
    bool available() const { return available_; }
    const CarCameraPose& pose() const { return pose_; }
    bool hidesSelectedCar() const { return preset_ == kInCarPreset && available_; }

    // True when the clamped preset differs; it is stored and the session
    // starts afresh.
    bool setPreset(int value);
    // The map's cameras; null when its environment has none.
    void useResources(std::shared_ptr<const RaceCameraResources> resources);
    // Forgets what the session saw.
    void restart();
    // Follows the run at that time; true when the published camera changed.
    // A pose equal to the last one to the bit is no change.
    bool follow(const RaceViewerRun* run, std::int64_t timeMs);

    static int ClampedPreset(int value);

private:
    bool becomeUnavailable();

    std::shared_ptr<const RaceCameraResources> resources_;
    std::unique_ptr<CarCameraState> state_;
    CarCameraPose pose_;
    int preset_ = 1;
    bool available_ = false;
};

}  // namespace quenwick::viewer
