#pragma once

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"
#include "vantorel/validation/ValidationTypes.h"

#include <memory>
#include <vector>

namespace vantorel::experimental {

struct PhysicsSandboxCollisionTriangle {
    Vector3 a;
    Vector3 b;
    Vector3 c;
};

// One collision shape of the car, posed relative to the vehicle's root.
struct PhysicsSandboxCarEllipsoid {
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    float rotationW = 1.0f;
    Vector3 center;
    Vector3 halfExtents;
};

// What a loaded map collides with: the static triangles in the session's
// order and the car's shapes in archive order.
struct PhysicsSandboxSceneView {
    std::vector<PhysicsSandboxCollisionTriangle> collisionTriangles;
    std::vector<PhysicsSandboxCarEllipsoid> carEllipsoids;
};


}  // namespace vantorel::experimental
