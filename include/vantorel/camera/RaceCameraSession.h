#pragma once

#include "vantorel/camera/RaceCameraEnvironment.h"
#include "vantorel/camera/RaceCameraProfile.h"
#include "vantorel/camera/RaceCameraValues.h"

#include <cstddef>
#include <memory>

namespace vantorel::camera {

namespace detail {
class Controller;
}

// One profile's camera following one car: reset it to the car once, then
// evaluate it once per displayed frame. It keeps its own copy of the
// settings, not the environment. Move-only; one thread at a time; a
// moved-from session must not be used.
class RaceCameraSession {
public:
    // The profile's default settings. Throws std::invalid_argument ("race
    // camera environment is empty", "unsupported race camera profile").
    RaceCameraSession(const RaceCameraEnvironment& environment, RaceCameraProfile profile);
    // The settings of one resource of the profile; throws as above, also for
    // an index not below the resource count.
    RaceCameraSession(const RaceCameraEnvironment& environment, RaceCameraProfile profile, std::size_t resourceIndex);
    ~RaceCameraSession();
    RaceCameraSession(RaceCameraSession&& other) noexcept;
    RaceCameraSession& operator=(RaceCameraSession&& other) noexcept;
    RaceCameraSession(const RaceCameraSession&) = delete;
    RaceCameraSession& operator=(const RaceCameraSession&) = delete;

    RaceCameraProfile Profile() const noexcept;
    void Reset(const RaceCameraVehicleState& vehicle);
    // Exceptions thrown by the query's segment collision pass through.
    RaceCameraOutput Evaluate(const RaceCameraQuery& query);

private:
    std::unique_ptr<detail::Controller> controller_;
};

}  // namespace vantorel::camera
