#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaHostScene.h"
#include "simulation/gpu_layouts/CudaPackedImage.h"

#include <cstddef>
#include <vector>

namespace vantorel::simulation {

using CudaSceneSection = CudaImageSection;

// The start of a packed scene image; its sections follow from byte 192.
struct CudaPackedSceneHeader {
    static constexpr u64 Magic = CudaImageMagic("KZCUDASC");
    // The packed layout's own version, not the host scene's.
    static constexpr u32 SchemaVersion = 1;

    u64 magic = Magic;
    u32 schemaVersion = SchemaVersion;
    u32 headerSize = sizeof(CudaPackedSceneHeader);
    u64 totalSize = 0;
    u64 deterministicHash = 0;
    CudaSceneSection actors;
    CudaSceneSection surfaces;
    CudaSceneSection materials;
    CudaSceneSection vertices;
    CudaSceneSection triangles;
    CudaSceneSection octreeCells;
    CudaSceneAccelerationRange accelerationGroups[CudaSceneCollisionGroupCount]{};
    CudaSceneSection accelerationCells;
};

static_assert(CudaPackedSceneHeader::Magic == 0x4B5A435544415343ull);
static_assert(sizeof(CudaPackedSceneHeader) == 184 && alignof(CudaPackedSceneHeader) == 8);
static_assert(offsetof(CudaPackedSceneHeader, totalSize) == 16);
static_assert(offsetof(CudaPackedSceneHeader, deterministicHash) == 24);
static_assert(offsetof(CudaPackedSceneHeader, actors) == 32);
static_assert(offsetof(CudaPackedSceneHeader, surfaces) == 48);
static_assert(offsetof(CudaPackedSceneHeader, materials) == 64);
static_assert(offsetof(CudaPackedSceneHeader, vertices) == 80);
static_assert(offsetof(CudaPackedSceneHeader, triangles) == 96);
static_assert(offsetof(CudaPackedSceneHeader, octreeCells) == 112);
static_assert(offsetof(CudaPackedSceneHeader, accelerationGroups) == 128);
static_assert(offsetof(CudaPackedSceneHeader, accelerationCells) == 168);

// Lays a valid scene (default limits, whatever it was built with) out as one
// block: header, then actors, surfaces, materials, vertices, triangles,
// octree cells and acceleration cells. On failure neither output is touched.
bool PackCudaScene(const CudaHostScene& source, std::vector<u8>* destination,
                   CudaPackedSceneHeader* header = nullptr) noexcept;

}  // namespace vantorel::simulation
