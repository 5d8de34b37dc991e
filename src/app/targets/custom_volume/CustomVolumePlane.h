#pragma once

#include "search/targets/CustomVolume.h"

#include <QtCore/QString>
#include <QtGui/QVector3D>

// A custom volume's polygon lies in one of three axis planes at an origin:
// plane coordinates (u, v) and an offset along the plane's normal map to
// world axes as "xy" (x, y; z), "xz" (x, z; y) and "yz" (y, z; x). Any other
// plane text maps as "xz". All in single precision.
namespace quenwick::app {

bool isValidPlane(const QString& plane);

QVector3D planeToWorld(const QString& plane, const QVector3D& origin, PlanePoint point, float offset);

// The projection along the normal: the normal component is dropped.
PlanePoint worldToPlane(const QString& plane, const QVector3D& origin, const QVector3D& world);

}  // namespace quenwick::app
