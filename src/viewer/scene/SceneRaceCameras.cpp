/*
 * Loads the race cameras of a map environment and works out where the car's internal camera sits.
 * LoadRaceCameraResources turns the environment code into a name, loads that environment from the
 * Packs directory and adds the offset that InternalCameraOffset derives from the car's ellipsoids.
 * An unknown code or a failed load gives null instead of an error.
 */
#include "viewer/scene/SceneRaceCameras.h"

#include "vantorel/camera/RaceCameraProfile.h"
#include "vantorel/validation/InstalledRaceCameraEnvironment.h"

#include <QtGui/QQuaternion>

#include <algorithm>
#include <array>
#include <cmath>

namespace quenwick::viewer {

namespace scene_race_cameras_detail {

QVector3D Absolute(const QVector3D& v)
{
    return {std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())};
}

const char* EnvironmentName(std::uint8_t code)
{
    // Index 0 holds null, so code 0 gets the same answer as codes from 8 up: no environment.
    static constexpr std::array<const char*, 8> Names{nullptr, "Alpine", "Speed", "Rally", "Island", "Coast", "Bay",
                                                      "Vudiriz"};
    return code < Names.size() ? Names[code] : nullptr;
}

}  // namespace scene_race_cameras_detail

QVector3D InternalCameraOffset(const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids)
{
    namespace d = scene_race_cameras_detail;
    // These are the least reaches assumed for a car. With no ellipsoids they give 1.1 - 0.28 =
    // 0.82 up and 0.62 * 0.75 = 0.465 forward.
    float top = 1.1f;
    float front = 0.75f;
    for (const auto& ellipsoid : ellipsoids) {
        const QQuaternion rotation(ellipsoid.rotationW, ellipsoid.rotationX, ellipsoid.rotationY, ellipsoid.rotationZ);
        // Summing the absolute rotated half axes gives the half size of an axis-aligned box around
        // the turned shape. Unrotated, a centre height of 0.4 and a vertical half extent of 0.5
        // reach y = 0.9.
        const QVector3D reach = QVector3D(ellipsoid.center.x, ellipsoid.center.y, ellipsoid.center.z)
            + d::Absolute(rotation.rotatedVector({ellipsoid.halfExtents.x, 0.0f, 0.0f}))
            + d::Absolute(rotation.rotatedVector({0.0f, ellipsoid.halfExtents.y, 0.0f}))
            + d::Absolute(rotation.rotatedVector({0.0f, 0.0f, ellipsoid.halfExtents.z}));
        top = std::max(top, reach.y());
        front = std::max(front, reach.z());
    }
    // The clamps keep the eye near the car whatever its shapes: a front reach of 3 would give 1.86
    // and is held at 1.5.
    return {0.0f, std::clamp(top - 0.28f, 0.75f, 1.8f), std::clamp(0.62f * front, 0.35f, 1.5f)};
}

std::shared_ptr<RaceCameraResources> LoadRaceCameraResources(
    const QString& packsDirectory, std::uint8_t mapEnvironment,
    const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids)
{
    const char* name = scene_race_cameras_detail::EnvironmentName(mapEnvironment);
    if (name == nullptr) {
        return nullptr;
    }
    const QByteArray directory = packsDirectory.toUtf8();
    auto loaded = vantorel::LoadInstalledRaceCameraEnvironment(directory.toStdString(), name);
    if (!loaded) {
        return nullptr;
    }
    auto resources = std::make_shared<RaceCameraResources>();
    resources->environmentCode = mapEnvironment;
    resources->environment = std::move(loaded).Value();
    resources->hasFallbackEnvironment = false;
    resources->internalCameraOffset = InternalCameraOffset(ellipsoids);
    // The Alpine cameras are loaded only when the Race profile is missing. If that load fails too,
    // the flag stays false and the environment's own cameras are still returned.
    if (!resources->environment.HasProfile(vantorel::camera::RaceCameraProfile::Race)) {
        auto alpine = vantorel::LoadInstalledRaceCameraEnvironment(directory.toStdString(), "Alpine");
        if (alpine) {
            resources->fallbackEnvironment = std::move(alpine).Value();
            resources->hasFallbackEnvironment = true;
        }
    }
    return resources;
}

}  // namespace quenwick::viewer
