#pragma once

#include "viewer/cameras/RaceCameraResources.h"

#include "vantorel/experimental/PhysicsSandboxScene.h"

#include <QtCore/QString>
#include <QtGui/QVector3D>

#include <memory>
#include <vector>

namespace quenwick::viewer {

// The internal camera's eye over the car's shapes: (0, 0.82, 0.465) without any.
QVector3D InternalCameraOffset(const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids);

// The race cameras of the map environment (1 to 7), with the Alpine ones as
// fallback when it has no Race cameras; null when none could be loaded.
// Never fails the load.
std::shared_ptr<RaceCameraResources> LoadRaceCameraResources(
    const QString& packsDirectory, std::uint8_t mapEnvironment,
    const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids);

}  // namespace quenwick::viewer
