/*
 * Gives tests what they need to run the kernels' candidate tick on the CPU and set it beside the
 * reference session. A slot owns the scene, shapes, tuning and scratch buffers and hands out a
 * work record of pointers into them; the force facts point into the host configuration in the same
 * way. A session's state becomes a candidate record by encoding, and the reference-backed stages
 * take such a record through decode, restore, a runtime stage, capture and encode. The slot and
 * the configuration must outlive whatever was made from them.
 */
#pragma once

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CarForces.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/ShapeTraversalOrder.h"
#include "simulation/gpu_kernels/SyntheticCudaScene.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/runtime/RandomControlPlans.h"
#include "support/runtime/ReplaySimulationInternals.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A candidate's tick on the CPU over the synthetic game's scene and car, and
// the reference session it is set against.
namespace gpu_kernels_test {

// One candidate's slot: the scene, the car's shapes and the scratch a tick
// works in.
struct CandidateTickSlot {
    // The poses, treeBoxes and bounds take their size from the member shapes, because the
    // parameter has already been moved from. This works only while shapes is declared before them,
    // since members are initialised in declaration order.
    CandidateTickSlot(vantorel::simulation::CudaHostScene hostScene,
                      std::vector<vantorel::simulation::CudaVehicleCollisionShape> carShapes,
                      const vantorel::simulation::CudaVehicleTuning& carTuning)
        : scene(std::move(hostScene)), shapes(std::move(carShapes)), tuning(carTuning), poses(shapes.size()),
          treeBoxes(shapes.size()), bounds(shapes.size()), raw(Capacity), rawShapes(Capacity),
          rawSurfaces(Capacity), contacts(Capacity)
    {
    }

    // Sizes the four contact buffers and is also the limit that Work passes on with them, so the
    // two cannot drift apart.
    static constexpr u32 Capacity = vantorel::simulation::cuda::collision::CollisionCapacity;

    // A record keeps pointing at the slot it was made from, even after that slot is copied or
    // moved, so call Work again on the new one. Records from repeated calls share one set of
    // buffers, and two ticks must not use them at once.
    vantorel::simulation::gpu_kernels::CandidateTickWork Work()
    {
        namespace k = vantorel::simulation::gpu_kernels;
        k::CandidateTickWork work;
        work.scene.surfaces = scene.surfaces.data();
        work.scene.vertices = scene.vertices.data();
        work.scene.triangles = scene.triangles.data();
        work.scene.octreeCells = scene.octreeCells.data();
        work.scene.accelerationCells = scene.accelerationCells.data();
        for (u32 g = 0; g < vantorel::simulation::CudaSceneCollisionGroupCount; ++g) {
            work.scene.accelerationGroups[g] = scene.accelerationGroups[g];
        }
        work.tuning = &tuning;
        work.shapes = shapes.data();
        work.shapeCount = static_cast<u32>(shapes.size());
        work.worldPoses = poses.data();
        work.treeBoxes = treeBoxes.data();
        work.broadPhaseBounds = bounds.data();
        work.contacts = {raw.data(), rawShapes.data(), rawSurfaces.data(), contacts.data(), Capacity};
        work.raceContacts = &raceContacts;
        return work;
    }

    vantorel::simulation::CudaHostScene scene;
    std::vector<vantorel::simulation::CudaVehicleCollisionShape> shapes;
    vantorel::simulation::CudaVehicleTuning tuning;
    std::vector<GmIso4> poses;
    std::vector<GmBoxAligned> treeBoxes;
    std::vector<GmBoxAligned> bounds;
    std::vector<vantorel::simulation::gpu_kernels::MeshContact> raw;
    std::vector<u32> rawShapes;
    std::vector<u32> rawSurfaces;
    std::vector<vantorel::simulation::cuda::collision::CudaCollision> contacts;
    vantorel::simulation::gpu_kernels::CandidateRaceContactQueue raceContacts;
};

// The session's facts that the car's force pass reads, over the host records.
inline vantorel::simulation::gpu_kernels::CarForceFacts ForceFactsOf(
    const vantorel::simulation::CudaHostStaticConfiguration& configuration)
{
    using namespace vantorel::simulation;
    using namespace vantorel::simulation::gpu_kernels;
    // The configuration is not copied, so passing a temporary would leave these facts pointing at
    // freed vectors once the calling expression ends.
    CarForceFacts facts;
    facts.vehicle.tuning = &configuration.tuning;
    facts.vehicle.curveKeys = configuration.curveKeys.data();
    facts.vehicle.materials = {configuration.materials.data(), static_cast<u32>(configuration.materials.size()),
                               configuration.materialIndexByNaturalId.data(),
                               static_cast<u32>(configuration.materialIndexByNaturalId.size())};
    facts.transmissionValues = configuration.transmissionValues.data();
    facts.water = MakeWaterZone(configuration.water, configuration.waterOccupancy.data(),
                                configuration.waterPlaneIndices.data(),
                                static_cast<u32>(configuration.waterPlaneIndices.size()),
                                static_cast<u32>(configuration.waterPlanes.size()));
    // Without a texture the field keeps its default. Width and height are constants and not taken
    // from the vector, so a texture that is present has to fill that whole size.
    if (!configuration.fakeContactTextureRgb.empty()) {
        facts.fakeContactTexture = {configuration.fakeContactTextureRgb.data(), VehicleFakeContactTextureWidth,
                                    VehicleFakeContactTextureHeight};
    }
    facts.forceFields = configuration.forceFields.data();
    facts.forceFieldCount = static_cast<u32>(configuration.forceFields.size());
    facts.zoneLinearDampingCoefficient = configuration.zoneLinearDampingCoefficient;
    facts.zoneAngularDampingCoefficient = configuration.zoneAngularDampingCoefficient;
    return facts;
}

// The session's current state as a candidate record with the given cursor.
inline std::unique_ptr<vantorel::simulation::CudaCandidateState> EncodedCandidate(
    const ReplaySimulationSession& session, u32 seed, u64 cursor)
{
    using namespace vantorel::simulation;
    auto state = std::make_unique<CudaCandidateState>();
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
    // A session that gives no clone, or a clone that cannot be encoded, yields a null pointer,
    // which the caller must test for. The 0 is the candidate id, and the random state is the
    // clone's own, separate from seed.
    if (clone == nullptr ||
        EncodeCudaCandidateState(*clone, seed, cursor, 0, clone->randomState, state.get()) !=
            CudaStateConversionResult::Success) {
        return nullptr;
    }
    return state;
}

using random_control_plans::FirstPlainTick;

// The shared random plan, drawn from the draw's stream.
inline std::vector<ReplayControlTick> RandomPlan(const std::vector<ReplayControlTick>& replay, std::size_t first,
                                                 Draw& draw)
{
    return random_control_plans::RandomPlan(replay, first, draw.random);
}

}  // namespace gpu_kernels_test

