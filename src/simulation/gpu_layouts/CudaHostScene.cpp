/*
 * Hashes the content of a host scene and decides whether the scene is fit to be packed. The hash
 * is a chain in which each helper takes the value so far and returns the next, so the order of the
 * arrays is part of the result. Valid tests schema, counts and index ranges before it recomputes
 * the hash. Code that fills or changes a scene must therefore store a fresh hash afterwards, or
 * Valid refuses it.
 */
#include "simulation/gpu_layouts/CudaHostScene.h"

#include "engine/core/hash/Fnv1a64.h"

namespace vantorel::simulation {

namespace cuda_host_scene_detail {

u64 HashBytes(const void* data, std::size_t size, u64 hash)
{
    return dodo::hash::Fnv1a64(static_cast<const u8*>(data), size, hash);
}

// The count enters as eight bytes, lowest first, whatever the machine's byte order: 258 becomes 2,
// 1 and six zeros.
u64 HashCount(u64 count, u64 hash)
{
    u8 bytes[8];
    for (u32 i = 0; i < 8; ++i) {
        bytes[i] = static_cast<u8>(count >> (8 * i));
    }
    return HashBytes(bytes, sizeof bytes, hash);
}

// The count goes in ahead of the bytes so that the border between two arrays affects the hash. The
// records are hashed as raw memory, so any padding inside them would count as well.
template <typename Record>
u64 HashArray(const std::vector<Record>& records, u64 hash)
{
    hash = HashCount(records.size(), hash);
    return HashBytes(records.data(), records.size() * sizeof(Record), hash);
}

// first and count name a slice inside an array of size entries.
bool SliceInside(u32 first, u32 count, std::size_t size)
{
    // Subtracting after the first test avoids a 32-bit wrap in first + count. With size 10, first
    // 8 takes a count of 2 but not 3, and first 10 with count 0 is a valid empty slice.
    return first <= size && count <= size - first;
}

}  // namespace cuda_host_scene_detail

void CudaHostScene::Clear()
{
    schemaVersion = SchemaVersion;
    deterministicHash = 0;
    actors.clear();
    surfaces.clear();
    materials.clear();
    vertices.clear();
    triangles.clear();
    octreeCells.clear();
    accelerationGroups = {};
    accelerationCells.clear();
}

u64 ComputeCudaHostSceneHash(const CudaHostScene& scene) noexcept
{
    using namespace cuda_host_scene_detail;
    u64 hash = dodo::hash::Fnv1a64Start;
    u8 version[4];
    for (u32 i = 0; i < 4; ++i) {
        version[i] = static_cast<u8>(scene.schemaVersion >> (8 * i));
    }
    hash = HashBytes(version, sizeof version, hash);
    hash = HashArray(scene.actors, hash);
    hash = HashArray(scene.surfaces, hash);
    hash = HashArray(scene.materials, hash);
    hash = HashArray(scene.vertices, hash);
    hash = HashArray(scene.triangles, hash);
    hash = HashArray(scene.octreeCells, hash);
    // The group table has a fixed length, so it needs no count in front.
    hash = HashBytes(scene.accelerationGroups.data(), sizeof scene.accelerationGroups, hash);
    return HashArray(scene.accelerationCells, hash);
}

bool CudaHostScene::Valid(const CudaSceneBuildLimits& limits) const
{
    using namespace cuda_host_scene_detail;
    if (schemaVersion != SchemaVersion) {
        return false;
    }
    if (actors.size() > limits.maximumActors || surfaces.size() > limits.maximumSurfaces ||
        materials.size() > limits.maximumMaterials || vertices.size() > limits.maximumVertices ||
        triangles.size() > limits.maximumTriangles || octreeCells.size() > limits.maximumOctreeCells ||
        accelerationCells.size() > limits.maximumAccelerationCells) {
        return false;
    }
    for (const CudaSceneAccelerationRange& range : accelerationGroups) {
        if (!SliceInside(range.firstCell, range.cellCount, accelerationCells.size()) || range.cellCount == 0) {
            return false;
        }
    }
    for (const CudaSceneAccelerationCell& cell : accelerationCells) {
        // CudaNoIndex marks a cell without a surface; any other value must be a real index, so
        // with 3 surfaces 0 to 2 pass.
        if (cell.surfaceIndex != CudaNoIndex && cell.surfaceIndex >= surfaces.size()) {
            return false;
        }
    }
    for (const CudaSceneSurface& surface : surfaces) {
        if (surface.actorIndex >= actors.size() ||
            !SliceInside(surface.firstMaterial, surface.materialCount, materials.size()) ||
            !SliceInside(surface.firstVertex, surface.vertexCount, vertices.size()) ||
            !SliceInside(surface.firstTriangle, surface.triangleCount, triangles.size()) ||
            !SliceInside(surface.firstOctreeCell, surface.octreeCellCount, octreeCells.size())) {
            return false;
        }
    }
    // This reads the whole scene again on each call, which is why it comes after the cheaper
    // tests.
    return deterministicHash == ComputeCudaHostSceneHash(*this);
}

}  // namespace vantorel::simulation
