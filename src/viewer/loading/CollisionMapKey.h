#pragma once

#include "viewer/geometry/ViewerGeometry.h"

#include <QtCore/QString>

namespace quenwick::viewer {

// "collision-sha256:" and the SHA-256, in lowercase hexadecimal, of the
// triangle count (64-bit) and every coordinate's binary32 pattern, all
// big-endian, in the given order. Whiteboard boards store this key, so the
// byte stream must never change.
QString CollisionMapKey(const ViewerTriangles& triangles);

}  // namespace quenwick::viewer
