#pragma once

#include "engine/camera/EnvironmentConfig.h"
#include "vantorel/camera/RaceCameraEnvironment.h"

namespace vantorel::camera::detail {

class RaceCameraEnvironmentFactory {
public:
    // Completes the settings so that a profile has default settings exactly
    // when it has resources: a profile without defaults takes its last
    // resource's, one with defaults but no resource gains one of them.
    static RaceCameraEnvironment Create(EnvironmentConfig config);
    // Throws std::invalid_argument for an empty environment.
    static const EnvironmentConfig& Config(const RaceCameraEnvironment& environment);
};

}  // namespace vantorel::camera::detail
