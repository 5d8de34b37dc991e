#pragma once

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsForceField.h"
#include "simulation/runtime/environment/ReplayEnvironmentDefinition.h"

#include <memory>
#include <optional>
#include <vector>

class CHmsZoneDynamic;

// The live force fields of a run. The zone points at them; a field leaves its
// zone when destroyed, so the set can be rebuilt while installed.
class ReplayForceFieldSet {
public:
    // Allocation failures propagate.
    void BuildFromDefinition(const ReplayEnvironmentDefinition& definition);
    // Every field leaves the zone and the damping is set; the fields come
    // back only with item hooks enabled, so a tick that suppresses the car's
    // force callbacks also runs without gravity.
    void InstallOnZone(CHmsZoneDynamic& zone, bool itemHooksEnabled, float linearDamping, float angularDamping);
    // Whether the zone holds exactly what InstallOnZone would leave in it.
    bool IsInstalledOn(const CHmsZoneDynamic& zone, bool itemHooksEnabled, float linearDamping,
                       float angularDamping) const;

    const std::vector<std::unique_ptr<CHmsForceField>>& Fields() const { return fields_; }

private:
    std::vector<std::unique_ptr<CHmsForceField>> fields_;
};

// Installs a run's environment: fields and damping before every tick, the
// water once per run.
class ReplayEnvironment {
public:
    void Build(const ReplayEnvironmentDefinition& definition) { forceFields_.BuildFromDefinition(definition); }
    void InstallOnZone(CHmsZoneDynamic& zone, const ReplayEnvironmentDefinition& definition,
                       bool itemHooksEnabled);
    // Binds the zone to the collision zone, whose water is disabled and then
    // configured from the definition when there is one.
    static void InstallWater(CHmsZoneDynamic& zone, CHmsCollisionManager::SZone& collisionZone,
                             const std::optional<ReplayWaterDefinition>& water);

    const ReplayForceFieldSet& ForceFields() const { return forceFields_; }

private:
    ReplayForceFieldSet forceFields_;
};
