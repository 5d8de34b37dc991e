#pragma once

#include "viewer/cameras/RaceCameraResources.h"

#include "vantorel/experimental/PhysicsSandboxScene.h"

#include <QtGui/QVector3D>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenwick::viewer {

// The internal camera's eye: just above and ahead of the car's collision
// shapes, (0, 0.82, 0.465) for a car without any.
QVector3D InternalCameraOffset(const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids);

// The race cameras of a map environment (1 to 7) from the installed packs,
// with the Alpine cameras as fallback when the environment has no Race
// cameras. Null for any other environment or when its cameras do not load:
// a map without cameras still loads.
std::shared_ptr<const RaceCameraResources> LoadRaceCameraResources(
    const std::string& packsDirectory, std::uint8_t environmentCode,
    const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids);

}  // namespace quenwick::viewer
