/*
 * Times two pieces of set-up work: starting a vehicle simulation on a fresh body, and collecting
 * the static collision triangles of a scene of repeated models. Both benchmarks make their inputs
 * once, before the timed loop. In the first, the body is placed at the spawn, then given its
 * corpus and an empty collision tree, before the vehicle starts on it.
 */
#include "engine/race/VIdavuDerorOdor.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/body/ReplayVehicleBody.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "simulation/runtime/render_scene/StaticCollisionTriangles.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleSimulation.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Assembling the car of a run on a map with a static scene: tuning and its
// curves, wheels, collision model, materials with the fake-contact bitmap.
void StartVehicleSimulation(benchmark::State& state)
{
    ReplaySimulationDefinitionBuild build =
        BuildReplaySimulationDefinition(vehicletest::MakeSyntheticVehicleBundle(), std::nullopt);
    if (!build) {
        state.SkipWithError("the definition did not build");
        return;
    }
    // The value is moved out only after the check above, and every iteration then reads this one
    // definition.
    const ReplaySimulationDefinition definition = std::move(build).Value();
    ReplayControlTick tick;
    tick.periodMs = 10;
    tick.timeMs = 10;
    tick.actions.establishRaceSpawn = true;
    GmIso4 spawn;
    spawn.SetIdentity();
    // Race, body and vehicle are new in each iteration, so Start meets no state from an earlier
    // start. Their construction, the body's set-up and their destruction are therefore part of the
    // measured time.
    for (auto _ : state) {
        VIdavuDerorOdor race;
        ReplayVehicleBody body;
        body.InitializeAtSpawn(definition.vehicle.dynaParameters, spawn);
        body.BuildCorpus();
        body.InstallEmptyCollisionTree();
        ReplayVehicleSimulation vehicle(race);
        benchmark::DoNotOptimize(vehicle.Start(definition, tick, body, true));
    }
}
BENCHMARK(StartVehicleSimulation)->Unit(benchmark::kMicrosecond);

// The static collision triangles of a scene of models that each carry a
// ground mesh, a box and a sphere.
void BuildStaticCollisionTrianglesOfModels(benchmark::State& state)
{
    std::vector<std::unique_ptr<CPlugTree>> parts;
    parts.push_back(physicstest::CollisionNode(physicstest::Owned(physics_support::FlatGrid(8, 8, 4.0f, 0.0f))));
    parts.push_back(physicstest::PlacedCollisionNode(physics_support::Translation(0, 2, 0),
                                                     physicstest::Owned(physics_support::Box({}, {1, 1, 1}))));
    parts.push_back(physicstest::PlacedCollisionNode(physics_support::Translation(4, 2, 0),
                                                     physicstest::Owned(physics_support::Sphere(1.0f))));
    // The three parts become children of one identity node. The solid is held until the function
    // ends, while each model's prototype is made from the same pointer.
    const CMwNodRef<CPlugSolid> solid = physicstest::SolidOwning(
        physicstest::PlacedCollisionNode(physics_support::Identity(), nullptr, nullptr, std::move(parts)));
    StaticSceneModelCollection models;
    // Models stand in rows of 40, 32 units apart: number 85 gets x = 5 * 32 = 160 and z = 2 * 32 =
    // 64.
    for (u32 i = 0; i < static_cast<u32>(state.range(0)); ++i) {
        const float x = static_cast<float>(i % 40) * 32.0f;
        const float z = static_cast<float>(i / 40) * 32.0f;
        models.Add(StaticSceneModel(StaticSolidPrototype(solid.Get()), physics_support::Translation(x, 0, z)));
    }
    // Declared outside the loop so that the counter can read the size after the last build.
    std::vector<ReplayStaticCollisionTriangle> triangles;
    for (auto _ : state) {
        if (!BuildStaticCollisionTriangles(models, triangles)) {
            state.SkipWithError("out of memory");
            break;
        }
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
}
BENCHMARK(BuildStaticCollisionTrianglesOfModels)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
