/*
 * Checks a vehicle's source bundle and assembles from it and the optional water a complete
 * simulation definition, or returns a result naming the first check that failed. Presence and
 * validity tests come before the wheels and dynamics are built, and nothing is copied into a
 * definition until those have succeeded. The order of the checks thus decides what a bundle with
 * several faults reports.
 */
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"

#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"

#include <new>
#include <utility>

namespace build_replay_simulation_definition_detail {

using Result = ReplaySimulationDefinitionBuildResult;

ReplaySimulationDefinitionBuild Failure(Result result)
{
    return ReplaySimulationDefinitionBuild::Failure(result);
}

// False only when memory runs out.
bool BuildEnvironment(ReplayEnvironmentDefinition& environment, const std::optional<ReplayWaterDefinition>& water)
{
    // Any earlier force fields are replaced by a single uniform one, gravity. On failure the list
    // is left empty, and the caller drops the whole definition.
    environment.zoneLinearDampingCoefficient = 1.0f;
    environment.zoneAngularDampingCoefficient = 1.0f;
    environment.forceFields.clear();
    try {
        environment.water = water;
        environment.forceFields.push_back(ReplayUniformForceFieldDefinition{ReplaySimulationGravity});
    } catch (const std::bad_alloc&) {
        environment.forceFields.clear();
        return false;
    }
    return true;
}

}  // namespace build_replay_simulation_definition_detail

ReplaySimulationDefinitionBuild BuildReplaySimulationDefinition(const DodoFormat::ReplayVehicleSourceBundle& sources,
                                                                const std::optional<ReplayWaterDefinition>& water)
{
    using build_replay_simulation_definition_detail::Failure;
    using Result = ReplaySimulationDefinitionBuildResult;
    if (!sources.HasRequiredAssets()) {
        return Failure(Result::MissingVehicleDefinition);
    }
    if (!sources.vehicle.initialParameters.has_value()) {
        return Failure(Result::InvalidInitialParameters);
    }
    // The materials are dereferenced here with no test of their own, so this must stay behind the
    // HasRequiredAssets check.
    if (!sources.vehicle.materials->IsValid()) {
        return Failure(Result::InvalidMaterials);
    }
    std::optional<VehicleWheelSetDefinition> wheels =
        BuildVehicleWheelSetDefinition(sources.solid, sources.tuning, sources.vehicle);
    const std::optional<ReplayDynaParameters> dyna = BuildVehicleDynaDefinition(sources.tuning, sources.solid);
    // Both parts are built before either is tested, so one result covers a failure in the wheels,
    // the dynamics or both.
    if (!wheels.has_value() || !dyna.has_value()) {
        return Failure(Result::InvalidVehiclePhysics);
    }
    try {
        ReplaySimulationDefinition definition;
        VehicleSimulationDefinition& vehicle = definition.vehicle;
        vehicle.initialParameters = *sources.vehicle.initialParameters;
        vehicle.tuning = sources.tuning;
        // The wheels are moved because this function built them; the bundle is const, so its
        // tuning, collision model and materials are copied.
        vehicle.wheels = std::move(*wheels);
        vehicle.collisionModel = sources.solid.collisionModel;
        vehicle.materials = *sources.vehicle.materials;
        vehicle.dynaParameters = *dyna;
        if (!build_replay_simulation_definition_detail::BuildEnvironment(definition.environment, water)) {
            return Failure(Result::InvalidEnvironment);
        }
        return ReplaySimulationDefinitionBuild::Success(std::move(definition));
    } catch (const std::bad_alloc&) {
        return Failure(Result::AllocationFailure);
    }
}
