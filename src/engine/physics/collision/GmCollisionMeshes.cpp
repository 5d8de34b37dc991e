#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/geometry/BoxTriangleOverlap.h"

#include <cmath>

namespace gm_collision_meshes_detail {

GmBoxAligned MovedBox(const GmVec3& center, const GmVec3& halfExtents, const GmIso4& t)
{
    GmBoxAligned box = GmBoxAligned::FromCenterHalfExtents(center, halfExtents);
    box.Mult(t);
    return box;
}

int CellMeetsQuery(const GmBoxAligned& query, const GmBoxAligned& cell)
{
    return query.TestInter(cell);
}

// The optimized path's own copy of the box test: z, y, x, apart when the
// extents fall short of the centre distance.
int CellMeetsQueryInline(const GmBoxAligned& query, const GmBoxAligned& cell)
{
    return !(cell.halfExtents.z + query.halfExtents.z < std::fabs(cell.center.z - query.center.z))
           && !(cell.halfExtents.y + query.halfExtents.y < std::fabs(cell.center.y - query.center.y))
           && !(cell.halfExtents.x + query.halfExtents.x < std::fabs(cell.center.x - query.center.x));
}

template <typename CellOverlap>
int SphereAgainstMesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                      std::span<const GmVec3> vertices, std::span<const GmSurfMeshTriangle> triangles,
                      std::span<const SMeshOctreeCell> cells, CellOverlap overlaps, CGmCollisionBuffer& buffer)
{
    const float r = sphere.SphereRadius();
    const GmIso4 t = sphere.FrameInto(mesh);
    const u32 firstNew = buffer.GetCurrentCount();
    const GmBoxAligned query = MovedBox({}, {r, r, r}, t);
    const GmVec3 center = t.translation;
    const GmLocalMaterialIndex material = sphere.LocalMaterial();
    int hit = 0;
    WalkMeshOctree(cells, query, overlaps, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const SSphereMeshCollide test{buffer, center, r, material, triangle.normal, triangle.material};
        if (test.CollideTriangle(vertices[triangle.vertexIndex[0]], vertices[triangle.vertexIndex[1]],
                                 vertices[triangle.vertexIndex[2]])
            != 0) {
            hit = 1;
        }
        return true;
    });
    if (hit != 0) {
        // The mesh's transform, even when the mesh is not enabled.
        TransformMeshCollisionsToWorldForGmSurf(buffer, firstNew, mesh.Iso());
    }
    return hit;
}

// Each candidate triangle moves into the space where the ellipsoid is the
// unit sphere at the origin; its normal there comes from its vertices.
template <typename CellOverlap>
int EllipsoidAgainstMesh(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, std::span<const GmVec3> vertices,
                         std::span<const GmSurfMeshTriangle> triangles, std::span<const SMeshOctreeCell> cells,
                         CellOverlap overlaps, CGmCollisionBuffer& buffer)
{
    const GmVec3& radii = ellipsoid.EllipsoidRadii();
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    const GmIso4 t = ellipsoid.FrameInto(mesh);
    const GmBoxAligned query = MovedBox({}, radii, t);

    GmIso4 meshToQuery;
    meshToQuery.SetInverse(t);
    GmIso4 toUnit = meshToQuery;
    toUnit.ScaleRowsForGmSurf(inverseRadii);
    GmIso4 contactToWorld;
    contactToWorld.SetNUScaleTrans(radii, {});
    contactToWorld.MultInverse(meshToQuery);
    contactToWorld.Mult(mesh.Iso());
    GmIso4 normalToWorld;
    normalToWorld.SetNUScaleTrans(inverseRadii, {});
    normalToWorld.MultInverse(meshToQuery);
    normalToWorld.Mult(mesh.Iso());

    const GmLocalMaterialIndex material = ellipsoid.LocalMaterial();
    int hit = 0;
    WalkMeshOctree(cells, query, overlaps, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const GmVec3 w0 = toUnit.SetMultPointForGmSurf(vertices[triangle.vertexIndex[0]]);
        const GmVec3 w1 = toUnit.SetMultPointForGmSurf(vertices[triangle.vertexIndex[1]]);
        const GmVec3 w2 = toUnit.SetMultPointForGmSurf(vertices[triangle.vertexIndex[2]]);
        const GmVec3 n = w1.SubtractForCollision(w0).Cross(w2.SubtractForCollision(w0));
        const float lengthSquared = n.LengthSquaredForCollision();
        if (!(lengthSquared > PhysicsTolerance::SurfaceDirectionLengthSquared)) {
            // Degenerate in unit space: skipped.
            return true;
        }
        const float k = 1.0f / CIsqrt(lengthSquared);
        const GmVec3 unitNormal{n.x * k, n.y * k, k * n.z};
        const u32 firstNew = buffer.GetCurrentCount();
        const SSphereMeshCollide test{buffer, {}, 1.0f, material, unitNormal, triangle.material};
        if (test.CollideTriangle(w0, w1, w2) != 0) {
            TransformEllipsoidMeshCollisionsToWorldForGmSurf(buffer, firstNew, contactToWorld, normalToWorld);
            hit = 1;
        }
        return true;
    });
    return hit;
}

}  // namespace gm_collision_meshes_detail

