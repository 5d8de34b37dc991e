/*
 * Converts a car pose between yaw, pitch and roll in degrees and Qt quaternions, and wraps angles
 * into one turn. Callers check a quaternion with isValidRotation before passing it to anglesOf,
 * which normalizes without a check of its own.
 */
#include "app/targets/pose/PoseOrientation.h"

#include <QtGui/QVector3D>

#include <cmath>

namespace quenwick::app {

float wrapDegrees(double degrees)
{
    // fmod keeps the sign of its input, hence the extra turn: -190 becomes -10, then 350, and
    // comes out as 170.
    double wrapped = std::fmod(degrees + 180.0, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    return static_cast<float>(wrapped - 180.0);
}

int angleIndex(const QString& axis)
{
    if (axis == QLatin1String("yaw")) {
        return static_cast<int>(kYaw);
    }
    if (axis == QLatin1String("pitch")) {
        return static_cast<int>(kPitch);
    }
    return axis == QLatin1String("roll") ? static_cast<int>(kRoll) : -1;
}

bool isValidRotation(const QQuaternion& rotation)
{
    const float lengthSquared = rotation.lengthSquared();
    // Finite components can still overflow when squared, so the squared length is tested too.
    return std::isfinite(rotation.scalar()) && std::isfinite(rotation.x()) && std::isfinite(rotation.y()) &&
           std::isfinite(rotation.z()) && std::isfinite(lengthSquared) && lengthSquared > 1e-12f;
}

QQuaternion rotationOf(const Vector3f& angles)
{
    return QQuaternion::fromEulerAngles(angles[kRoll], angles[kPitch], angles[kYaw]).normalized();
}

Vector3f anglesOf(const QQuaternion& rotation)
{
    const QVector3D euler = rotation.normalized().toEulerAngles();
    Vector3f angles{};
    angles[kYaw] = wrapDegrees(static_cast<double>(euler.z()));
    angles[kPitch] = wrapDegrees(static_cast<double>(euler.y()));
    angles[kRoll] = wrapDegrees(static_cast<double>(euler.x()));
    return angles;
}

}  // namespace quenwick::app
