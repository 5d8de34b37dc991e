#pragma once

#include "format/assets/vehicle_assets/ReplayVehicleSourceBundle.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/environment/ReplayWaterDefinition.h"
#include "vantorel/result/DiscriminatedResult.h"

#include <optional>

enum class ReplaySimulationDefinitionBuildResult : s32 {
    Success = 0,
    MissingVehicleDefinition = 2,
    InvalidVehiclePhysics = 6,
    InvalidInitialParameters = 27,
    AllocationFailure = 37,
    InvalidEnvironment = 47,
    InvalidMaterials = 67,
};

using ReplaySimulationDefinitionBuild =
    vantorel::DiscriminatedResult<ReplaySimulationDefinition, ReplaySimulationDefinitionBuildResult>;

// The gravity of every run: one uniform field. (The uniform field's own
// default, -9.81, is never used by runs.)
inline constexpr GmVec3 ReplaySimulationGravity{0.0f, -10.0f, 0.0f};

// The definition of a run of that vehicle on a map with that water (none on
// a dry map). The first failing check decides the result; no partial
// definition escapes.
ReplaySimulationDefinitionBuild BuildReplaySimulationDefinition(const DodoFormat::ReplayVehicleSourceBundle& sources,
                                                                const std::optional<ReplayWaterDefinition>& water);
