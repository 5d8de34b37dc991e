#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QVariantList>
#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenwick::viewer {

// The shader's std140 camera block: eight vec4 (origin, forward, right, up,
// sun, frame, render info, car colour), then 16 ellipsoid centres, radii and
// inverse rotations.
inline constexpr std::size_t RayTracingCameraBlockBytes = 896;
inline constexpr int RayTracingMaximumEllipsoids = 16;

struct RayTracingCamera {
    QVector3D position;
    QVector3D target;
    QVector3D up{0.0f, 1.0f, 0.0f};
    float fieldOfView = 55.0f;  // vertical, degrees
    float aspect = 1.0f;
};

// One car ellipsoid in world space, as the tracer tests it.
struct EllipsoidSnapshot {
    QVector3D centre;
    QVector3D radii;
    QQuaternion inverseRotation;
};

// The first 16 car-local ellipsoids ("position", "rotation", "radii") placed
// on the car; a missing or unconvertible entry reads as zero or identity.
std::vector<EllipsoidSnapshot> WorldEllipsoids(const QVector3D& carPosition, const QQuaternion& carRotation,
                                               const QVariantList& entries);

// Zero within the tolerances the renderer uses to skip a camera upload.
bool SameEllipsoids(const std::vector<EllipsoidSnapshot>& a, const std::vector<EllipsoidSnapshot>& b);

// Unit length, or zero for a vector shorter than 1e-5; a vector already
// within 1e-5 of unit length is kept as it is.
QVector3D NormalizedForTracing(const QVector3D& vector);

// Work groups of 8 x 8 pixels that cover the output.
QSize RayTracingWorkGroups(const QSize& outputSize);

// `clipSpaceYDown` (Vulkan) sets the frame's third entry to 1, so the
// shader traces its rows bottom up and the picture stands upright there too.
QByteArray FillRayTracingCameraBlock(const RayTracingCamera& camera, const QSize& outputSize,
                                     std::uint32_t triangleCount, std::uint32_t nodeCount,
                                     const std::vector<EllipsoidSnapshot>& ellipsoids, bool clipSpaceYDown = false);

}  // namespace quenwick::viewer
