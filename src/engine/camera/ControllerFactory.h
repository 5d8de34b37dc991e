#pragma once

#include "engine/camera/Controller.h"
#include "engine/camera/EnvironmentConfig.h"
#include "vantorel/camera/RaceCameraProfile.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace vantorel::camera::detail {

// A controller of the profile on a copy of that resource's settings, or of
// the profile's default settings without an index; null when there are none
// or the profile is unknown.
std::unique_ptr<Controller> CreateController(const EnvironmentConfig& config, RaceCameraProfile profile,
                                             std::optional<std::size_t> resourceIndex = std::nullopt);

}  // namespace vantorel::camera::detail