namespace gpu_kernels_test {

// The three pieces the tick takes as stages, run by the reference runtime
// on the candidate's record: decoded into the session, the runtime's own
// stage, encoded back. With them the tick's own part (its order, substeps,
// clock, integration, replacements and race lines) is set against the
// reference whole, before the kernels' forms of the pieces exist.
struct ReferenceBackedStages {
    // The runtime must be the one this session drives: Run restores and captures through the
    // session while the stages act on the runtime, so an unrelated one would leave the record
    // without the stage's effect.
    ReplaySimulationSession& session;
    ReplaySimulationRuntime& runtime;
    // Nothing here clears the flag, so one check after a whole tick finds a failure in any of its
    // stages.
    bool failed = false;

    // The path shared by all three stages. Each call starts from the record, so whatever the
    // session held before is overwritten. A failure before the final encoding leaves the record as
    // it was, though the session may already hold the decoded state.
    template <typename Stage>
    bool Run(vantorel::simulation::CudaCandidateState& state, Stage&& stage)
    {
        using namespace vantorel::simulation;
        ReplaySimulationInstanceClone clone;
        if (DecodeCudaCandidateState(state, &clone) != CudaStateConversionResult::Success ||
            !session.PrepareRuntimeCloneRestore(clone)) {
            failed = true;
            return false;
        }
        session.RestoreRuntimeClone(clone);
        if (!stage()) {
            failed = true;
            return false;
        }
        const std::shared_ptr<const ReplaySimulationInstanceClone> after = session.CaptureRuntimeClone();
        // Seed, cursor and candidate id go back in from the record itself, while the random state
        // is taken from the session after the stage, so that any change the stage made to it
        // carries on.
        if (after == nullptr || EncodeCudaCandidateState(*after, state.validationSeed, state.controlCursor,
                                                         state.candidateId, after->randomState, &state) !=
                                    CudaStateConversionResult::Success) {
            failed = true;
            return false;
        }
        return true;
    }

    bool ComputeForces(vantorel::simulation::CudaCandidateState& state, float h)
    {
        // The force pass returns its outcome as a clone, which has to be restored into the runtime
        // before Run captures the session. Otherwise the record would be encoded without that
        // outcome.
        return Run(state, [&] {
            std::optional<ReplaySimulationRuntime::RuntimeClone> forces = runtime.CaptureForcePassReferenceForTesting(h);
            if (!forces || !runtime.PrepareRuntimeCloneRestore(*forces)) {
                return false;
            }
            runtime.RestoreRuntimeClone(std::move(*forces));
            return true;
        });
    }
    // The reference's detection reads the collision tree's bounds, which a
    // force pass run elsewhere did not refresh in this runtime.
    bool RespondToContacts(vantorel::simulation::CudaCandidateState& state,
                           const vantorel::simulation::cuda::collision::CudaCollision*, u32,
                           vantorel::simulation::gpu_kernels::CandidateRaceContactQueue&)
    {
        // The contacts, count and queue passed in are not read, as the reference does its own
        // detection. The refresh has to come first; if it fails, the response is skipped and Run
        // marks the failure.
        return Run(state, [&] {
            return ReplaySimulationInternals::RefreshCarCollisionTree(runtime) &&
                   runtime.ApplyCollisionResponseReferenceForTesting();
        });
    }
    bool AfterContacts(vantorel::simulation::CudaCandidateState& state)
    {
        return Run(state, [&] { return ReplaySimulationInternals::ApplyAfterContactsReference(runtime); });
    }
};

}  // namespace gpu_kernels_test
