#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// What a kernel starts each candidate from: the branch state under the
// candidate's own number, and the session's scene and car shapes read in
// place from the packed blocks (8-byte aligned, as device allocations are).
namespace vantorel::simulation::gpu_kernels {

template <typename Record>
VANTOREL_HOST_DEVICE const Record* PackedSection(const u8* block, const CudaImageSection& section)
{
    return section.count == 0 ? nullptr : reinterpret_cast<const Record*>(block + section.offset);
}

VANTOREL_HOST_DEVICE inline FlatStaticScene PackedStaticScene(const u8* sceneBlock)
{
    const auto& header = *reinterpret_cast<const CudaPackedSceneHeader*>(sceneBlock);
    FlatStaticScene scene;
    scene.surfaces = PackedSection<CudaSceneSurface>(sceneBlock, header.surfaces);
    scene.vertices = PackedSection<GmVec3>(sceneBlock, header.vertices);
    scene.triangles = PackedSection<CudaSceneTriangle>(sceneBlock, header.triangles);
    scene.octreeCells = PackedSection<CudaSceneOctreeCell>(sceneBlock, header.octreeCells);
    scene.accelerationCells = PackedSection<CudaSceneAccelerationCell>(sceneBlock, header.accelerationCells);
    for (u32 g = 0; g < CudaSceneCollisionGroupCount; ++g) {
        scene.accelerationGroups[g] = header.accelerationGroups[g];
    }
    return scene;
}

struct PackedCarShapes {
    // In traversal order, parents as positions in it.
    const CudaVehicleCollisionShape* shapes = nullptr;
    u32 count = 0;
};

VANTOREL_HOST_DEVICE inline PackedCarShapes PackedCollisionShapes(const u8* configurationBlock)
{
    const auto& header = *reinterpret_cast<const CudaPackedStaticConfigurationHeader*>(configurationBlock);
    return {PackedSection<CudaVehicleCollisionShape>(configurationBlock, header.collisionShapes),
            header.collisionShapes.count};
}

// The candidate in the batch's slot starts where the branch stands.
template <typename State>
VANTOREL_HOST_DEVICE void StartCandidateState(State& candidate, const State& branch, u64 firstCandidateId, u32 slot)
{
    candidate = branch;
    candidate.candidateId = static_cast<u32>(firstCandidateId + slot);
}

}  // namespace vantorel::simulation::gpu_kernels
