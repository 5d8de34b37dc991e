/*
 * Puts one camera controller behind the public interface: construction has it built from the
 * environment's settings, and later calls are passed on to it. The controller carries state from
 * frame to frame, so the Evaluate calls on one session form a single run and their order matters.
 * Construction throws std::invalid_argument for an empty environment or when no controller can be
 * made.
 */
#include "vantorel/camera/RaceCameraSession.h"

#include "engine/camera/ControllerFactory.h"
#include "engine/camera/RaceCameraConversions.h"
#include "engine/camera/RaceCameraEnvironmentFactory.h"

#include <stdexcept>

namespace vantorel::camera {

namespace race_camera_session_detail {

std::unique_ptr<detail::Controller> CreateOrThrow(const RaceCameraEnvironment& environment,
                                                  RaceCameraProfile profile,
                                                  std::optional<std::size_t> resourceIndex)
{
    std::unique_ptr<detail::Controller> controller =
        detail::CreateController(detail::RaceCameraEnvironmentFactory::Config(environment), profile, resourceIndex);
    // Checked here so that the other methods can use controller_ without testing it.
    if (!controller) {
        throw std::invalid_argument("unsupported race camera profile");
    }
    return controller;
}

}  // namespace race_camera_session_detail

RaceCameraSession::RaceCameraSession(const RaceCameraEnvironment& environment, RaceCameraProfile profile)
    : controller_(race_camera_session_detail::CreateOrThrow(environment, profile, std::nullopt))
{
}

RaceCameraSession::RaceCameraSession(const RaceCameraEnvironment& environment, RaceCameraProfile profile,
                                     std::size_t resourceIndex)
    : controller_(race_camera_session_detail::CreateOrThrow(environment, profile, resourceIndex))
{
}

// Destroying the controller needs its complete type, so these members are defaulted here rather
// than in the public header. A session that has been moved from has no controller and may only be
// destroyed or assigned to.
RaceCameraSession::~RaceCameraSession() = default;
RaceCameraSession::RaceCameraSession(RaceCameraSession&& other) noexcept = default;
RaceCameraSession& RaceCameraSession::operator=(RaceCameraSession&& other) noexcept = default;

RaceCameraProfile RaceCameraSession::Profile() const noexcept
{
    return controller_->Profile();
}

void RaceCameraSession::Reset(const RaceCameraVehicleState& vehicle)
{
    controller_->Reset(vehicle);
}

RaceCameraOutput RaceCameraSession::Evaluate(const RaceCameraQuery& query)
{
    return detail::ToPublic(controller_->Evaluate(query.vehicle, query.segmentCollision));
}

}  // namespace vantorel::camera