int GmCollision_Sphere_Mesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    return SphereAgainstMesh(sphere, mesh, shape.Vertices(), shape.Triangles(), shape.OctreeCells(), CellMeetsQuery,
                             buffer);
}

int GmCollision_Sphere_Mesh_OptimizedCpu(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                         CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    return SphereAgainstMesh(sphere, mesh, shape.Vertices(),
                             shape.Triangles(),
                             shape.OctreeCells(), CellMeetsQueryInline, buffer);
}

int GmCollision_Ellipsoid_Mesh(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    return EllipsoidAgainstMesh(ellipsoid, mesh, shape.Vertices(), shape.Triangles(), shape.OctreeCells(),
                                CellMeetsQuery, buffer);
}

int GmCollision_Ellipsoid_Mesh_OptimizedCpu(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                            CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    return EllipsoidAgainstMesh(ellipsoid, mesh, shape.Vertices(),
                                shape.Triangles(),
                                shape.OctreeCells(), CellMeetsQueryInline, buffer);
}

int GmCollision_Box_Mesh(const LocatedGmSurf& box, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    const GmSurfMesh& shape = mesh.Mesh();
    const GmVec3& center = box.BoxCenter();
    const GmVec3& halfExtents = box.BoxHalfExtents();
    const GmIso4 t = box.FrameInto(mesh);
    const GmBoxAligned query = MovedBox(center, halfExtents, t);

    int hit = 0;
    WalkMeshOctree(shape.OctreeCells(), query, CellMeetsQuery, [&](u32 triangleIndex) {
        const GmSurfMeshTriangle& triangle = shape.Triangle(triangleIndex);
        const GmVec3& v0 = shape.Vertex(triangle.vertexIndex[0]);
        const auto local = [&](const GmVec3& v) {
            return t.InverseRotateTranslatedPointForGmSurf(v).SubtractForCollision(center);
        };
        if (!OverlapsTriangleInLocalSpaceForGmSurf(halfExtents, local(v0), local(shape.Vertex(triangle.vertexIndex[1])),
                                                   local(shape.Vertex(triangle.vertexIndex[2])))) {
            return true;
        }
        GmCollision& contact = buffer.AddCollision();
        contact.contactPoint = GmMath::TransformPoint(mesh.Iso(), v0);
        contact.impulseNormal = GmMath::TransformDirection(mesh.Iso().rotation, triangle.normal);
        contact.localMaterialA = box.LocalMaterial();
        contact.localMaterialB = triangle.material;
        hit = 1;
        return false;
    });
    return hit;
}
