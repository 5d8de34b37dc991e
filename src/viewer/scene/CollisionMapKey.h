#pragma once

#include "vantorel/experimental/PhysicsSandboxScene.h"

#include <QtCore/QString>

#include <vector>

namespace quenwick::viewer {

// "collision-sha256:" and the SHA-256 of the triangle count (64-bit) and
// every corner coordinate's bit pattern (32-bit), all big-endian, in the
// scene's order. Whiteboard boards find their map again by this key, so
// the byte stream must never change.
QString CollisionMapKey(const std::vector<vantorel::experimental::PhysicsSandboxCollisionTriangle>& triangles);

}  // namespace quenwick::viewer
