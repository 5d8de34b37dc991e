/*
 * Sets up a run on a map: connects the scene, builds the car's body at the spawn, adds it to the
 * world, starts the vehicle simulation and configures the race's stunt scoring. The physics itself
 * is not stepped here.
 */
#include "simulation/runtime/ReplaySimulationRuntime.h"

#include "simulation/replay/ReplayMapScene.h"
#include "simulation/runtime/ReplaySimulationRuntimeState.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/vehicle_assembly/ReplayValidationSpawnLocation.h"

ReplaySimulationRunResult ReplaySimulationRuntime::Start(const ReplaySimulationDefinition& definition,
                                                         ReplayMapScene& mapScene, const GmIso4& spawnLocation,
                                                         const ReplayControlTick& firstTick, u32 validationSeed)
{
    State& state = *state_;
    state.optimizedCpuVehicleForces.Reset();
    // Each stepped tick reports this value, so one left from an earlier run would show up in the
    // new one.
    state.finishTime.reset();
    state.ClearFinishCapture();
    state.definition = &definition;

    const ReplayMapSceneResult connected = state.world.ConnectMapScene(mapScene, &state.vehicle.Car(), state.race);
    if (connected != ReplayMapSceneResult::Ready) {
        return MapReplaySceneResult(connected);
    }

    state.body.InitializeAtSpawn(definition.vehicle.dynaParameters, spawnLocation);
    state.body.ConstructItem(ReplayVehicleItemProperties());
    state.body.BuildCorpus();
    state.body.InstallEmptyCollisionTree();

    state.environment.Build(definition.environment);
    ReplayEnvironment::InstallWater(state.world.Zone(), state.world.CollisionZone(), definition.environment.water);
    // Takes the corpus built above, so the body's construction has to stay ahead of this call.
    state.world.AddVehicleBody(state.body.Corpus());
    state.staticSceneReady = mapScene.IsActive();

    if (state.vehicle.Start(definition, firstTick, state.body, state.staticSceneReady)
        != ReplayVehiclePreparationResult::Ready) {
        return ReplaySimulationRunResult::VehicleCollisionModelFailed;
    }
    // Without parameters from the vehicle the body keeps those of the definition it was
    // initialised with.
    if (const std::optional<ReplayDynaParameters> parameters = state.vehicle.BuildDynaParameters()) {
        state.body.InstallDynaParameters(*parameters);
    }

    state.stuntsEnabled = firstTick.actions.enableStuntsSimulation;
    state.race.ConfigureReplayStuntsSimulation(state.stuntsEnabled, firstTick.actions.stuntsTimeLimitMs);
    // The seed affects only this stored location; the body was initialised at the unmodified one.
    state.body.SetSpawnLocation(BuildReplayValidationSpawnLocation(spawnLocation, validationSeed));

    // Makes the first RunStep skip PrepareStep, as the vehicle's Start has already received that
    // tick.
    state.firstStep = true;
    state.phase = Phase::Idle;
    return ReplaySimulationRunResult::Success;
}
