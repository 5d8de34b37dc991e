/*
 * Collides an ellipsoid with a mesh by carrying each candidate triangle into the space where the
 * ellipsoid is a unit sphere, running the sphere-triangle test there, and moving the new contacts
 * back to the world. The entry points at the end differ only in the cached data they hand to
 * RunInlineEllipsoidMeshQuery, which places the ellipsoid in the mesh's frame, bounds it with a
 * box and steps through the triangles that box selects. With a sidecar, a plane test in doubles
 * first drops triangles that cannot matter, before any unit-sphere work is done for them.
 */
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuMeshCandidateTriangles.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include <bit>
#include <vector>

namespace optimized_cpu_inline_ellipsoid_mesh_query_detail {

// 256 binary32 epsilons: the margin the guarded double test keeps.
constexpr double PlaneCertificateGuard = 3.0517578125e-5;

// Every float is exact as a double, and so is the product of two widened floats; rounding starts
// only with the sums and the longer products.
double Wide(float value)
{
    return static_cast<double>(value);
}

// On the bits, so nothing is raised.
bool IsFiniteDouble(double value)
{
    // An exponent field of all ones marks both infinities and NaNs, so one compare covers them.
    return (std::bit_cast<u64>(value) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

}  // namespace optimized_cpu_inline_ellipsoid_mesh_query_detail

// Strict comparisons make every doubtful input answer false: a zero radius, a flattened transform,
// or a NaN in any operand. The caller then runs the full test on each candidate.
bool CanUseEllipsoidPlaneCertificate(const GmIso4& ellipsoidToMesh, const GmVec3& radii)
{
    using optimized_cpu_inline_ellipsoid_mesh_query_detail::Wide;
    const GmMat3& r = ellipsoidToMesh.rotation;
    // The triple product of the three basis columns: 1 for a pure rotation, -1 for a mirror, 0
    // when an axis collapses.
    const double determinant =
        (Wide(r.basisX.x) * (Wide(r.basisY.y) * Wide(r.basisZ.z) - Wide(r.basisY.z) * Wide(r.basisZ.y))
         - Wide(r.basisY.x) * (Wide(r.basisX.y) * Wide(r.basisZ.z) - Wide(r.basisX.z) * Wide(r.basisZ.y)))
        + Wide(r.basisZ.x) * (Wide(r.basisX.y) * Wide(r.basisY.z) - Wide(r.basisX.z) * Wide(r.basisY.y));
    return 0.0 < determinant && 0.0f < radii.x && 0.0f < radii.y && 0.0f < radii.z;
}

// Compares the centre's signed distance from the plane with the ellipsoid's reach along the
// normal, squared to avoid a root. With no rotation, radii (1, 2, 3) and normal (0, 1, 0), the
// squared reach is 4: a centre 2.5 in front gives about 6.25 and returns 1, while one exactly 2 in
// front falls inside the guard and returns 0.
int EllipsoidTrianglePlaneRejection(const GmIso4& ellipsoidToMesh, const GmVec3& radii,
                                    const OptimizedCpuStaticMeshTriangleData& triangle)
{
    namespace d = optimized_cpu_inline_ellipsoid_mesh_query_detail;
    using d::Wide;
    const GmVec3& n = triangle.geometricNormal;
    const GmVec3& v = triangle.vertices[0];
    const GmVec3& t = ellipsoidToMesh.translation;
    const GmMat3& r = ellipsoidToMesh.rotation;
    const double relX = Wide(t.x) - Wide(v.x);
    const double relY = Wide(t.y) - Wide(v.y);
    const double relZ = Wide(t.z) - Wide(v.z);
    const double distance = (relX * Wide(n.x) + relY * Wide(n.y)) + relZ * Wide(n.z);
    // The normal seen along each ellipsoid axis. Scaled by the radii below, its length is the
    // farthest the surface reaches from the centre along the normal.
    const double localX = (Wide(r.basisX.x) * Wide(n.x) + Wide(r.basisX.y) * Wide(n.y)) + Wide(r.basisX.z) * Wide(n.z);
    const double localY = (Wide(r.basisY.x) * Wide(n.x) + Wide(r.basisY.y) * Wide(n.y)) + Wide(r.basisY.z) * Wide(n.z);
    const double localZ = (Wide(r.basisZ.x) * Wide(n.x) + Wide(r.basisZ.y) * Wide(n.y)) + Wide(r.basisZ.z) * Wide(n.z);
    const double scaledX = Wide(radii.x) * localX;
    const double scaledY = Wide(radii.y) * localY;
    const double scaledZ = Wide(radii.z) * localZ;
    const double supportSquared = (scaledX * scaledX + scaledY * scaledY) + scaledZ * scaledZ;
    // Overflowed or NaN terms prove nothing, so the triangle stays in play.
    if (!d::IsFiniteDouble(distance) || !d::IsFiniteDouble(supportSquared) || supportSquared < 0.0) {
        return 0;
    }
    const double g = d::PlaneCertificateGuard;
    if (0.0 < distance) {
        // The guard shrinks the distance, by a relative and a fixed part, and widens the reach, so
        // rounding can only turn a rejection into undecided.
        const double guardedDistance = distance * (1.0 - g) - g;
        const double guardedSupportSquared = supportSquared * ((1.0 + g) * (1.0 + g));
        return 0.0 < guardedDistance && guardedSupportSquared < guardedDistance * guardedDistance ? 1 : 0;
    }
    // A distance of exactly zero also comes here and leaves as 0, since its guarded magnitude is
    // negative.
    const double magnitude = -distance;
    const double guardedMagnitude = magnitude * (1.0 - g) - g;
    // The reach enters only as a rounding margin, scaled by g, so an ellipsoid that still crosses
    // the plane is rejected once its centre is clearly behind. In the example above, a centre
    // 0.001 behind already returns -1.
    return 0.0 < guardedMagnitude && (g * g) * supportSquared < guardedMagnitude * guardedMagnitude ? -1 : 0;
}

int RunInlineEllipsoidMeshQuery(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, const GmIso4* meshInverse,
                                const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                                CGmCollisionBuffer& collisionBuffer,
                                OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    namespace d = optimized_cpu_inline_ellipsoid_mesh_query_detail;
    const GmVec3& radii = ellipsoid.EllipsoidRadii();
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    const GmLocalMaterialIndex material = ellipsoid.LocalMaterial();
    const optimized_cpu_inline_packed_iso::HeldIso placement =
        optimized_cpu_inline_packed_iso::PlacementInMeshFrame(ellipsoid, mesh, meshInverse);
    const GmIso4 ellipsoidToMesh = optimized_cpu_inline_packed_iso::Stored(placement);
    GmBoxAligned ellipsoidBox;
    // Turning the box of the radii encloses the turned ellipsoid, sometimes loosely: radii (1, 2,
    // 3) turned 90 degrees about z give half extents (2, 1, 3).
    optimized_cpu_inline_packed_iso::TransformBox(GmBoxAligned::FromCenterHalfExtents({}, radii), placement,
                                                  ellipsoidBox);
    // Only the cached path reads the certificate; its comparisons would
    // raise invalid on NaN operands the uncached path must not.
    const bool canUsePlaneCertificate =
        staticTriangles != nullptr && CanUseEllipsoidPlaneCertificate(ellipsoidToMesh, radii);

    // The certificate turns away most of a body's candidates, so the cached
    // path makes the frames at the first triangle that needs them; the
    // uncached one makes them up front, as the engine's query does, and so
    // raises what it raises.
    mesh_pair_queries::SEllipsoidUnitFrames frames;
    bool framesMade = false;
    const auto unitFrames = [&]() -> const mesh_pair_queries::SEllipsoidUnitFrames& {
        if (!framesMade) {
            frames = mesh_pair_queries::EllipsoidUnitFramesOf(ellipsoidToMesh, radii, inverseRadii, mesh.Iso());
            framesMade = true;
        }
        return frames;
    };
    if (staticTriangles == nullptr) {
        // Runs even when the box selects no triangle.
        unitFrames();
    }

    const GmSurfMesh& shape = mesh.Mesh();
    const std::span<const GmVec3> vertices = shape.Vertices();
    const std::span<const GmSurfMeshTriangle> triangles = shape.Triangles();

    int hit = 0;
    const auto triangleStep = [&](u32 triangleIndex) {
        // The sidecar is read with the mesh's own triangle indices, which is why it must belong to
        // this mesh.
        const OptimizedCpuStaticMeshTriangleData* stored =
            staticTriangles != nullptr ? &staticTriangles->TriangleAt(triangleIndex) : nullptr;
        // Either sign rejects. This comes before unitFrames(), so a query whose triangles are all
        // rejected never builds the frames.
        if (stored != nullptr && canUsePlaneCertificate
            && EllipsoidTrianglePlaneRejection(ellipsoidToMesh, radii, *stored) != 0) {
            return;
        }
        const GmSurfMeshTriangle& triangle = triangles[triangleIndex];
        const GmVec3& v0 = stored != nullptr ? stored->vertices[0] : vertices[triangle.vertexIndex[0]];
        const GmVec3& v1 = stored != nullptr ? stored->vertices[1] : vertices[triangle.vertexIndex[1]];
        const GmVec3& v2 = stored != nullptr ? stored->vertices[2] : vertices[triangle.vertexIndex[2]];
        mesh_pair_queries::SUnitSphereTriangle unit;
        // The unitFrames() call here also fills frames, which the contact move below reads
        // directly.
        if (!mesh_pair_queries::MoveTriangleToUnitSphere<NativeBinary32TriangleRoots>(unitFrames().meshToUnitSphere, v0,
                                                                                     v1, v2, unit)) {
            return;
        }
        // Taken before the test appends anything: earlier records are already in world space and
        // must not be moved again. With 5 records held, this triangle's contacts start at index 5.
        const u32 firstNew = collisionBuffer.GetCurrentCount();
        const GmLocalMaterialIndex triangleMaterial = stored != nullptr ? stored->material : triangle.material;
        const SInlineSphereMeshCollide test{collisionBuffer, {}, 1.0f, material, unit.normal, triangleMaterial};
        if (test.CollideTriangle(unit.vertices[0], unit.vertices[1], unit.vertices[2]) != 0) {
            // Points and normals need separate frames, because under unequal radii a point scales
            // by the radii and a normal by their inverses.
            TransformEllipsoidMeshCollisionsToWorldNativeBinary32(collisionBuffer, firstNew, frames.unitContactToWorld,
                                                                  frames.unitNormalToWorld);
            // A flag, not a count: several touching triangles still return 1.
            hit = 1;
        }
    };

    ForEachCandidateTriangle(ellipsoidBox, shape, staticTriangles, triangleSpans, triangleStep);
    return hit;
}

// Works out the mesh's inverse itself and gives every candidate the full test, without the plane
// test.
int GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32(const LocatedGmSurf& ellipsoid,
                                                                    const LocatedGmSurf& mesh,
                                                                    CGmCollisionBuffer& collisionBuffer)
{
    return RunInlineEllipsoidMeshQuery(ellipsoid, mesh, nullptr, nullptr, collisionBuffer);
}

// The stored inverse only shortens the placement step; triangles still come from the mesh and the
// frames are still made up front.
int GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticInverse(
    const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    CGmCollisionBuffer& collisionBuffer)
{
    return RunInlineEllipsoidMeshQuery(ellipsoid, mesh, &meshInverse, nullptr, collisionBuffer);
}

int GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer)
{
    // Another mesh's sidecar would supply the wrong vertices and materials for the same indices,
    // so a mismatch falls back to the uncached triangle path.
    const OptimizedCpuStaticMeshTriangleSidecar* sidecar = triangles.IsFor(mesh.Mesh()) ? &triangles : nullptr;
    return RunInlineEllipsoidMeshQuery(ellipsoid, mesh, &meshInverse, sidecar, collisionBuffer);
}
