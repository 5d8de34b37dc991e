#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmMath.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"

// The car's spheres and ellipsoids against one static triangle mesh of the
// flat scene: the reference queries' operations in their order, the
// triangles met in the octree's pre-order walk; an ellipsoid is tested as
// the unit sphere against each triangle moved into its unit space.
namespace vantorel::simulation::gpu_kernels {

inline constexpr float MeshSurfaceDirectionLengthSquared = PhysicsTolerance::SurfaceDirectionLengthSquared;
inline constexpr float MeshCollisionDistance = PhysicsTolerance::CollisionDistance;

// One contact as the query leaves it: local material indices, world frame.
struct MeshContact {
    GmVec3 separation;
    GmVec3 impulseNormal;
    GmVec3 contactPoint;
    u16 localMaterialA = 0;
    u16 localMaterialB = 0;
    bool sphereMergePrimary = false;
    GmVec3 extraNegated;
};

// A fixed array of contacts; a full one refuses and says so.
struct MeshContactSink {
    MeshContact* contacts = nullptr;
    u32 capacity = 0;
    u32 count = 0;
    bool overflow = false;

    VANTOREL_HOST_DEVICE MeshContact* Add()
    {
        if (count == capacity) {
            overflow = true;
            return nullptr;
        }
        return &contacts[count++];
    }
};

// One mesh surface of the flat scene: its arrays start at the surface's own
// first vertex, triangle and cell.
struct FlatStaticMesh {
    const GmVec3* vertices = nullptr;
    const CudaSceneTriangle* triangles = nullptr;
    const CudaSceneOctreeCell* cells = nullptr;
    u32 cellCount = 0;
    GmIso4 localToWorld;
};

namespace static_mesh_queries_detail {

// A sphere against one triangle in the triangle's frame; at most one
// contact, in that frame. The ellipsoid query runs it as the unit sphere at
// the origin in the ellipsoid's unit space.
struct SphereTriangle {
    MeshContactSink& sink;
    GmVec3 center;
    float radius;
    u16 materialA;
    GmVec3 normal;
    u16 triangleMaterial;

    VANTOREL_HOST_DEVICE bool AppendFeature(const GmVec3& fromFeature, float length, const GmVec3& contactPoint) const
    {
        const float inverse = 1.0f / length;
        const float scale = (length - radius) * inverse;
        const GmVec3 featureNormal{fromFeature.x * inverse, fromFeature.y * inverse, fromFeature.z * inverse};
        const GmVec3 penetration{fromFeature.x * scale, fromFeature.y * scale, fromFeature.z * scale};
        MeshContact* contact = sink.Add();
        if (contact == nullptr) {
            return false;
        }
        contact->impulseNormal = featureNormal;
        contact->separation = GmMath::Scale(normal, GmMath::Dot(penetration, normal));
        contact->contactPoint = contactPoint;
        contact->localMaterialA = materialA;
        contact->localMaterialB = triangleMaterial;
        contact->sphereMergePrimary = false;
        contact->extraNegated = normal;
        return true;
    }

    VANTOREL_HOST_DEVICE int Feature(const GmVec3& featurePoint, float minimumDistanceSquared,
                                     bool requireRadiusContainment) const
    {
        const GmVec3 fromFeature = GmMath::Subtract(center, featurePoint);
        const float distanceSquared = GmMath::Dot(fromFeature, fromFeature);
        if ((requireRadiusContainment && radius * radius < distanceSquared) ||
            !(minimumDistanceSquared < distanceSquared)) {
            return 0;
        }
        return AppendFeature(fromFeature, GmMath::Sqrt(distanceSquared), featurePoint) ? 1 : 0;
    }

    // The end vertex of an edge: its distance, not the square, is compared
    // and rooted again, as the reference does.
    VANTOREL_HOST_DEVICE int EndpointB(const GmVec3& featurePoint, float minimumDistance) const
    {
        const GmVec3 fromFeature = GmMath::Subtract(center, featurePoint);
        const float distance = GmMath::Sqrt(GmMath::Dot(fromFeature, fromFeature));
        if (radius * radius < distance || !(minimumDistance < distance)) {
            return 0;
        }
        return AppendFeature(fromFeature, GmMath::Sqrt(distance), featurePoint) ? 1 : 0;
    }

