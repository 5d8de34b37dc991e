/*
 * Works out the car camera's pose for a run at a given time. The in-car preset is computed
 * directly from the sampled frame, while the others feed the recorded frames in time order to a
 * camera session and read the pose from its last output. That output depends on the frames fed
 * before, so going back in time, or changing the run or the preset, starts a new session from the
 * first frame. Moving forward feeds just the frames not yet seen.
 */
#include "viewer/cameras/CarCameraState.h"

#include "viewer/playback/FrameSampling.h"

#include <algorithm>
#include <string_view>

namespace quenwick::viewer {

namespace car_camera_state_detail {

using vantorel::camera::RaceCameraEnvironment;
using vantorel::camera::RaceCameraProfile;

// The environment pointer leads into the resources given to ResolveCamera and is valid only as
// long as they are. An empty index makes startSession build the session from the profile alone.
struct ResolvedCamera {
    const RaceCameraEnvironment* environment = nullptr;
    RaceCameraProfile profile = RaceCameraProfile::Race;
    std::optional<std::size_t> resourceIndex;
};

// Gives the first Race resource whose name contains the part, with upper and lower case told
// apart.
std::optional<std::size_t> ResourceNamed(const RaceCameraEnvironment& environment, std::string_view part)
{
    const std::size_t count = environment.ResourceCount(RaceCameraProfile::Race);
    for (std::size_t index = 0; index < count; ++index) {
        if (environment.ResourceName(RaceCameraProfile::Race, index).find(part) != std::string_view::npos) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> LastResource(const RaceCameraEnvironment& environment)
{
    const std::size_t count = environment.ResourceCount(RaceCameraProfile::Race);
    // The count is unsigned, so subtracting 1 from zero would wrap to a huge index.
    if (count == 0) {
        return std::nullopt;
    }
    return count - 1;
}

// Which installed camera shows a preset: the near camera is Race2 where the
// environment has it, else the close Race model; the far one is each
// environment's usual Race model.
std::optional<ResolvedCamera> ResolveCamera(const RaceCameraResources& resources, int preset)
{
    const RaceCameraEnvironment& environment = resources.environment;
    const bool hasRace = environment.HasProfile(RaceCameraProfile::Race);
    if (preset == 2) {
        if (environment.HasProfile(RaceCameraProfile::Race2)) {
            return ResolvedCamera{&environment, RaceCameraProfile::Race2, std::nullopt};
        }
        if (!hasRace) {
            return std::nullopt;
        }
        return ResolvedCamera{&environment, RaceCameraProfile::Race, ResourceNamed(environment, "Raprochee")};
    }
    // The fallback environment serves only the far camera; the near one has already returned by
    // here, with nothing if neither profile exists.
    if (!hasRace) {
        const RaceCameraEnvironment& fallback = resources.fallbackEnvironment;
        if (resources.hasFallbackEnvironment && fallback.HasProfile(RaceCameraProfile::Race)) {
            return ResolvedCamera{&fallback, RaceCameraProfile::Race, LastResource(fallback)};
        }
        return std::nullopt;
    }
    switch (resources.environmentCode) {
    case 1: return ResolvedCamera{&environment, RaceCameraProfile::Race, ResourceNamed(environment, "Normale2")};
    case 2: return ResolvedCamera{&environment, RaceCameraProfile::Race, LastResource(environment)};
    case 3: return ResolvedCamera{&environment, RaceCameraProfile::Race, ResourceNamed(environment, "Rally")};
    default: return ResolvedCamera{&environment, RaceCameraProfile::Race, std::nullopt};
    }
}

// The viewer's cameras look along -z; the game's along +z.
const QQuaternion& HalfTurn()
{
    static const QQuaternion turn = QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, 180.0f);
    return turn;
}

QVector3D AheadOf(const QVector3D& position, const QQuaternion& rotation)
{
    // The target is 10 units ahead along the camera's -z: from (1, 2, 3) without rotation it is
    // (1, 2, -7).
    return position + rotation.rotatedVector(QVector3D(0.0f, 0.0f, -10.0f));
}

}  // namespace car_camera_state_detail

vantorel::camera::RaceCameraVehicleState CameraVehicleState(const RaceViewerFrame& frame)
{
    vantorel::camera::RaceCameraVehicleState state;
    state.targetId = 1;
    // The state's time is an unsigned 32-bit number, so a negative time becomes 0 and one too
    // large stops at the maximum instead of wrapping.
    state.timeMs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(frame.timeMs, 0, 4294967295ll));
    // For a unit quaternion the conjugate is the inverse rotation. readPose conjugates the
    // session's output to come back, so the two must change together.
    const QQuaternion rotation = frame.rotation.conjugated().normalized();
    state.transform.rotation = {rotation.scalar(), rotation.x(), rotation.y(), rotation.z()};
    state.transform.position = {frame.position.x(), frame.position.y(), frame.position.z()};
    state.linearSpeed = {frame.linearSpeed.x(), frame.linearSpeed.y(), frame.linearSpeed.z()};
    state.signedSpeed = frame.signedSpeed;
    state.steering = frame.steering;
    state.accelerate = frame.accelerate;
    state.brake = frame.brake;
    state.turbo = frame.turbo;
    state.cameraFlightTransition = frame.cameraFlightTransition;
    state.burning = frame.burning;
    state.gearChanged = frame.gearChanged;
    state.isVehicleCar = true;
    state.wheelContact = frame.wheelContact;
    state.wheelHasSurface = frame.wheelHasSurface;
    state.cameraSupportUp = {frame.cameraSupportUp.x(), frame.cameraSupportUp.y(), frame.cameraSupportUp.z()};
    return state;
}

CarCameraState::CarCameraState(std::shared_ptr<const RaceCameraResources> resources)
    : resources_(std::move(resources))
{
}

std::optional<CarCameraPose> CarCameraState::pose(const RaceViewerRun& run, int preset, std::int64_t timeMs)
{
    using namespace car_camera_state_detail;
    if (!resources_ || run.frames.empty()) {
        return std::nullopt;
    }
    // std::clamp needs its upper bound not to be below the lower, which the inner max ensures even
    // if the last frame's time precedes the first's. In a run from 0 to 5000 ms, 6000 is treated
    // as 5000.
    const std::int64_t time = std::clamp(timeMs, run.frames.front().timeMs, std::max(run.frames.front().timeMs, run.frames.back().timeMs));
    const RaceViewerFrame sampled = SampleCameraFrame(run.frames, time);
    if (preset == 3) {
        const QQuaternion rotation = sampled.rotation.normalized();
        CarCameraPose pose;
        // The offset is given in the car's own space, so it is turned by the car's rotation before
        // it is added.
        pose.position = sampled.position + rotation.rotatedVector(resources_->internalCameraOffset);
        pose.rotation = rotation * HalfTurn();
        pose.target = AheadOf(pose.position, pose.rotation);
        pose.fieldOfView = 75.0;
        // With the session gone and the preset noted as 3, a later change to an outside camera has
        // to start a new session.
        session_.reset();
        runId_ = run.id;
        preset_ = 3;
        lastTimeMs_ = time;
        nextFrameIndex_ = 0;
        return pose;
    }
    // A session can only go forward, and only within one run and preset. Asking again for the same
    // time is no reason to restart.
    const bool restart = preset_ != static_cast<std::uint32_t>(preset) || runId_ != run.id || !session_
                         || time < lastTimeMs_;
    // A failed start returns before the stored run and preset are touched, so a later call with
    // the same arguments tries again.
    if (restart && !startSession(run, preset)) {
        return std::nullopt;
    }
    // At an unchanged time the stored output is reused; feeding a frame again would advance the
    // session without time having passed.
    if (time != lastTimeMs_ || !poseValid_) {
        // With frames at 0, 100 and 200 ms, a first request for 150 feeds 0 and 100 and then the
        // sample for 150. A following request for 200 feeds only the frame at 200.
        while (nextFrameIndex_ < run.frames.size() && run.frames[nextFrameIndex_].timeMs <= time) {
            feedFrame(run.frames[nextFrameIndex_]);
            ++nextFrameIndex_;
        }
        // The session also sees the time between two recorded frames.
        if (lastTimeMs_ < time) {
            feedFrame(sampled);
        }
        if (!poseValid_) {
            return std::nullopt;
        }
    }
    return readPose();
}

bool CarCameraState::startSession(const RaceViewerRun& run, int preset)
{
    const auto resolved = car_camera_state_detail::ResolveCamera(*resources_, preset);
    if (!resolved) {
        return false;
    }
    session_.reset();
    if (resolved->resourceIndex) {
        session_.emplace(*resolved->environment, resolved->profile, *resolved->resourceIndex);
    } else {
        session_.emplace(*resolved->environment, resolved->profile);
    }
    // The first frame sets the session's starting state and, as the index returns to 0, is also
    // the first one pose evaluates.
    session_->Reset(CameraVehicleState(run.frames.front()));
    runId_ = run.id;
    preset_ = static_cast<std::uint32_t>(preset);
    // The lowest possible time lets feeding begin whatever time the run starts at, even a negative
    // one.
    lastTimeMs_ = std::numeric_limits<std::int64_t>::min();
    nextFrameIndex_ = 0;
    poseValid_ = false;
    return true;
}

// Needs a running session. The remembered time is the frame's own, and pose compares the next
// request with it.
void CarCameraState::feedFrame(const RaceViewerFrame& frame)
{
    lastOutput_ = session_->Evaluate({CameraVehicleState(frame), {}});
    poseValid_ = true;
    lastTimeMs_ = frame.timeMs;
}

CarCameraPose CarCameraState::readPose() const
{
    using namespace car_camera_state_detail;
    const auto& transform = lastOutput_.transform;
    CarCameraPose pose;
    pose.position = {transform.position.x, transform.position.y, transform.position.z};
    const QQuaternion engine(transform.rotation.w, transform.rotation.x, transform.rotation.y, transform.rotation.z);
    // The half turn is multiplied on the right, so it acts in the camera's own space and reverses
    // its view without moving it.
    pose.rotation = engine.conjugated().normalized() * HalfTurn();
    pose.target = AheadOf(pose.position, pose.rotation);
    // Keeps the session's angle within 20 to 150 degrees: 170 becomes 150.
    pose.fieldOfView = std::clamp(static_cast<double>(lastOutput_.lens.fieldOfViewDegrees), 20.0, 150.0);
    return pose;
}

}  // namespace quenwick::viewer
