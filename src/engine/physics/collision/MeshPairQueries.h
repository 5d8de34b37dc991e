#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/SphereTriangleQuery.h"
#include "engine/physics/geometry/BoxTriangleOverlap.h"

// The sphere, ellipsoid and box queries against a triangle mesh, for the
// engine's meshes and the GPU kernels' flat scene alike. A mesh reads as
//   CellCount(), CellBounds(i), CellSubtreeEntryCount(i),
//   CellHoldsTriangle(i), CellTriangle(i)     its octree, cells in pre-order
//   Vertex(t, k), Normal(t), Material(t)      triangle t
// A sink gives Add() (a contact to fill, null when full), Count() and At(i).
// overlaps(query, cellBounds) says whether the query box meets a cell. The
// shape's frame is given into the mesh's; meshToWorld takes contacts back.
namespace mesh_pair_queries {

struct BoxesMeet {
    VANTOREL_HOST_DEVICE bool operator()(const GmBoxAligned& query, const GmBoxAligned& cell) const
    {
        return query.TestInter(cell);
    }
};

// visit(triangle) for the triangle of every leaf whose cell the query meets,
// in cell order; a missed cell skips its subtree. visit returns false to stop.
template <typename Mesh, typename CellOverlap, typename Visit>
VANTOREL_HOST_DEVICE void ForEachTriangleMet(const Mesh& mesh, const GmBoxAligned& query, CellOverlap overlaps,
                                             Visit&& visit)
{
    const u32 count = mesh.CellCount();
    u32 i = 0;
    while (i < count) {
        if (!overlaps(query, mesh.CellBounds(i))) {
            i += mesh.CellSubtreeEntryCount(i);
            continue;
        }
        if (mesh.CellHoldsTriangle(i) && !visit(mesh.CellTriangle(i))) {
            return;
        }
        ++i;
    }
}

// Normal and separation rotated, contact point moved by the mesh's
// transform; extraNegated stays in the mesh's frame.
template <typename Sink>
VANTOREL_HOST_DEVICE void MoveContactsToWorld(Sink& sink, u32 firstNew, const GmIso4& meshToWorld)
{
    const u32 count = sink.Count();
    for (u32 i = firstNew; i < count; ++i) {
        auto& contact = sink.At(i);
        contact.impulseNormal = GmMath::TransformDirection(meshToWorld.rotation, contact.impulseNormal);
        contact.separation = GmMath::TransformDirection(meshToWorld.rotation, contact.separation);
        contact.contactPoint = GmMath::TransformPoint(meshToWorld, contact.contactPoint);
    }
}

// Unit-sphere contacts back to the world: points and separations through
// contactToWorld, normals through normalToWorld and normalised again.
template <typename Roots = EngineTriangleRoots, typename Sink>
VANTOREL_HOST_DEVICE void MoveUnitSphereContactsToWorld(Sink& sink, u32 firstNew, const GmIso4& contactToWorld,
                                                        const GmIso4& normalToWorld)
{
    const u32 count = sink.Count();
    for (u32 i = firstNew; i < count; ++i) {
        auto& contact = sink.At(i);
        contact.contactPoint = GmMath::TransformPoint(contactToWorld, contact.contactPoint);
        contact.impulseNormal.MultEllipsoidMeshWorldNormalForGmSurf(normalToWorld.rotation);
        contact.impulseNormal =
            NormalizeForCollisionWith<Roots>(contact.impulseNormal, PhysicsTolerance::SurfaceDirectionLengthSquared);
        contact.separation = GmMath::TransformDirection(contactToWorld.rotation, contact.separation);
    }
}

// The frames of an ellipsoid against a mesh: mesh points into the space where
// the ellipsoid is the unit sphere at the origin, and unit-sphere contacts
// and normals back to the world.
struct SEllipsoidUnitFrames {
    GmIso4 meshToUnitSphere;
    GmIso4 unitContactToWorld;
    GmIso4 unitNormalToWorld;
};

VANTOREL_HOST_DEVICE inline SEllipsoidUnitFrames EllipsoidUnitFramesOf(const GmIso4& ellipsoidToMesh,
                                                                      const GmVec3& radii,
                                                                      const GmVec3& inverseRadii,
                                                                      const GmIso4& meshToWorld)
{
    GmIso4 meshToEllipsoid;
    meshToEllipsoid.SetInverse(ellipsoidToMesh);
    SEllipsoidUnitFrames frames;
    frames.meshToUnitSphere = meshToEllipsoid;
    frames.meshToUnitSphere.ScaleRowsForGmSurf(inverseRadii);
    frames.unitContactToWorld.SetNUScaleTrans(radii, {});
    frames.unitContactToWorld.MultInverse(meshToEllipsoid);
    frames.unitContactToWorld.Mult(meshToWorld);
    frames.unitNormalToWorld.SetNUScaleTrans(inverseRadii, {});
    frames.unitNormalToWorld.MultInverse(meshToEllipsoid);
    frames.unitNormalToWorld.Mult(meshToWorld);
    return frames;
}

// A mesh triangle moved into the ellipsoid's unit-sphere space, with its
// normal there recomputed from the moved vertices.
struct SUnitSphereTriangle {
    GmVec3 vertices[3];
    GmVec3 normal;
};

// False when the triangle is degenerate in unit space (or NaN).
template <typename Roots = EngineTriangleRoots>
VANTOREL_HOST_DEVICE bool MoveTriangleToUnitSphere(const GmIso4& meshToUnitSphere, const GmVec3& v0,
                                                   const GmVec3& v1, const GmVec3& v2, SUnitSphereTriangle& out)
{
    const GmVec3 w0 = meshToUnitSphere.SetMultPointForGmSurf(v0);
    const GmVec3 w1 = meshToUnitSphere.SetMultPointForGmSurf(v1);
    const GmVec3 w2 = meshToUnitSphere.SetMultPointForGmSurf(v2);
    const GmVec3 n = w1.SubtractForCollision(w0).Cross(w2.SubtractForCollision(w0));
    const float lengthSquared = n.LengthSquaredForCollision();
    if (!(lengthSquared > PhysicsTolerance::SurfaceDirectionLengthSquared)) {
        return false;
    }
    const float k = 1.0f / Roots::Sqrt(lengthSquared);
    out.vertices[0] = w0;
    out.vertices[1] = w1;
    out.vertices[2] = w2;
    out.normal = GmVec3{n.x * k, n.y * k, k * n.z};
    return true;
}

// The sphere of radius r against the mesh; 1 when it added a contact.
template <typename Roots = EngineTriangleRoots, typename Mesh, typename CellOverlap, typename Sink,
          typename Material>
VANTOREL_HOST_DEVICE int CollideSphereMesh(const GmIso4& sphereToMesh, float r, Material material, const Mesh& mesh,
                                           const GmIso4& meshToWorld, CellOverlap overlaps, Sink& sink)
{
    const u32 firstNew = sink.Count();
    GmBoxAligned query = GmBoxAligned::FromCenterHalfExtents({}, {r, r, r});
    query.Mult(sphereToMesh);
    const GmVec3 center = sphereToMesh.translation;
    int hit = 0;
    ForEachTriangleMet(mesh, query, overlaps, [&](u32 t) {
        const SphereTriangleQuery<Sink, Material, Roots> test{sink,           center,          r, material,
                                                              mesh.Normal(t), mesh.Material(t)};
        if (test.CollideTriangle(mesh.Vertex(t, 0), mesh.Vertex(t, 1), mesh.Vertex(t, 2)) != 0) {
            hit = 1;
        }
        return true;
    });
    if (hit != 0) {
        MoveContactsToWorld(sink, firstNew, meshToWorld);
    }
    return hit;
}

// The ellipsoid of the given radii against the mesh; 1 when it added a
// contact. Each candidate triangle moves into the space where the ellipsoid
// is the unit sphere at the origin; its normal there comes from its vertices.
template <typename Roots = EngineTriangleRoots, typename Mesh, typename CellOverlap, typename Sink,
          typename Material>
VANTOREL_HOST_DEVICE int CollideEllipsoidMesh(const GmIso4& ellipsoidToMesh, const GmVec3& radii, Material material,
                                              const Mesh& mesh, const GmIso4& meshToWorld, CellOverlap overlaps,
                                              Sink& sink)
{
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    GmBoxAligned query = GmBoxAligned::FromCenterHalfExtents({}, radii);
    query.Mult(ellipsoidToMesh);
    const SEllipsoidUnitFrames frames = EllipsoidUnitFramesOf(ellipsoidToMesh, radii, inverseRadii, meshToWorld);

    int hit = 0;
    ForEachTriangleMet(mesh, query, overlaps, [&](u32 t) {
        SUnitSphereTriangle unit;
        if (!MoveTriangleToUnitSphere<Roots>(frames.meshToUnitSphere, mesh.Vertex(t, 0), mesh.Vertex(t, 1),
                                             mesh.Vertex(t, 2), unit)) {
            return true;
        }
        const u32 firstNew = sink.Count();
        const SphereTriangleQuery<Sink, Material, Roots> test{sink, {}, 1.0f, material, unit.normal, mesh.Material(t)};
        if (test.CollideTriangle(unit.vertices[0], unit.vertices[1], unit.vertices[2]) != 0) {
            MoveUnitSphereContactsToWorld<Roots>(sink, firstNew, frames.unitContactToWorld, frames.unitNormalToWorld);
            hit = 1;
        }
        return true;
    });
    return hit;
}

// The box {center, halfExtents} against the mesh: one contact, at the first
// vertex of the first triangle met that the box overlaps, along that
// triangle's normal; 1 when it added it.
template <typename Mesh, typename CellOverlap, typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideBoxMesh(const GmIso4& boxToMesh, const GmVec3& center, const GmVec3& halfExtents,
                                        Material material, const Mesh& mesh, const GmIso4& meshToWorld,
                                        CellOverlap overlaps, Sink& sink)
{
    GmBoxAligned query = GmBoxAligned::FromCenterHalfExtents(center, halfExtents);
    query.Mult(boxToMesh);
    int hit = 0;
    ForEachTriangleMet(mesh, query, overlaps, [&](u32 t) {
        const GmVec3& v0 = mesh.Vertex(t, 0);
        const auto local = [&](const GmVec3& v) {
            return boxToMesh.InverseRotateTranslatedPointForGmSurf(v).SubtractForCollision(center);
        };
        if (!OverlapsTriangleInLocalSpaceForGmSurf(halfExtents, local(v0), local(mesh.Vertex(t, 1)),
                                                   local(mesh.Vertex(t, 2)))) {
            return true;
        }
        auto* contact = sink.Add();
        if (contact == nullptr) {
            return false;
        }
        contact->contactPoint = GmMath::TransformPoint(meshToWorld, v0);
        contact->impulseNormal = GmMath::TransformDirection(meshToWorld.rotation, mesh.Normal(t));
        contact->localMaterialA = material;
        contact->localMaterialB = mesh.Material(t);
        hit = 1;
        return false;
    });
    return hit;
}

}  // namespace mesh_pair_queries
