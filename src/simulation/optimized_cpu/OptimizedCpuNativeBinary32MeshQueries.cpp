#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidUnitFrames.h"

#include <cmath>
#include <vector>

namespace optimized_cpu_native_binary32_mesh_queries_detail {

GmBoxAligned MovedBox(const GmVec3& halfExtents, const GmIso4& t)
{
    GmBoxAligned box = GmBoxAligned::FromCenterHalfExtents({}, halfExtents);
    box.Mult(t);
    return box;
}

// Cells in array order; a missed cell skips its subtree.
template <typename Visit>
void WalkMeshOctree(std::span<const SMeshOctreeCell> cells, const GmBoxAligned& query, Visit visit)
{
    const u32 count = static_cast<u32>(cells.size());
    u32 i = 0;
    while (i < count) {
        const SMeshOctreeCell& cell = cells[i];
        if (!NativeBinary32BoundsIntersect(query, cell.Bounds())) {
            i += cell.SubtreeEntryCount();
            continue;
        }
        if (cell.ContainsTriangle()) {
            visit(cell.TriangleIndex());
        }
        ++i;
    }
}

}  // namespace optimized_cpu_native_binary32_mesh_queries_detail

void TransformEllipsoidMeshCollisionsToWorldNativeBinary32(CGmCollisionBuffer& buffer, u32 firstNew,
                                                           const GmIso4& unitContactToWorld,
                                                           const GmIso4& unitNormalToWorld)
{
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.contactPoint = GmMath::TransformPoint(unitContactToWorld, contact.contactPoint);
        contact.impulseNormal.MultEllipsoidMeshWorldNormalForGmSurf(unitNormalToWorld.rotation);
        contact.impulseNormal =
            NormalizeForCollisionNativeBinary32(contact.impulseNormal, PhysicsTolerance::SurfaceDirectionLengthSquared);
        contact.separation = GmMath::TransformDirection(unitContactToWorld.rotation, contact.separation);
    }
}

float NativeBinary32Sqrt(float value)
{
    return vantorel::simulation::OptimizedCpuBinary32SqrtX86Sse2(value);
}

GmVec3 NormalizeForCollisionNativeBinary32(const GmVec3& value, float epsilonSquared)
{
    const float lengthSquared = value.Dot(value);
    if (epsilonSquared < lengthSquared) {
        return value.ScaleForCollision(1.0f / NativeBinary32Sqrt(lengthSquared));
    }
    return value;
}

int SSphereMeshCollideOptimizedCpuNativeBinary32::CollideTriangle(const GmVec3& v0, const GmVec3& v1,
                                                                  const GmVec3& v2) const
{
    const GmVec3& c = sphereCenterMesh;
    const GmVec3& n = triangleNormal;
    const float r = radius;
    const float planeDistance = c.SubtractForCollision(v0).Dot(n);
    if (r < planeDistance || planeDistance < 0.0f) {
        return 0;
    }
    const float edgeReach = NativeBinary32Sqrt(r * r - planeDistance * planeDistance);
    const GmVec3 projected = c.AddForCollision(n.ScaleForCollision(-planeDistance));

    const GmVec3* corners[3] = {&v0, &v1, &v2};
    for (u32 i = 0; i < 3; ++i) {
        const GmVec3& start = *corners[i];
        const GmVec3& end = *corners[i == 2 ? 0 : i + 1];
        const GmVec3 direction =
            NormalizeForCollisionNativeBinary32(end.SubtractForCollision(start), PhysicsTolerance::SurfaceDirectionLengthSquared);
        const GmVec3 edgeNormal = direction.Cross(n);
        const GmVec3 fromStart = projected.SubtractForCollision(start);
        const float edgeDistance = fromStart.Dot(edgeNormal);
        if (edgeReach < edgeDistance) {
            return 0;
        }
        if (edgeDistance > 0.0f) {
            if (fromStart.Dot(direction) < 0.0f) {
                return EmitFeatureCollision(start, PhysicsTolerance::SurfaceDirectionLengthSquared, true);
            }
            if (!(0.0f < projected.SubtractForCollision(end).Dot(direction))) {
                return EmitFeatureCollision(projected.AddForCollision(edgeNormal.ScaleForCollision(-edgeDistance)),
                                            PhysicsTolerance::CollisionDistance, false);
            }
            return EmitEndpointBCollision(end, PhysicsTolerance::SurfaceDirectionLengthSquared);
        }
    }
    if (!(planeDistance > 0.0f)) {
        return 0;
    }
    GmCollision& contact = collisionBuffer.AddCollision();
    contact.impulseNormal = n;
    contact.separation = n.ScaleForCollision(planeDistance - r);
    contact.contactPoint = projected;
    contact.localMaterialA = materialA;
    contact.localMaterialB = triangleMaterial;
    contact.sphereMergePrimary = true;
    contact.extraNegated = n;
    return 1;
}

