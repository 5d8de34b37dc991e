#pragma once

#include "engine/core/math/GmIso4.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"

class GmSurfMesh;
class OptimizedCpuStaticMeshTriangleSidecar;

// Everything the 8-lane ellipsoid packet needs of one placed static mesh,
// checked once when the static scene is cached.
struct OptimizedCpuCertifiedStaticMeshPacket {
    const GmSurfMesh* sourceMesh = nullptr;
    GmIso4 meshIso;
    GmIso4 meshInverse;
    const OptimizedCpuStaticMeshTriangleSidecar* triangles = nullptr;
    OptimizedCpuStaticMeshTriangleHierarchyView hierarchy;

    bool IsAvailable() const noexcept
    {
        return sourceMesh != nullptr && triangles != nullptr && hierarchy.cells != nullptr
            && hierarchy.depths != nullptr && hierarchy.packetCells != nullptr && hierarchy.count != 0;
    }
};
