#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"

class OptimizedCpuStaticMeshTriangleSidecar;
class SPlugSurfaceLocatedPair;
struct OptimizedCpuStaticMeshTriangleSpanMemo;

// The surface-pair collision of the native detection: the reference pair
// with the inline sphere and ellipsoid mesh queries in place of the mesh
// ones; every other pair, and a mesh given first, takes the reference route.
int ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32(const SPlugSurfaceLocatedPair& pair,
                                                                    CGmCollisionBuffer& collisionBuffer);
// staticMeshInverse must be SetInverse of the second location bit for bit
// and triangles, when given, the second surface's mesh's sidecar: the
// static cache guarantees both, nothing here checks them. The sphere and
// ellipsoid queries keep their candidate triangles in the memo when one is
// given.
int ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const SPlugSurfaceLocatedPair& pair, const GmIso4& staticMeshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar* triangles, CGmCollisionBuffer& collisionBuffer,
    OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans = nullptr);

// The same pair where the caller knows the kinds: the first surface is
// exactly an ellipsoid, and the second exactly the mesh whose sidecar is
// given. Its contacts are the call above's, without asking the kinds per
// pair. The sphere's counterpart, which writes straight into the sphere's
// buffer, is declared with the sphere query.
int CollideEllipsoidWithStaticCachedMeshOptimizedCpuNativeBinary32(
    const SPlugSurfaceLocatedPair& pair, const GmIso4& staticMeshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer,
    OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans);