int SSphereMeshCollideOptimizedCpuNativeBinary32::EmitFeatureCollision(const GmVec3& featurePoint,
                                                                       float minimumDistanceSquared,
                                                                       bool requireRadiusContainment) const
{
    const GmVec3 fromFeature = sphereCenterMesh.SubtractForCollision(featurePoint);
    const float distanceSquared = fromFeature.Dot(fromFeature);
    if ((requireRadiusContainment && radius * radius < distanceSquared) || !(minimumDistanceSquared < distanceSquared)) {
        return 0;
    }
    AppendFeature(fromFeature, NativeBinary32Sqrt(distanceSquared), featurePoint);
    return 1;
}

int SSphereMeshCollideOptimizedCpuNativeBinary32::EmitEndpointBCollision(const GmVec3& featurePoint,
                                                                         float minimumDistance) const
{
    const GmVec3 fromFeature = sphereCenterMesh.SubtractForCollision(featurePoint);
    const float distance = NativeBinary32Sqrt(fromFeature.Dot(fromFeature));
    if (radius * radius < distance || !(minimumDistance < distance)) {
        return 0;
    }
    AppendFeature(fromFeature, NativeBinary32Sqrt(distance), featurePoint);
    return 1;
}

void SSphereMeshCollideOptimizedCpuNativeBinary32::AppendFeature(const GmVec3& fromFeature, float length,
                                                                 const GmVec3& contactPoint) const
{
    const float inverse = 1.0f / length;
    const float scale = (length - radius) * inverse;
    const GmVec3 normal{fromFeature.x * inverse, fromFeature.y * inverse, fromFeature.z * inverse};
    const GmVec3 penetration{fromFeature.x * scale, fromFeature.y * scale, fromFeature.z * scale};
    const GmVec3& n = triangleNormal;
    GmCollision& contact = collisionBuffer.AddCollision();
    contact.impulseNormal = normal;
    contact.separation = n.ScaleForCollision(penetration.Dot(n));
    contact.contactPoint = contactPoint;
    contact.localMaterialA = materialA;
    contact.localMaterialB = triangleMaterial;
    contact.sphereMergePrimary = false;
    contact.extraNegated = n;
}

int GmCollision_Sphere_Mesh_OptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                       CGmCollisionBuffer& collisionBuffer)
{
    namespace d = optimized_cpu_native_binary32_mesh_queries_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    const std::span<const GmVec3> vertices = shape.Vertices();
    const std::span<const GmSurfMeshTriangle> triangles = shape.Triangles();
    const float r = sphere.SphereRadius();
    const GmIso4 sphereToMesh = sphere.FrameInto(mesh);
    const u32 firstNew = collisionBuffer.GetCurrentCount();
    const GmBoxAligned query = d::MovedBox({r, r, r}, sphereToMesh);
    const GmVec3 center = sphereToMesh.translation;
    const GmLocalMaterialIndex material = sphere.LocalMaterial();
    int hit = 0;
    d::WalkMeshOctree(shape.OctreeCells(), query, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const SSphereMeshCollideOptimizedCpuNativeBinary32 test{collisionBuffer, center,          r,
                                                               material,        triangle.normal, triangle.material};
        if (test.CollideTriangle(vertices[triangle.vertexIndex[0]], vertices[triangle.vertexIndex[1]],
                                 vertices[triangle.vertexIndex[2]])
            != 0) {
            hit = 1;
        }
    });
    if (hit != 0) {
        // The mesh's transform, even when the mesh is not enabled.
        TransformMeshCollisionsToWorldForGmSurf(collisionBuffer, firstNew, mesh.Iso());
    }
    return hit;
}

