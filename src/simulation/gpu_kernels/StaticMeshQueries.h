#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "simulation/gpu_kernels/BodyMath.h"
#include "simulation/gpu_kernels/IsoMath.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"

// The car's spheres and ellipsoids against one static triangle mesh of the
// flat scene: the reference queries' operations in their order, the
// triangles met in the octree's pre-order walk; an ellipsoid is tested as
// the unit sphere against each triangle moved into its unit space.
namespace vantorel::simulation::gpu_kernels {

inline constexpr float MeshSurfaceDirectionLengthSquared = 1.0e-5f * 1.0e-5f;
inline constexpr float MeshCollisionDistance = 1.0e-5f;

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

VANTOREL_HOST_DEVICE inline GmVec3 Minus(const GmVec3& a, const GmVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

VANTOREL_HOST_DEVICE inline GmVec3 Plus(const GmVec3& a, const GmVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

VANTOREL_HOST_DEVICE inline GmVec3 Times(const GmVec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// (x*r.x + y*r.y) + z*r.z
VANTOREL_HOST_DEVICE inline float Dot(const GmVec3& a, const GmVec3& b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

VANTOREL_HOST_DEVICE inline GmVec3 Cross(const GmVec3& a, const GmVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scaled by 1/sqrt(length squared) when epsilonSq < length squared;
// otherwise (NaN included) unchanged.
VANTOREL_HOST_DEVICE inline GmVec3 NormalizedOrKept(const GmVec3& v, float epsilonSquared)
{
    const float lengthSquared = Dot(v, v);
    if (epsilonSquared < lengthSquared) {
        return Times(v, 1.0f / binary32_portable::Sqrt(lengthSquared));
    }
    return v;
}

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
        contact->separation = Times(normal, Dot(penetration, normal));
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
        const GmVec3 fromFeature = Minus(center, featurePoint);
        const float distanceSquared = Dot(fromFeature, fromFeature);
        if ((requireRadiusContainment && radius * radius < distanceSquared) ||
            !(minimumDistanceSquared < distanceSquared)) {
            return 0;
        }
        return AppendFeature(fromFeature, binary32_portable::Sqrt(distanceSquared), featurePoint) ? 1 : 0;
    }

    // The end vertex of an edge: its distance, not the square, is compared
    // and rooted again, as the reference does.
    VANTOREL_HOST_DEVICE int EndpointB(const GmVec3& featurePoint, float minimumDistance) const
    {
        const GmVec3 fromFeature = Minus(center, featurePoint);
        const float distance = binary32_portable::Sqrt(Dot(fromFeature, fromFeature));
        if (radius * radius < distance || !(minimumDistance < distance)) {
            return 0;
        }
        return AppendFeature(fromFeature, binary32_portable::Sqrt(distance), featurePoint) ? 1 : 0;
    }

    VANTOREL_HOST_DEVICE int Collide(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const
    {
        const GmVec3& c = center;
        const GmVec3& n = normal;
        const float r = radius;
        const float planeDistance = Dot(Minus(c, v0), n);
        if (r < planeDistance || planeDistance < 0.0f) {
            return 0;
        }
        const float edgeReach = binary32_portable::Sqrt(r * r - planeDistance * planeDistance);
        const GmVec3 projected = Plus(c, Times(n, -planeDistance));
        const GmVec3* corners[3] = {&v0, &v1, &v2};
        for (u32 i = 0; i < 3; ++i) {
            const GmVec3& start = *corners[i];
            const GmVec3& end = *corners[i == 2 ? 0 : i + 1];
            const GmVec3 direction = NormalizedOrKept(Minus(end, start), MeshSurfaceDirectionLengthSquared);
            const GmVec3 edgeNormal = Cross(direction, n);
            const GmVec3 fromStart = Minus(projected, start);
            const float edgeDistance = Dot(fromStart, edgeNormal);
            if (edgeReach < edgeDistance) {
                return 0;
            }
            if (edgeDistance > 0.0f) {
                if (Dot(fromStart, direction) < 0.0f) {
                    return Feature(start, MeshSurfaceDirectionLengthSquared, true);
                }
                if (!(0.0f < Dot(Minus(projected, end), direction))) {
                    return Feature(Plus(projected, Times(edgeNormal, -edgeDistance)), MeshCollisionDistance, false);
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
        contact->separation = Times(n, planeDistance - r);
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
    namespace m = iso_math;
    const GmIso4 sphereToMesh = m::ThenInverse(sphereToWorld, mesh.localToWorld);
    const u32 firstNew = sink.count;
    const GmBoxAligned query = m::MovedBox({r, r, r}, sphereToMesh);
    const GmVec3 center = sphereToMesh.translation;
    int hit = 0;
    u32 i = 0;
    while (i < mesh.cellCount) {
        const CudaSceneOctreeCell& cell = mesh.cells[i];
        if (!m::BoxesMeet(query, cell.bounds)) {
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
            contact.impulseNormal = body_math::TransformDirection(mesh.localToWorld.rotation, contact.impulseNormal);
            contact.separation = body_math::TransformDirection(mesh.localToWorld.rotation, contact.separation);
            contact.contactPoint = m::TransformPoint(mesh.localToWorld, contact.contactPoint);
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
    namespace m = iso_math;
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    const GmIso4 ellipsoidToMesh = m::ThenInverse(ellipsoidToWorld, mesh.localToWorld);
    const GmBoxAligned query = m::MovedBox(radii, ellipsoidToMesh);

    const GmIso4 meshToEllipsoid = m::Inverse(ellipsoidToMesh);
    const GmIso4 toUnit = m::RowsScaled(meshToEllipsoid, inverseRadii);
    const GmIso4 contactToWorld =
        m::Then(m::ThenInverse(m::NonUniformScale(radii), meshToEllipsoid), mesh.localToWorld);
    const GmIso4 normalToWorld =
        m::Then(m::ThenInverse(m::NonUniformScale(inverseRadii), meshToEllipsoid), mesh.localToWorld);

    int hit = 0;
    u32 i = 0;
    while (i < mesh.cellCount) {
        const CudaSceneOctreeCell& cell = mesh.cells[i];
        if (!m::BoxesMeet(query, cell.bounds)) {
            i += cell.subtreeEntryCount;
            continue;
        }
        ++i;
        if (cell.containsTriangle == 0) {
            continue;
        }
        const CudaSceneTriangle& triangle = mesh.triangles[cell.triangleIndex];
        const GmVec3 w0 = m::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[0]]);
        const GmVec3 w1 = m::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[1]]);
        const GmVec3 w2 = m::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[2]]);
        const GmVec3 n = d::Cross(d::Minus(w1, w0), d::Minus(w2, w0));
        const float lengthSquared = (n.y * n.y + n.x * n.x) + n.z * n.z;
        if (!(lengthSquared > MeshSurfaceDirectionLengthSquared)) {
            continue;  // degenerate in unit space
        }
        const float k = 1.0f / binary32_portable::Sqrt(lengthSquared);
        const GmVec3 unitNormal{n.x * k, n.y * k, k * n.z};
        const u32 firstNew = sink.count;
        const d::SphereTriangle test{sink, {}, 1.0f, ellipsoidMaterial, unitNormal, triangle.material};
        if (test.Collide(w0, w1, w2) == 0) {
            continue;
        }
        for (u32 c = firstNew; c < sink.count; ++c) {
            MeshContact& contact = sink.contacts[c];
            contact.contactPoint = m::TransformPoint(contactToWorld, contact.contactPoint);
            contact.impulseNormal = d::NormalizedOrKept(
                body_math::TransformDirection(normalToWorld.rotation, contact.impulseNormal),
                MeshSurfaceDirectionLengthSquared);
            contact.separation = body_math::TransformDirection(contactToWorld.rotation, contact.separation);
        }
        hit = 1;
    }
    return hit;
}

}  // namespace vantorel::simulation::gpu_kernels
