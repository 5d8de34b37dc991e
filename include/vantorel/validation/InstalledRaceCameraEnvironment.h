#pragma once

#include "vantorel/camera/RaceCameraEnvironment.h"
#include "vantorel/validation/ValidationError.h"

#include <string_view>

namespace vantorel {

// The race cameras of one map environment ("Alpine", "Speed", "Rally",
// "Island", "Coast", "Bay" or "Vudiriz"), decoded from the camera files that
// the vehicle of the environment's installed pack refers to. Each profile's
// resources are named by those references, in their order, and its default
// settings are its last resource's. Fails when the directory is empty, the
// name unknown, the key catalog or the pack missing or invalid, a camera file
// unreadable, or no camera profile decoded. Throws nothing.
Result<camera::RaceCameraEnvironment> LoadInstalledRaceCameraEnvironment(std::string_view packsDirectory,
                                                                          std::string_view environmentName) noexcept;

}  // namespace vantorel
