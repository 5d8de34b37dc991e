/*
 * Turns a session and its definition into plain values that describe the scene. The static
 * triangles are copied corner by corner; the car's shapes are then walked once, each pose built on
 * the finished pose of its parent, and written out as a center, a unit quaternion and half
 * extents. Nothing is kept between calls.
 */
#include "validation/api/sandbox/SandboxScene.h"

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/PublicValues.h"

#include <cmath>
#include <vector>

namespace vantorel::detail {

experimental::PhysicsSandboxSceneView BuildSandboxScene(const ReplaySimulationSession& session,
                                                        const ReplaySimulationDefinition& definition)
{
    experimental::PhysicsSandboxSceneView scene;
    // A null list leaves collisionTriangles empty, and the car is still built.
    if (const ReplaySimulationSession::StaticCollisionTriangleList triangles = session.StaticCollisionTriangles()) {
        scene.collisionTriangles.reserve(triangles->size());
        for (const ReplayStaticCollisionTriangle& triangle : *triangles) {
            scene.collisionTriangles.push_back({ToPublicVector(triangle.a), ToPublicVector(triangle.b), ToPublicVector(triangle.c)});
        }
    }

    const std::vector<VehicleCollisionShapeEntry>& shapes = definition.vehicle.collisionModel.ShapesInArchiveOrder();
    // One pose is pushed for each shape, so a shape's index is also the index of its pose here.
    std::vector<GmIso4> absolutePoses;
    absolutePoses.reserve(shapes.size());
    scene.carEllipsoids.reserve(shapes.size());
    for (const VehicleCollisionShapeEntry& entry : shapes) {
        GmIso4 pose = entry.shape.localPose;
        // Parents always come earlier in archive order.
        if (entry.parentShapeIndex && *entry.parentShapeIndex < absolutePoses.size()) {
            // The parent's entry already includes its own ancestors, so one multiplication is
            // enough. A shape whose parent index is not yet in the list keeps its local pose.
            pose.Mult(absolutePoses[*entry.parentShapeIndex]);
        }
        absolutePoses.push_back(pose);
        GmVec3 center;
        // The bounds' center can lie off the shape's origin, so it goes through the whole pose,
        // not just the translation.
        center.SetMult(entry.shape.localBounds.center, pose);
        GmQuat rotation;
        rotation.Set(pose.rotation);
        rotation.Normalize();
        const GmVec3& half = entry.shape.localBounds.halfExtents;
        experimental::PhysicsSandboxCarEllipsoid ellipsoid;
        ellipsoid.rotationX = rotation.x;
        ellipsoid.rotationY = rotation.y;
        ellipsoid.rotationZ = rotation.z;
        ellipsoid.rotationW = rotation.w;
        ellipsoid.center = ToPublicVector(center);
        ellipsoid.halfExtents = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
        scene.carEllipsoids.push_back(ellipsoid);
    }
    return scene;
}

}  // namespace vantorel::detail
