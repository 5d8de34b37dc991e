#pragma once

#include "engine/core/math/GmVec3.h"
#include "simulation/runtime/environment/ReplayWaterDefinition.h"

#include <optional>
#include <variant>
#include <vector>

// The same acceleration everywhere: a run's gravity is one of these.
struct ReplayUniformForceFieldDefinition {
    GmVec3 acceleration{};
};

// A push out of a sphere, of strength over the squared distance to its centre.
struct ReplayBallForceFieldDefinition {
    GmVec3 center{};
    float radius = 0.0f;
    float strength = 0.0f;
};

using ReplayForceFieldDefinition = std::variant<ReplayUniformForceFieldDefinition, ReplayBallForceFieldDefinition>;

// What the dynamic zone of a run holds besides the car: damping, force
// fields in installation order and, on wet maps, the water.
struct ReplayEnvironmentDefinition {
    float zoneLinearDampingCoefficient = 1.0f;
    float zoneAngularDampingCoefficient = 1.0f;
    std::vector<ReplayForceFieldDefinition> forceFields;
    std::optional<ReplayWaterDefinition> water;
};