int GmCollision_Ellipsoid_Mesh_OptimizedCpuNativeBinary32(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                                          CGmCollisionBuffer& collisionBuffer)
{
    namespace d = optimized_cpu_native_binary32_mesh_queries_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    const std::span<const GmVec3> vertices = shape.Vertices();
    const std::span<const GmSurfMeshTriangle> triangles = shape.Triangles();
    const GmVec3& radii = ellipsoid.EllipsoidRadii();
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    const GmIso4 ellipsoidToMesh = ellipsoid.FrameInto(mesh);
    const GmBoxAligned query = d::MovedBox(radii, ellipsoidToMesh);

    const OptimizedCpuEllipsoidUnitFrames frames =
        EllipsoidUnitFramesOf(ellipsoidToMesh, radii, inverseRadii, mesh.Iso());
    const GmIso4& meshToUnitSphere = frames.meshToUnitSphere;
    const GmIso4& unitContactToWorld = frames.unitContactToWorld;
    const GmIso4& unitNormalToWorld = frames.unitNormalToWorld;

    const GmLocalMaterialIndex material = ellipsoid.LocalMaterial();
    int hit = 0;
    d::WalkMeshOctree(shape.OctreeCells(), query, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const GmVec3 u0 = meshToUnitSphere.SetMultPointForGmSurf(vertices[triangle.vertexIndex[0]]);
        const GmVec3 u1 = meshToUnitSphere.SetMultPointForGmSurf(vertices[triangle.vertexIndex[1]]);
        const GmVec3 u2 = meshToUnitSphere.SetMultPointForGmSurf(vertices[triangle.vertexIndex[2]]);
        const GmVec3 n = u1.SubtractForCollision(u0).Cross(u2.SubtractForCollision(u0));
        const float lengthSquared = n.LengthSquaredForCollision();
        if (!(lengthSquared > PhysicsTolerance::SurfaceDirectionLengthSquared)) {
            // Degenerate in unit space.
            return;
        }
        const float inverse = 1.0f / NativeBinary32Sqrt(lengthSquared);
        const GmVec3 unitNormal{n.x * inverse, n.y * inverse, inverse * n.z};
        const u32 firstNew = collisionBuffer.GetCurrentCount();
        const SSphereMeshCollideOptimizedCpuNativeBinary32 test{collisionBuffer, {},         1.0f,
                                                               material,        unitNormal, triangle.material};
        if (test.CollideTriangle(u0, u1, u2) != 0) {
            TransformEllipsoidMeshCollisionsToWorldNativeBinary32(collisionBuffer, firstNew, unitContactToWorld,
                                                                  unitNormalToWorld);
            hit = 1;
        }
    });
    return hit;
}

int ComputePlugSurfaceCollisionOptimizedCpuNativeBinary32(const SPlugSurfaceLocatedPair& pair,
                                                          CGmCollisionBuffer& collisionBuffer)
{
    const u32 firstNew = collisionBuffer.GetCurrentCount();
    const CPlugSurface& surfaceA = pair.FirstSurface();
    const CPlugSurface& surfaceB = pair.SecondSurface();
    const LocatedGmSurf b{surfaceB.Geometry(), &pair.SecondLocation(), true};
    const LocatedGmSurf a{surfaceA.Geometry(), &pair.FirstLocation(), true};
    int collided = 0;
    if (a.surf != nullptr && GmSurf::IsExactly<GmSurfMesh>(b.surf) && GmSurf::IsExactly<GmSurfSphere>(a.surf)) {
        collided = GmCollision_Sphere_Mesh_OptimizedCpuNativeBinary32(a, b, collisionBuffer);
    } else if (a.surf != nullptr && GmSurf::IsExactly<GmSurfMesh>(b.surf)
               && GmSurf::IsExactly<GmSurfEllipsoid>(a.surf)) {
        collided = GmCollision_Ellipsoid_Mesh_OptimizedCpuNativeBinary32(a, b, collisionBuffer);
    } else {
        collided = GmSurf::ComputeCollision(a, b, collisionBuffer);
    }
    if (collided == 0) {
        return 0;
    }
    const u32 count = collisionBuffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = collisionBuffer.GetCollision(i);
        contact.materialA = surfaceA.SurfaceMaterialIdFromLocalIndex(contact.localMaterialA);
        contact.materialB = surfaceB.SurfaceMaterialIdFromLocalIndex(contact.localMaterialB);
    }
    return 1;
}
