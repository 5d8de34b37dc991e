#pragma once

#include "engine/core/Types.h"

// A cold diagnostic of the static collision scene a surface transform cache
// was built from: two captures are compared to prove the scene stayed
// sealed. identityHash holds addresses, so it means something only within
// one process and for the same live objects; the other hashes follow
// content alone.
struct OptimizedCpuStaticSceneFingerprint {
    u64 identityHash = 0;
    u64 staticTreeRecordHash = 0;
    u64 staticTransformHash = 0;
    u64 meshTriangleHash = 0;
    u64 groupCount = 0;
    u64 staticTreeRecordCount = 0;
    u64 staticSurfaceCount = 0;
    u64 meshSurfaceCount = 0;
    u64 meshVertexCount = 0;
    u64 meshTriangleCount = 0;
    u64 meshOctreeCellCount = 0;
    u64 meshOctreeMaximumTraversalDepth = 0;

    friend bool operator==(const OptimizedCpuStaticSceneFingerprint&,
                           const OptimizedCpuStaticSceneFingerprint&) = default;
};
