#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/VehicleFakeContactTextureDefinition.h"
#include "simulation/gpu_kernels/CarForces.h"
#include "simulation/gpu_kernels/CandidateStepState.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/ContactResponse.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// What a kernel starts each candidate from: the branch state under the
// candidate's own number, and the session's scene, car shapes and force
// facts read in place from the packed blocks (8-byte aligned, as device
// allocations are).
namespace vantorel::simulation::gpu_kernels {

template <typename Record>
VANTOREL_HOST_DEVICE const Record* PackedSection(const u8* block, const CudaImageSection& section)
{
    return section.count == 0 ? nullptr : reinterpret_cast<const Record*>(block + section.offset);
}

// The scene's sections in the block at base, as its header lays them out.
VANTOREL_HOST_DEVICE inline FlatStaticScene PackedStaticScene(const CudaPackedSceneHeader& header, const u8* base)
{
    FlatStaticScene scene;
    scene.surfaces = PackedSection<CudaSceneSurface>(base, header.surfaces);
    scene.vertices = PackedSection<GmVec3>(base, header.vertices);
    scene.triangles = PackedSection<CudaSceneTriangle>(base, header.triangles);
    scene.octreeCells = PackedSection<CudaSceneOctreeCell>(base, header.octreeCells);
    scene.accelerationCells = PackedSection<CudaSceneAccelerationCell>(base, header.accelerationCells);
    for (u32 g = 0; g < CudaSceneCollisionGroupCount; ++g) {
        scene.accelerationGroups[g] = header.accelerationGroups[g];
    }
    return scene;
}

VANTOREL_HOST_DEVICE inline FlatStaticScene PackedStaticScene(const u8* sceneBlock)
{
    return PackedStaticScene(*reinterpret_cast<const CudaPackedSceneHeader*>(sceneBlock), sceneBlock);
}

struct PackedCarShapes {
    // In traversal order, parents as positions in it.
    const CudaVehicleCollisionShape* shapes = nullptr;
    u32 count = 0;
};

VANTOREL_HOST_DEVICE inline PackedCarShapes PackedCollisionShapes(const CudaPackedStaticConfigurationHeader& header,
                                                                  const u8* base)
{
    return {PackedSection<CudaVehicleCollisionShape>(base, header.collisionShapes), header.collisionShapes.count};
}

VANTOREL_HOST_DEVICE inline PackedCarShapes PackedCollisionShapes(const u8* configurationBlock)
{
    return PackedCollisionShapes(*reinterpret_cast<const CudaPackedStaticConfigurationHeader*>(configurationBlock),
                                 configurationBlock);
}

// What the car's force pass reads of the configuration, in place.
VANTOREL_HOST_DEVICE inline CarForceFacts PackedCarForceFacts(const CudaPackedStaticConfigurationHeader& header,
                                                              const u8* base)
{
    CarForceFacts facts;
    facts.vehicle.tuning = &header.tuning;
    facts.vehicle.curveKeys = PackedSection<CudaTuningCurveKey>(base, header.curveKeys);
    facts.vehicle.materials = {PackedSection<VehicleMaterialDefinition>(base, header.materials),
                               header.materials.count, PackedSection<u32>(base, header.materialIndexByNaturalId),
                               header.materialIndexByNaturalId.count};
    facts.transmissionValues = PackedSection<float>(base, header.transmissionValues);
    facts.water = MakeWaterZone(header.water, PackedSection<u8>(base, header.waterOccupancy),
                                PackedSection<u8>(base, header.waterPlaneIndices), header.waterPlaneIndices.count,
                                header.waterPlanes.count);
    if (header.fakeContactTextureRgb.count != 0) {
        facts.fakeContactTexture = {PackedSection<u8>(base, header.fakeContactTextureRgb),
                                    VehicleFakeContactTextureWidth, VehicleFakeContactTextureHeight};
    }
    facts.forceFields = PackedSection<CudaForceField>(base, header.forceFields);
    facts.forceFieldCount = header.forceFields.count;
    facts.zoneLinearDampingCoefficient = header.zoneLinearDampingCoefficient;
    facts.zoneAngularDampingCoefficient = header.zoneAngularDampingCoefficient;
    return facts;
}

// Everything of its session a candidate's tick reads: the headers from the
// facts (constants in a session-linked kernel), the sections from the
// device blocks.
struct CandidateSession {
    FlatStaticScene scene;
    StaticResponseScene responseScene;
    PackedCarShapes shapes;
    CarForceFacts forces;
};

template <typename Facts>
VANTOREL_HOST_DEVICE CandidateSession ReadCandidateSession(const Facts& facts)
{
    const auto& sceneHeader = *reinterpret_cast<const CudaPackedSceneHeader*>(facts.SceneBytes());
    const auto& configurationHeader =
        *reinterpret_cast<const CudaPackedStaticConfigurationHeader*>(facts.ConfigurationBytes());
    const u8* sceneBase = facts.SceneBase();
    const u8* configurationBase = facts.ConfigurationBase();
    CandidateSession session;
    session.scene = PackedStaticScene(sceneHeader, sceneBase);
    session.responseScene = {session.scene.surfaces, PackedSection<CudaSceneActor>(sceneBase, sceneHeader.actors),
                             PackedSection<u32>(sceneBase, sceneHeader.materials)};
    session.shapes = PackedCollisionShapes(configurationHeader, configurationBase);
    session.forces = PackedCarForceFacts(configurationHeader, configurationBase);
    return session;
}

// The candidate in the batch's slot starts where the branch stands.
template <typename State>
VANTOREL_HOST_DEVICE void StartCandidateState(State& candidate, const State& branch, u64 firstCandidateId, u32 slot)
{
    candidate = branch;
    candidate.candidateId = static_cast<u32>(firstCandidateId + slot);
}

// The candidate's step state, started where the branch stands.
VANTOREL_HOST_DEVICE inline void StartCandidateStepState(CandidateStepState& state,
                                                         const CudaCandidatePhysicsState& branch, u64 firstCandidateId,
                                                         u32 slot)
{
    StartCandidateState(static_cast<CudaCandidatePhysicsState&>(state), branch, firstCandidateId, slot);
    // Only a substep fills the queue, and every substep empties it first.
    state.collisionReplacementOverflow.count = 0;
}

// A search candidate's stunt records, started where the branch's stand.
VANTOREL_HOST_DEVICE inline void StartSearchCandidateStunts(cuda_search_detail::SearchCandidateStunts& stunts,
                                                            const CudaCandidateState& branch)
{
    stunts.run = branch.stunts;
    stunts.scoredCount = branch.stuntEvents.count;
}

}  // namespace vantorel::simulation::gpu_kernels
