#pragma once

#include "vantorel/camera/RaceCameraEnvironment.h"

#include <QtGui/QVector3D>

#include <cstdint>

namespace quenwick::viewer {

// The race cameras of one loaded map, shared read-only by every car-camera
// state of that map.
struct RaceCameraResources {
    // 1 Alpine, 2 Speed, 3 Rally, 4 Island, 5 Coast, 6 Bay, 7 Vudiriz.
    std::uint8_t environmentCode = 0;
    vantorel::camera::RaceCameraEnvironment environment;
    // The Alpine cameras, for an environment without Race cameras of its own.
    vantorel::camera::RaceCameraEnvironment fallbackEnvironment;
    bool hasFallbackEnvironment = false;
    // The internal camera's eye in car space.
    QVector3D internalCameraOffset{0.0f, 1.1f, 0.75f};
};

}  // namespace quenwick::viewer
