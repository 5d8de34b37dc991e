#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"

#include <array>
#include <vector>

namespace vantorel::simulation {

// The most of each array a scene may hold; the defaults keep every index
// within 32 bits.
struct CudaSceneBuildLimits {
    u32 maximumActors = 65536;
    u32 maximumSurfaces = 262144;
    u32 maximumMaterials = 1048576;
    u32 maximumVertices = 4194304;
    u32 maximumTriangles = 4194304;
    u32 maximumOctreeCells = 8388608;
    u32 maximumAccelerationCells = 1048576;
    u32 maximumCheckpoints = 1024;
};

// A map's static scene as flat arrays of index-linked records: a value that
// owns its arrays and points into no engine object.
struct CudaHostScene {
    static constexpr u32 SchemaVersion = 2;

    u32 schemaVersion = SchemaVersion;
    u64 deterministicHash = 0;
    std::vector<CudaSceneActor> actors;
    std::vector<CudaSceneSurface> surfaces;
    // Surface-material identifiers, widened.
    std::vector<u32> materials;
    std::vector<GmVec3> vertices;
    std::vector<CudaSceneTriangle> triangles;
    std::vector<CudaSceneOctreeCell> octreeCells;
    // Entry g - 1 is collision group g.
    std::array<CudaSceneAccelerationRange, CudaSceneCollisionGroupCount> accelerationGroups{};
    std::vector<CudaSceneAccelerationCell> accelerationCells;

    void Clear();
    // The structure is consistent, within the limits, and the stored hash
    // is the hash of the content now. A cleared scene is not valid: its
    // groups have no root cell.
    bool Valid(const CudaSceneBuildLimits& limits = {}) const;
};

// The hash of everything but the hash itself (FNV-1a from the library's
// start value over counts and record bytes).
u64 ComputeCudaHostSceneHash(const CudaHostScene& scene) noexcept;

}  // namespace vantorel::simulation
