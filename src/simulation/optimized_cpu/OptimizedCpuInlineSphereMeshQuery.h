#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"

struct LocatedGmSurf;
class OptimizedCpuStaticMeshTriangleSidecar;
struct OptimizedCpuStaticMeshTriangleSpanMemo;

// The sphere-mesh query the native detection runs: the native query's
// operations, optionally fed by the static cache (a stored inverse of the
// mesh placement and the mesh's triangle sidecar). Without the cache its
// contacts and flags are the reference's; with it the contacts are, while
// the inversion and edge arithmetic it skips raise no flags.

// The per-triangle test; the sidecar form reads the stored edge data.
using SInlineSphereMeshCollide = SSphereMeshCollideOptimizedCpuNativeBinary32;
int CollideInlineStaticTriangle(const SInlineSphereMeshCollide& test, const OptimizedCpuStaticMeshTriangleData& triangle);

int GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                                 CGmCollisionBuffer& collisionBuffer);
// A sidecar that is not for this mesh is ignored; the inverse still serves.
int GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer);
// meshInverse must equal SetInverse of the mesh placement bit for bit and a
// given sidecar must be this mesh's; either may be null. A memo, used only
// with the sidecar, keeps the candidate triangles between queries of the
// same mesh.
int RunInlineSphereMeshQuery(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4* meshInverse,
                             const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                             CGmCollisionBuffer& collisionBuffer,
                             OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans = nullptr);
// The cached walk's sphere against a static mesh, into the sphere's own
// buffer: CollideSphereWithStaticCachedMeshOptimizedCpuNativeBinary32, inline
// in OptimizedCpuInlineSphereMeshQueryBody.h.
