#pragma once

#include <QtGui/QVector2D>
#include <QtGui/QVector3D>

namespace quenwick::viewer {

// (near, far) for a camera at a position, looking at something a distance
// away, in a scene within a box: far reaches the box's farthest corner, near
// is as far out as the depth buffer needs while staying close enough to
// show the box when the camera is just outside it.
QVector2D ComputeCameraClipPlanes(const QVector3D& cameraPosition, double cameraDistance, const QVector3D& boundsMin,
                                  const QVector3D& boundsMax);

}  // namespace quenwick::viewer
