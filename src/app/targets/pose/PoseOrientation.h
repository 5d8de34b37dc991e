#pragma once

#include "app/targets/TargetNumbers.h"

#include <QtGui/QQuaternion>

// A car pose's orientation: yaw, pitch and roll in degrees, each in
// [-180, 180), as the evaluation target takes them; the 3D view shows the
// same orientation as a quaternion.
namespace quenwick::app {

// Indices into the angles.
inline constexpr std::size_t kYaw = 0;
inline constexpr std::size_t kPitch = 1;
inline constexpr std::size_t kRoll = 2;

// Into [-180, 180), then to single precision: 180 and 540 give -180.
float wrapDegrees(double degrees);

// "yaw", "pitch", "roll" (exactly) to their indices; anything else to -1.
int angleIndex(const QString& axis);

// Finite components and a length clearly above zero.
bool isValidRotation(const QQuaternion& rotation);

// Qt's Euler angles turn about x, y and z as pitch, yaw and roll; a car's
// roll, pitch and yaw are taken about those axes in that order.
QQuaternion rotationOf(const Vector3f& angles);
Vector3f anglesOf(const QQuaternion& rotation);

}  // namespace quenwick::app
