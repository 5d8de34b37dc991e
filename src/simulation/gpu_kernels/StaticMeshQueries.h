#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmMath.h"
#include "engine/physics/collision/SphereTriangleQuery.h"
#include "engine/physics/geometry/BoxTriangleOverlap.h"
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

// A sphere against one triangle in the triangle's frame, as the engine
// tests it; the ellipsoid query runs it as the unit sphere at the origin in
// the ellipsoid's unit space.
using SphereTriangle = SphereTriangleQuery<MeshContactSink, u16>;

}  // namespace static_mesh_queries_detail

// visit(triangle) for each triangle whose cell the query box meets, in the
// octree's pre-order, until visit returns false.
template <typename Visit>
VANTOREL_HOST_DEVICE void ForEachMeshTriangleMet(const FlatStaticMesh& mesh, const GmBoxAligned& query, Visit&& visit)
{
    u32 i = 0;
    while (i < mesh.cellCount) {
        const CudaSceneOctreeCell& cell = mesh.cells[i];
        if (!query.TestInter(cell.bounds)) {
            i += cell.subtreeEntryCount;
            continue;
        }
        if (cell.containsTriangle != 0 && !visit(mesh.triangles[cell.triangleIndex])) {
            return;
        }
        ++i;
    }
}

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
    ForEachMeshTriangleMet(mesh, query, [&](const CudaSceneTriangle& triangle) {
        const d::SphereTriangle test{sink, center, r, sphereMaterial, triangle.normal, triangle.material};
        if (test.Collide(mesh.vertices[triangle.vertexIndices[0]], mesh.vertices[triangle.vertexIndices[1]],
                         mesh.vertices[triangle.vertexIndices[2]]) != 0) {
            hit = 1;
        }
        return true;
    });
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
    ForEachMeshTriangleMet(mesh, query, [&](const CudaSceneTriangle& triangle) {
        const GmVec3 w0 = GmMath::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[0]]);
        const GmVec3 w1 = GmMath::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[1]]);
        const GmVec3 w2 = GmMath::TransformPoint(toUnit, mesh.vertices[triangle.vertexIndices[2]]);
        const GmVec3 n = GmMath::Cross(GmMath::Subtract(w1, w0), GmMath::Subtract(w2, w0));
        const float lengthSquared = n.LengthSquaredForCollision();
        if (!(lengthSquared > MeshSurfaceDirectionLengthSquared)) {
            return true;  // degenerate in unit space
        }
        const float k = 1.0f / GmMath::Sqrt(lengthSquared);
        const GmVec3 unitNormal{n.x * k, n.y * k, k * n.z};
        const u32 firstNew = sink.count;
        const d::SphereTriangle test{sink, {}, 1.0f, ellipsoidMaterial, unitNormal, triangle.material};
        if (test.Collide(w0, w1, w2) == 0) {
            return true;
        }
        for (u32 c = firstNew; c < sink.count; ++c) {
            MeshContact& contact = sink.contacts[c];
            contact.contactPoint = GmMath::TransformPoint(contactToWorld, contact.contactPoint);
            contact.impulseNormal = GmMath::TransformDirection(normalToWorld.rotation, contact.impulseNormal)
                                        .NormalizeForCollision(MeshSurfaceDirectionLengthSquared);
            contact.separation = GmMath::TransformDirection(contactToWorld.rotation, contact.separation);
        }
        hit = 1;
        return true;
    });
    return hit;
}

// The box {center, halfExtents} at boxToWorld against the mesh: one contact,
// at the first vertex of the first triangle met that the box overlaps, along
// that triangle's normal; 1 when it added it.
VANTOREL_HOST_DEVICE inline int CollideBoxWithStaticMesh(const GmIso4& boxToWorld, const GmVec3& center,
                                                         const GmVec3& halfExtents, u16 boxMaterial,
                                                         const FlatStaticMesh& mesh, MeshContactSink& sink)
{
    GmIso4 boxToMesh = boxToWorld;
    boxToMesh.MultInverse(mesh.localToWorld);
    GmBoxAligned query{center, halfExtents};
    query.Mult(boxToMesh);
    int hit = 0;
    ForEachMeshTriangleMet(mesh, query, [&](const CudaSceneTriangle& triangle) {
        const GmVec3& v0 = mesh.vertices[triangle.vertexIndices[0]];
        const auto local = [&](const GmVec3& v) {
            return boxToMesh.InverseRotateTranslatedPointForGmSurf(v).SubtractForCollision(center);
        };
        if (!OverlapsTriangleInLocalSpaceForGmSurf(halfExtents, local(v0), local(mesh.vertices[triangle.vertexIndices[1]]),
                                                   local(mesh.vertices[triangle.vertexIndices[2]]))) {
            return true;
        }
        MeshContact* contact = sink.Add();
        if (contact == nullptr) {
            return false;
        }
        *contact = {};
        contact->contactPoint = GmMath::TransformPoint(mesh.localToWorld, v0);
        contact->impulseNormal = GmMath::TransformDirection(mesh.localToWorld.rotation, triangle.normal);
        contact->localMaterialA = boxMaterial;
        contact->localMaterialB = triangle.material;
        hit = 1;
        return false;
    });
    return hit;
}

}  // namespace vantorel::simulation::gpu_kernels
