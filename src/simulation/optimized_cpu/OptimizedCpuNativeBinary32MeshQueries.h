#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include <cmath>

struct LocatedGmSurf;
class SPlugSurfaceLocatedPair;

// The sphere and ellipsoid queries against a triangle mesh on the native
// binary32 path: the reference queries' operations, with the processor's
// square root and the mesh arrays read directly. Valid only inside a
// deterministic scope and a Binary32::NativeSqrtScope, where the native and
// the reference roots agree bit for bit and flag for flag.

float NativeBinary32Sqrt(float value);

// The processor's root where it is the reference's.
struct NativeBinary32TriangleRoots {
    static float Sqrt(float value) { return vantorel::simulation::OptimizedCpuBinary32SqrtX86Sse2(value); }
};

// The engine's per-triangle sphere test on the native root; it also serves
// the ellipsoid query in unit-sphere space.
using SSphereMeshCollideOptimizedCpuNativeBinary32 = SSphereMeshCollideWith<NativeBinary32TriangleRoots>;

GmVec3 NormalizeForCollisionNativeBinary32(const GmVec3& value, float epsilonSquared);
// Unit-sphere contacts back to the world as the engine moves them, the normal
// normalised on the native leaves.
void TransformEllipsoidMeshCollisionsToWorldNativeBinary32(CGmCollisionBuffer& buffer, u32 firstNew,
                                                           const GmIso4& unitContactToWorld,
                                                           const GmIso4& unitNormalToWorld);
// Inline: every mesh query asks it per cell and per triangle posting.
inline bool NativeBinary32BoundsIntersect(const GmBoxAligned& query, const GmBoxAligned& candidate)
{
    return !(candidate.halfExtents.z + query.halfExtents.z < std::fabs(candidate.center.z - query.center.z))
        && !(candidate.halfExtents.y + query.halfExtents.y < std::fabs(candidate.center.y - query.center.y))
        && !(candidate.halfExtents.x + query.halfExtents.x < std::fabs(candidate.center.x - query.center.x));
}

int GmCollision_Sphere_Mesh_OptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                       CGmCollisionBuffer& collisionBuffer);
int GmCollision_Ellipsoid_Mesh_OptimizedCpuNativeBinary32(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                                          CGmCollisionBuffer& collisionBuffer);
// The reference surface-pair collision with the two mesh queries above in
// place of the reference ones; every other pair takes the reference route.
int ComputePlugSurfaceCollisionOptimizedCpuNativeBinary32(const SPlugSurfaceLocatedPair& pair,
                                                          CGmCollisionBuffer& collisionBuffer);
