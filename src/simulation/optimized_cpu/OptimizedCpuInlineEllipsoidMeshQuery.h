#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"

struct LocatedGmSurf;
class OptimizedCpuStaticMeshTriangleSidecar;
struct OptimizedCpuStaticMeshTriangleSpanMemo;

// The ellipsoid-mesh query the native detection runs: the native query's
// operations, optionally fed by the static cache (stored inverse, triangle
// sidecar) and, with a sidecar, a guarded double-precision plane test that
// skips triangles whose plane clears the ellipsoid. The contacts are the
// reference's; on the cached path the skipped work raises no flags.

int GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32(const LocatedGmSurf& ellipsoid,
                                                                    const LocatedGmSurf& mesh,
                                                                    CGmCollisionBuffer& collisionBuffer);
int GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticInverse(
    const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    CGmCollisionBuffer& collisionBuffer);
// A sidecar that is not for this mesh is ignored; the inverse still serves.
int GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer);
// meshInverse must equal SetInverse of the mesh placement bit for bit and a
// given sidecar must be this mesh's; either may be null. A memo, used only
// with the sidecar, keeps the candidate triangles between queries of the
// same mesh.
int RunInlineEllipsoidMeshQuery(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, const GmIso4* meshInverse,
                                const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                                CGmCollisionBuffer& collisionBuffer,
                                OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans = nullptr);

// The plane test holds only for a transform keeping orientation and three
// positive radii.
bool CanUseEllipsoidPlaneCertificate(const GmIso4& ellipsoidToMesh, const GmVec3& radii);
// 1: the ellipsoid lies wholly in front of the triangle's plane; -1: its
// centre lies behind it; 0: undecided within the guard margin.
int EllipsoidTrianglePlaneRejection(const GmIso4& ellipsoidToMesh, const GmVec3& radii,
                                    const OptimizedCpuStaticMeshTriangleData& triangle);