    VANTOREL_HOST_DEVICE int Collide(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const
    {
        const GmVec3& c = center;
        const GmVec3& n = normal;
        const float r = radius;
        const float planeDistance = GmMath::Dot(GmMath::Subtract(c, v0), n);
        if (r < planeDistance || planeDistance < 0.0f) {
            return 0;
        }
        const float edgeReach = GmMath::Sqrt(r * r - planeDistance * planeDistance);
        const GmVec3 projected = GmMath::Add(c, GmMath::Scale(n, -planeDistance));
        const GmVec3* corners[3] = {&v0, &v1, &v2};
        for (u32 i = 0; i < 3; ++i) {
            const GmVec3& start = *corners[i];
            const GmVec3& end = *corners[i == 2 ? 0 : i + 1];
            const GmVec3 direction = GmMath::Subtract(end, start).NormalizeForCollision(MeshSurfaceDirectionLengthSquared);
            const GmVec3 edgeNormal = GmMath::Cross(direction, n);
            const GmVec3 fromStart = GmMath::Subtract(projected, start);
            const float edgeDistance = GmMath::Dot(fromStart, edgeNormal);
            if (edgeReach < edgeDistance) {
                return 0;
            }
            if (edgeDistance > 0.0f) {
                if (GmMath::Dot(fromStart, direction) < 0.0f) {
                    return Feature(start, MeshSurfaceDirectionLengthSquared, true);
                }
                if (!(0.0f < GmMath::Dot(GmMath::Subtract(projected, end), direction))) {
                    return Feature(GmMath::Add(projected, GmMath::Scale(edgeNormal, -edgeDistance)), MeshCollisionDistance, false);
                }
                return EndpointB(end, MeshSurfaceDirectionLengthSquared);
            }
        }
        if (!(planeDistance > 0.0f)) {
            return 0;
        }
        MeshContact* contact = sink.Add();
        if (contact == nullptr) {
            return 0;
        }
        contact->impulseNormal = n;
        contact->separation = GmMath::Scale(n, planeDistance - r);
        contact->contactPoint = projected;
        contact->localMaterialA = materialA;
        contact->localMaterialB = triangleMaterial;
        contact->sphereMergePrimary = true;
        contact->extraNegated = n;
        return 1;
    }
};

}  // namespace static_mesh_queries_detail

// The sphere of radius r at sphereToWorld against the mesh; 1 when it added
// a contact. The contacts are the reference's, in its order, until the sink
// is full.
VANTOREL_HOST_DEVICE inline int CollideSphereWithStaticMesh(const GmIso4& sphereToWorld, float r, u16 sphereMaterial,
                                                            const FlatStaticMesh& mesh, MeshContactSink& sink)
{
    namespace d = static_mesh_queries_detail;
    GmIso4 sphereToMesh = sphereToWorld;
    sphereToMesh.MultInverse(mesh.localToWorld);
    const u32 firstNew = sink.count;
    GmBoxAligned query{{}, {r, r, r}};
    query.Mult(sphereToMesh);
    const GmVec3 center = sphereToMesh.translation;
    int hit = 0;
    u32 i = 0;
    while (i < mesh.cellCount) {
        const CudaSceneOctreeCell& cell = mesh.cells[i];
        if (!query.TestInter(cell.bounds)) {
            i += cell.subtreeEntryCount;
            continue;
        }
        ++i;
        if (cell.containsTriangle == 0) {
            continue;
        }
        const CudaSceneTriangle& triangle = mesh.triangles[cell.triangleIndex];
        const d::SphereTriangle test{sink, center, r, sphereMaterial, triangle.normal, triangle.material};
        if (test.Collide(mesh.vertices[triangle.vertexIndices[0]], mesh.vertices[triangle.vertexIndices[1]],
                         mesh.vertices[triangle.vertexIndices[2]]) != 0) {
            hit = 1;
        }
    }
    if (hit != 0) {
        for (u32 c = firstNew; c < sink.count; ++c) {
            MeshContact& contact = sink.contacts[c];
            contact.impulseNormal = GmMath::TransformDirection(mesh.localToWorld.rotation, contact.impulseNormal);
            contact.separation = GmMath::TransformDirection(mesh.localToWorld.rotation, contact.separation);
            contact.contactPoint = GmMath::TransformPoint(mesh.localToWorld, contact.contactPoint);
        }
    }
    return hit;
}

// The ellipsoid of the given radii at ellipsoidToWorld against the mesh;
// 1 when it added a contact. The contacts are the reference's, in its order,
// until the sink is full.
VANTOREL_HOST_DEVICE inline int CollideEllipsoidWithStaticMesh(const GmIso4& ellipsoidToWorld, const GmVec3& radii,
                                                               u16 ellipsoidMaterial, const FlatStaticMesh& mesh,
                                                               MeshContactSink& sink)
{
    namespace d = static_mesh_queries_detail;
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    GmIso4 ellipsoidToMesh = ellipsoidToWorld;
    ellipsoidToMesh.MultInverse(mesh.localToWorld);
    GmBoxAligned query{{}, radii};
    query.Mult(ellipsoidToMesh);

    GmIso4 meshToEllipsoid;
    meshToEllipsoid.SetInverse(ellipsoidToMesh);
    GmIso4 toUnit = meshToEllipsoid;
    toUnit.ScaleRowsForGmSurf(inverseRadii);
    GmIso4 contactToWorld;
    contactToWorld.SetNUScaleTrans(radii, {});
    contactToWorld.MultInverse(meshToEllipsoid);
    contactToWorld.Mult(mesh.localToWorld);
    GmIso4 normalToWorld;
    normalToWorld.SetNUScaleTrans(inverseRadii, {});
    normalToWorld.MultInverse(meshToEllipsoid);
    normalToWorld.Mult(mesh.localToWorld);

    int hit = 0;
    u32 i = 0;
    while (i < mesh.cellCount) {
        const CudaSceneOctreeCell& cell = mesh.cells[i];
        if (!query.TestInter(cell.bounds)) {
            i += cell.subtreeEntryCount;
            continue;
        }
        ++i;
        if (cell.containsTriangle == 0) {
            continue;
        }
        const CudaSceneTriangle& triangle = mesh.triangles[cell.triangleIndex];
        const GmVec3 w0 = GmMath::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[0]]);
        const GmVec3 w1 = GmMath::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[1]]);
        const GmVec3 w2 = GmMath::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[2]]);
        const GmVec3 n = GmMath::Cross(GmMath::Subtract(w1, w0), GmMath::Subtract(w2, w0));
        const float lengthSquared = n.LengthSquaredForCollision();
        if (!(lengthSquared > MeshSurfaceDirectionLengthSquared)) {
            continue;  // degenerate in unit space
        }
        const float k = 1.0f / GmMath::Sqrt(lengthSquared);
        const GmVec3 unitNormal{n.x * k, n.y * k, k * n.z};
        const u32 firstNew = sink.count;
        const d::SphereTriangle test{sink, {}, 1.0f, ellipsoidMaterial, unitNormal, triangle.material};
        if (test.Collide(w0, w1, w2) == 0) {
            continue;
        }
        for (u32 c = firstNew; c < sink.count; ++c) {
            MeshContact& contact = sink.contacts[c];
            contact.contactPoint = GmMath::TransformPoint(contactToWorld, contact.contactPoint);
            contact.impulseNormal = GmMath::TransformDirection(normalToWorld.rotation, contact.impulseNormal)
                                        .NormalizeForCollision(MeshSurfaceDirectionLengthSquared);
            contact.separation = GmMath::TransformDirection(contactToWorld.rotation, contact.separation);
        }
        hit = 1;
    }
    return hit;
}

}  // namespace vantorel::simulation::gpu_kernels
