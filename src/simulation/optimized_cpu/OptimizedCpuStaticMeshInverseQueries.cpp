#include "simulation/optimized_cpu/OptimizedCpuStaticMeshInverseQueries.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidUnitFrames.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshSurfacePair.h"

namespace optimized_cpu_static_mesh_inverse_detail {

// The shape's frame in mesh space, multiplied by the stored inverse where
// the reference would invert the mesh's location again.
GmIso4 ShapeToMesh(const LocatedGmSurf& shape, const LocatedGmSurf& mesh, const GmIso4& meshInverse)
{
    GmIso4 t;
    if (shape.enabled) {
        t = shape.Iso();
    } else {
        t.SetIdentity();
    }
    if (mesh.enabled) {
        t.Mult(meshInverse);
    }
    return t;
}

GmBoxAligned QueryBox(const GmVec3& halfExtents, const GmIso4& shapeToMesh)
{
    GmBoxAligned box = GmBoxAligned::FromCenterHalfExtents({}, halfExtents);
    box.Mult(shapeToMesh);
    return box;
}

// The reference octree walk: a missed cell skips its subtree.
template <typename Visit>
void WalkCells(std::span<const GmMeshOctreeCell> cells, const GmBoxAligned& query, Visit visit)
{
    const u32 count = static_cast<u32>(cells.size());
    u32 i = 0;
    while (i < count) {
        const GmMeshOctreeCell& cell = cells[i];
        if (vantorel::simulation::OptimizedCpuStaticBoundsOverlap(query, cell.Bounds()) == 0) {
            i += cell.SubtreeEntryCount();
            continue;
        }
        if (cell.ContainsTriangle()) {
            visit(cell.TriangleIndex());
        }
        ++i;
    }
}

}  // namespace optimized_cpu_static_mesh_inverse_detail

int GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                        const GmIso4& meshInverse, CGmCollisionBuffer& buffer)
{
    namespace detail = optimized_cpu_static_mesh_inverse_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    const std::span<const GmVec3> vertices = shape.Vertices();
    const std::span<const GmSurfMeshTriangle> triangles = shape.Triangles();
    const float r = sphere.SphereRadius();
    const GmIso4 sphereToMesh = detail::ShapeToMesh(sphere, mesh, meshInverse);
    const u32 firstNew = buffer.GetCurrentCount();
    const GmBoxAligned query = detail::QueryBox({r, r, r}, sphereToMesh);
    const GmVec3 center = sphereToMesh.TranslationForGmSurf();
    const GmLocalMaterialIndex material = sphere.LocalMaterial();
    int hit = 0;
    detail::WalkCells(shape.OctreeCells(), query, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const SSphereMeshCollide test{buffer, center, r, material, triangle.normal, triangle.material};
        if (test.CollideTriangle(vertices[triangle.vertexIndex[0]], vertices[triangle.vertexIndex[1]],
                                 vertices[triangle.vertexIndex[2]])
            != 0) {
            hit = 1;
        }
    });
    if (hit != 0) {
        // The mesh's own location, even when the mesh is not enabled.
        TransformMeshCollisionsToWorldForGmSurf(buffer, firstNew, mesh.Iso());
    }
    return hit;
}

int GmCollision_Ellipsoid_Mesh_OptimizedCpuWithMeshInverse(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                                           const GmIso4& meshInverse, CGmCollisionBuffer& buffer)
{
    namespace detail = optimized_cpu_static_mesh_inverse_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    const std::span<const GmVec3> vertices = shape.Vertices();
    const std::span<const GmSurfMeshTriangle> triangles = shape.Triangles();
    const GmVec3& radii = ellipsoid.EllipsoidRadii();
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    const GmIso4 ellipsoidToMesh = detail::ShapeToMesh(ellipsoid, mesh, meshInverse);
    const GmBoxAligned query = detail::QueryBox(radii, ellipsoidToMesh);

    const OptimizedCpuEllipsoidUnitFrames frames =
        EllipsoidUnitFramesOf(ellipsoidToMesh, radii, inverseRadii, mesh.Iso());
    const GmIso4& meshToUnitSphere = frames.meshToUnitSphere;
    const GmIso4& unitContactToWorld = frames.unitContactToWorld;
    const GmIso4& unitNormalToWorld = frames.unitNormalToWorld;

    const GmLocalMaterialIndex material = ellipsoid.LocalMaterial();
    int hit = 0;
    detail::WalkCells(shape.OctreeCells(), query, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const GmVec3 u0 = meshToUnitSphere.SetMultPointForGmSurf(vertices[triangle.vertexIndex[0]]);
        const GmVec3 u1 = meshToUnitSphere.SetMultPointForGmSurf(vertices[triangle.vertexIndex[1]]);
        const GmVec3 u2 = meshToUnitSphere.SetMultPointForGmSurf(vertices[triangle.vertexIndex[2]]);
        const GmVec3 e1 = u1.SubtractForCollision(u0);
        const GmVec3 e2 = u2.SubtractForCollision(u0);
        const GmVec3 n{e2.z * e1.y - e2.y * e1.z, e1.z * e2.x - e2.z * e1.x, e1.x * e2.y - e2.x * e1.y};
        const float lengthSquared = (n.y * n.y + n.x * n.x) + n.z * n.z;
        if (!(lengthSquared > PhysicsTolerance::SurfaceDirectionLengthSquared)) {
            return;
        }
        const float inverseLength = 1.0f / CIsqrt(lengthSquared);
        const GmVec3 unitNormal{n.x * inverseLength, n.y * inverseLength, inverseLength * n.z};
        const u32 firstNew = buffer.GetCurrentCount();
        const SSphereMeshCollide test{buffer, {}, 1.0f, material, unitNormal, triangle.material};
        if (test.CollideTriangle(u0, u1, u2) != 0) {
            TransformEllipsoidMeshCollisionsToWorldForGmSurf(buffer, firstNew, unitContactToWorld, unitNormalToWorld);
            hit = 1;
        }
    });
    return hit;
}

int ComputeCollisionOptimizedCpuWithStaticMeshInverse(const SPlugSurfaceLocatedPair& pair, const GmIso4& meshInverse,
                                                      CGmCollisionBuffer& buffer)
{
    const GmSurf* first = pair.FirstSurface().Geometry();
    const GmSurf* second = pair.SecondSurface().Geometry();
    const bool sphere = GmSurf::IsExactly<GmSurfSphere>(first);
    if (!GmSurf::IsExactly<GmSurfMesh>(second) || (!sphere && !GmSurf::IsExactly<GmSurfEllipsoid>(first))) {
        return CPlugSurface::ComputeCollisionOptimizedCpu(pair, buffer);
    }
    const u32 firstNew = buffer.GetCurrentCount();
    const LocatedGmSurf a{first, &pair.FirstLocation(), true};
    const LocatedGmSurf b{second, &pair.SecondLocation(), true};
    const int hit = sphere ? GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse, buffer)
                           : GmCollision_Ellipsoid_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse, buffer);
    return FinishStaticMeshSurfaceMaterials(pair, buffer, firstNew, hit);
}
