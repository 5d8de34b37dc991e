/*
 * Turns the synthetic game's maps, drives and sessions into the inputs of the kernels' contact
 * pieces. A map and a drive become a prepared run; a definition yields the car's shapes, a map the
 * host scene, and a session the candidate state. DeviceCar brings shapes, state and the flat scene
 * together in one detection call. The scene views own nothing, so the host scene has to outlive
 * them.
 */
#pragma once

#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/ContactResponse.h"
#include "simulation/gpu_kernels/ShapeTraversalOrder.h"
#include "simulation/gpu_kernels/SyntheticCudaScene.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The synthetic game's runs as the kernels' contact pieces see them: the car's
// shapes and the scene in their device order, a car with its detection
// storage, and the session's state as a candidate record.
namespace gpu_kernels_test {

// The static is created on the first call and lasts until the process ends, so the reference stays
// valid across tests and all callers share one game.
inline const gametest::SyntheticInstalledGame& SyntheticGame()
{
    static const auto game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

// The drive is first written out as replay bytes and the run prepared from those, so it takes the
// same way in as a replay would.
inline gametest::PreparedReplayRun PreparedRun(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive)
{
    std::string failure;
    std::optional<gametest::PreparedReplayRun> run =
        gametest::PrepareReplayRun(SyntheticGame(), gametest::SyntheticReplayBytes(map, drive), &failure);
    EXPECT_TRUE(run.has_value()) << failure;
    return std::move(*run);
}

inline vantorel::simulation::CudaHostStaticConfiguration ConfigurationOf(
    const ReplaySimulationDefinition& definition)
{
    using namespace vantorel::simulation;
    CudaHostStaticConfiguration configuration;
    EXPECT_EQ(BuildCudaHostStaticConfiguration(definition, &configuration), CudaStaticConfigurationBuildResult::Success);
    // Puts the shapes into traversal order after the build. Code that matches shape indices to
    // shapes has to take the list from here, not in the order the build gave.
    configuration.collisionShapes = ShapesInTraversalOrder(configuration.collisionShapes);
    return configuration;
}

inline std::vector<vantorel::simulation::CudaVehicleCollisionShape> ShapesOf(
    const ReplaySimulationDefinition& definition)
{
    return ConfigurationOf(definition).collisionShapes;
}

inline vantorel::simulation::CudaHostScene SceneOf(const gametest::SyntheticMap& map)
{
    std::optional<vantorel::simulation::CudaHostScene> scene = SyntheticCudaScene(SyntheticGame(), map.blocks);
    EXPECT_TRUE(scene.has_value());
    return scene.value_or(vantorel::simulation::CudaHostScene{});
}

// Only the acceleration groups are copied; the rest are pointers into the scene's vectors. Passing
// a temporary scene would leave them dangling.
inline vantorel::simulation::gpu_kernels::FlatStaticScene FlatOf(const vantorel::simulation::CudaHostScene& scene)
{
    using namespace vantorel::simulation;
    gpu_kernels::FlatStaticScene flat;
    flat.surfaces = scene.surfaces.data();
    flat.vertices = scene.vertices.data();
    flat.triangles = scene.triangles.data();
    flat.octreeCells = scene.octreeCells.data();
    flat.accelerationCells = scene.accelerationCells.data();
    for (u32 g = 0; g < CudaSceneCollisionGroupCount; ++g) {
        flat.accelerationGroups[g] = scene.accelerationGroups[g];
    }
    return flat;
}

inline vantorel::simulation::gpu_kernels::StaticResponseScene ResponseSceneOf(
    const vantorel::simulation::CudaHostScene& scene)
{
    // Points at the same surface array as FlatOf, so a surface index means the same in detection
    // and in response when both views come from one scene.
    return {scene.surfaces.data(), scene.actors.data(), scene.materials.data()};
}

// A car and its working storage, as one candidate's slot holds them.
struct DeviceCar {
    using CudaCollision = vantorel::simulation::cuda::collision::CudaCollision;

    // The members are initialized in declaration order, shapes first, so the later sizes read the
    // filled member and not the emptied source. With 13 shapes and capacity 64 there are 13 poses
    // and boxes but 64 slots in each contact buffer.
    explicit DeviceCar(std::vector<vantorel::simulation::CudaVehicleCollisionShape> source, u32 capacity)
        : shapes(std::move(source)), poses(shapes.size()), treeBoxes(shapes.size()), bounds(shapes.size()),
          raw(capacity), rawShapes(capacity), rawSurfaces(capacity), contacts(capacity)
    {
    }

    // Runs detection for the state's body pose and wheels, with the contacts written to this
    // object's buffers. A further call reuses those buffers, so results must be read before it.
    vantorel::simulation::gpu_kernels::CarStaticContactsResult Detect(
        const vantorel::simulation::CudaCandidateState& state, const vantorel::simulation::gpu_kernels::FlatStaticScene& scene)
    {
        using namespace vantorel::simulation::gpu_kernels;
        const auto& vehicle = state.vehicle;
        const CarShapeSet car{{shapes.data(), static_cast<u32>(shapes.size()), vehicle.wheels.values, vehicle.wheels.count},
                              poses.data(), treeBoxes.data(), bounds.data()};
        GmIso4 location;
        location.Set(state.body.current.rotation, state.body.current.position);
        // One capacity is passed for four buffers, which is why the constructor gives them all the
        // same size.
        const CarContactStorage storage{raw.data(), rawShapes.data(), rawSurfaces.data(), contacts.data(),
                                        static_cast<u32>(contacts.size())};
        return DetectCarStaticContacts(location, car, scene, storage);
    }

    std::vector<vantorel::simulation::CudaVehicleCollisionShape> shapes;
    std::vector<GmIso4> poses;
    std::vector<GmBoxAligned> treeBoxes;
    std::vector<GmBoxAligned> bounds;
    std::vector<vantorel::simulation::gpu_kernels::MeshContact> raw;
    std::vector<u32> rawShapes;
    std::vector<u32> rawSurfaces;
    std::vector<CudaCollision> contacts;
};

// The session's state as a candidate's record holds it.
inline std::unique_ptr<vantorel::simulation::CudaCandidateState> CandidateOf(
    const ReplaySimulationSession& session, u32 seed)
{
    using namespace vantorel::simulation;
    auto state = std::make_unique<CudaCandidateState>();
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
    EXPECT_NE(clone, nullptr);
    // EXPECT lets the function go on after a failure, so null is tested again before the clone is
    // dereferenced. The caller then gets a record that was never encoded, in a test already marked
    // as failed.
    if (clone != nullptr) {
        EXPECT_EQ(EncodeCudaCandidateState(*clone, seed, 0, 0, 0, state.get()), CudaStateConversionResult::Success);
    }
    return state;
}

}  // namespace gpu_kernels_test
