/*
 * Holds the chosen car camera preset and the last published pose, and tells the caller when either
 * the pose or its availability has changed. The poses come from a CarCameraState, which is
 * replaced whenever the preset or the resources change, so the next follow begins a new session. A
 * missing state, run or pose makes the camera unavailable.
 */
#include "viewer/cameras/CarCameraRig.h"

#include <QtCore/QSettings>

#include <iterator>
#include <optional>

namespace quenwick::viewer {

namespace car_camera_rig_detail {

const QString PresetKey = QStringLiteral("viewer/cameraPreset");

bool DiffersExactly(float a, float b)
{
    // A NaN always differs.
    return !(a == b);
}

bool PoseDiffers(const CarCameraPose& fresh, const CarCameraPose& stored)
{
    const float freshValues[] = {fresh.position.x(), fresh.position.y(), fresh.position.z(), fresh.rotation.scalar(),
                                 fresh.rotation.x(), fresh.rotation.y(), fresh.rotation.z(), fresh.target.x(),
                                 fresh.target.y(),   fresh.target.z()};
    const float storedValues[] = {stored.position.x(), stored.position.y(), stored.position.z(),
                                  stored.rotation.scalar(), stored.rotation.x(), stored.rotation.y(),
                                  stored.rotation.z(), stored.target.x(), stored.target.y(), stored.target.z()};
    for (std::size_t index = 0; index < std::size(freshValues); ++index) {
        if (DiffersExactly(freshValues[index], storedValues[index])) {
            return true;
        }
    }
    return !(fresh.fieldOfView == stored.fieldOfView);
}

}  // namespace car_camera_rig_detail

// A missing setting reads as 1; text that is no number reads as 0, which the clamp also turns into
// 1.
CarCameraRig::CarCameraRig()
    : preset_(ClampedPreset(QSettings().value(car_camera_rig_detail::PresetKey, 1).toInt()))
{
}

int CarCameraRig::ClampedPreset(int value)
{
    return value < 2 ? 1 : (value > kInCarPreset ? kInCarPreset : value);
}

bool CarCameraRig::setPreset(int value)
{
    const int preset = ClampedPreset(value);
    if (preset == preset_) {
        return false;
    }
    preset_ = preset;
    QSettings().setValue(car_camera_rig_detail::PresetKey, preset);
    restart();
    return true;
}

void CarCameraRig::useResources(std::shared_ptr<const RaceCameraResources> resources)
{
    resources_ = std::move(resources);
    restart();
}

// Leaves the published pose and its availability alone; the next follow compares its result with
// them. Without resources there is no state, which follow checks for.
void CarCameraRig::restart()
{
    state_ = resources_ ? std::make_unique<CarCameraState>(resources_) : nullptr;
}

bool CarCameraRig::follow(const RaceViewerRun* run, std::int64_t timeMs)
{
    if (!state_ || !run) {
        return becomeUnavailable();
    }
    std::optional<CarCameraPose> pose;
    try {
        pose = state_->pose(*run, preset_, timeMs);
    } catch (...) {
        // The library's camera refused: start afresh, unavailable until it answers.
        restart();
        return becomeUnavailable();
    }
    if (!pose) {
        return becomeUnavailable();
    }
    // Availability is tested first, so a camera that returns with exactly its old pose is still
    // reported as a change.
    if (available_ && !car_camera_rig_detail::PoseDiffers(*pose, pose_)) {
        return false;
    }
    available_ = true;
    pose_ = *pose;
    return true;
}

// Reports only the step from available to unavailable: repeated calls to follow without a run
// return true at most once. The old pose is kept.
bool CarCameraRig::becomeUnavailable()
{
    if (!available_) {
        return false;
    }
    available_ = false;
    return true;
}

}  // namespace quenwick::viewer
