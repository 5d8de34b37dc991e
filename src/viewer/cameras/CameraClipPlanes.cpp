/*
 * Fits a camera's depth range to a scene box: far is found first from the farthest corner, near
 * then follows from far and the viewing distance, and is pulled in when the camera stands outside
 * the box.
 */
#include "viewer/cameras/CameraClipPlanes.h"

#include <algorithm>

namespace quenwick::viewer {

QVector2D ComputeCameraClipPlanes(const QVector3D& cameraPosition, double cameraDistance, const QVector3D& boundsMin,
                                  const QVector3D& boundsMax)
{
    float farthest = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D point((corner & 1) ? boundsMax.x() : boundsMin.x(), (corner & 2) ? boundsMax.y() : boundsMin.y(),
                              (corner & 4) ? boundsMax.z() : boundsMin.z());
        farthest = std::max(farthest, (point - cameraPosition).length());
    }
    const float distance = std::max(static_cast<float>(cameraDistance), 0.0f);
    // With a distance of 100 and a farthest corner at 200, far is 205 and near starts at 1.
    const float far = std::max(std::max(0.05f * distance, 2.0f) + farthest, 25.0f);
    float near = std::max({0.1f, 0.01f * distance, far / 50000.0f});
    // Not std::clamp: a box that was never set may have its corners swapped.
    const auto into = [](float value, float low, float high) { return std::max(low, std::min(value, high)); };
    const QVector3D clamped(into(cameraPosition.x(), boundsMin.x(), boundsMax.x()),
                            into(cameraPosition.y(), boundsMin.y(), boundsMax.y()),
                            into(cameraPosition.z(), boundsMin.z(), boundsMax.z()));
    const float outside = (cameraPosition - clamped).length();
    // Half the gap to the box keeps near in front of its surface: 1 unit outside, a near of 1
    // drops to 0.5.
    if (outside > 0.0f) {
        near = std::max(std::min(0.5f * outside, near), 0.05f);
    }
    return {std::min(0.25f * far, near), far};
}

}  // namespace quenwick::viewer
