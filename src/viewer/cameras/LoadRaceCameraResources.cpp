/*
 * Builds the camera resources for one map from the installed packs and derives the internal
 * camera's eye from the car's ellipsoids. The environment code selects a pack name, the named
 * cameras are loaded, and the result is returned as a shared read-only object. Only a failure of
 * the map's own environment gives null; a failed fallback load leaves the rest usable.
 */
#include "viewer/cameras/LoadRaceCameraResources.h"

#include "vantorel/validation/InstalledRaceCameraEnvironment.h"

#include <QtGui/QQuaternion>

#include <algorithm>
#include <array>
#include <cmath>

namespace quenwick::viewer {

namespace load_race_camera_resources_detail {

// Indexed by environment code. Slot 0 holds a null pointer, so code 0 must be turned away before
// the lookup.
const std::array<const char*, 8> EnvironmentNames = {nullptr, "Alpine", "Speed", "Rally", "Island",
                                                     "Coast",  "Bay",    "Vudiriz"};

QVector3D Absolute(const QVector3D& value)
{
    return {std::fabs(value.x()), std::fabs(value.y()), std::fabs(value.z())};
}

}  // namespace load_race_camera_resources_detail

QVector3D InternalCameraOffset(const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids)
{
    using load_race_camera_resources_detail::Absolute;
    float top = 1.1f;
    float front = 0.75f;
    for (const auto& ellipsoid : ellipsoids) {
        const QQuaternion rotation(ellipsoid.rotationW, ellipsoid.rotationX, ellipsoid.rotationY,
                                   ellipsoid.rotationZ);
        // The farthest corner of the rotated box around the ellipsoid: on each axis, the centre
        // plus the absolute parts of the three turned half axes. Unrotated, centre y 0.5 and half
        // extent 0.7 give a top of 1.2.
        const QVector3D extent =
            QVector3D(ellipsoid.center.x, ellipsoid.center.y, ellipsoid.center.z)
            + Absolute(rotation.rotatedVector(QVector3D(ellipsoid.halfExtents.x, 0.0f, 0.0f)))
            + Absolute(rotation.rotatedVector(QVector3D(0.0f, ellipsoid.halfExtents.y, 0.0f)))
            + Absolute(rotation.rotatedVector(QVector3D(0.0f, 0.0f, ellipsoid.halfExtents.z)));
        top = std::max(top, extent.y());
        front = std::max(front, extent.z());
    }
    // A top of 1.5 and a front of 2 give an eye at (0, 1.22, 1.24). Because top starts at 1.1 and
    // front at 0.75, only the upper limits can take effect.
    return {0.0f, std::clamp(top - 0.28f, 0.75f, 1.8f), std::clamp(0.62f * front, 0.35f, 1.5f)};
}

std::shared_ptr<const RaceCameraResources> LoadRaceCameraResources(
    const std::string& packsDirectory, std::uint8_t environmentCode,
    const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids)
{
    using load_race_camera_resources_detail::EnvironmentNames;
    if (environmentCode < 1 || environmentCode >= EnvironmentNames.size()) {
        return nullptr;
    }
    auto environment = vantorel::LoadInstalledRaceCameraEnvironment(packsDirectory, EnvironmentNames[environmentCode]);
    if (!environment) {
        return nullptr;
    }
    auto resources = std::make_shared<RaceCameraResources>();
    resources->environmentCode = environmentCode;
    resources->environment = std::move(environment).Value();
    resources->internalCameraOffset = InternalCameraOffset(ellipsoids);
    // The fallback is optional: if Alpine does not load, the flag stays false and the resources
    // are still returned.
    if (!resources->environment.HasProfile(vantorel::camera::RaceCameraProfile::Race)) {
        auto fallback = vantorel::LoadInstalledRaceCameraEnvironment(packsDirectory, "Alpine");
        if (fallback) {
            resources->fallbackEnvironment = std::move(fallback).Value();
            resources->hasFallbackEnvironment = true;
        }
    }
    return resources;
}

}  // namespace quenwick::viewer
