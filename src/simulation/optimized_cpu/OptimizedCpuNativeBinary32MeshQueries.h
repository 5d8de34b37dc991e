#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

#include <cmath>

struct LocatedGmSurf;
class SPlugSurfaceLocatedPair;

// The sphere and ellipsoid queries against a triangle mesh on the native
// binary32 path: the reference queries' operations, with the processor's
// square root and the mesh arrays read directly. Valid only inside a
// deterministic scope and a Binary32::NativeSqrtScope, where the native and
// the reference roots agree bit for bit and flag for flag.

// The sphere test against one triangle in the triangle's frame; at most
// one contact. Also serves the ellipsoid query in unit-sphere space.
struct SSphereMeshCollideOptimizedCpuNativeBinary32 {
    CGmCollisionBuffer& collisionBuffer;
    GmVec3 sphereCenterMesh;
    float radius;
    GmLocalMaterialIndex materialA;
    GmVec3 triangleNormal;
    GmLocalMaterialIndex triangleMaterial;

    int CollideTriangle(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const;
    int EmitFeatureCollision(const GmVec3& featurePoint, float minimumDistanceSquared,
                             bool requireRadiusContainment) const;
    // The end vertex of an edge: its distance, not the square, is compared
    // and rooted again.
    int EmitEndpointBCollision(const GmVec3& featurePoint, float minimumDistance) const;

private:
    void AppendFeature(const GmVec3& fromFeature, float length, const GmVec3& contactPoint) const;
};

float NativeBinary32Sqrt(float value);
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
