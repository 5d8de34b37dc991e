/*
 * Turns an environment definition into live force fields and puts them, the damping and the water
 * on a run's dynamic zone. Build has to come before InstallOnZone, which gives the zone raw
 * pointers to fields that the set goes on owning. The water takes a separate path, straight from
 * its definition to the collision zone.
 */
#include "simulation/runtime/environment/ReplayEnvironment.h"

#include "engine/physics/world/CHmsZoneDynamic.h"

#include <bit>
#include <type_traits>

namespace replay_environment_detail {

std::unique_ptr<CHmsForceField> MakeField(const ReplayForceFieldDefinition& definition)
{
    return std::visit(
        [](const auto& field) -> std::unique_ptr<CHmsForceField> {
            using Field = std::decay_t<decltype(field)>;
            // Whatever is not uniform is built as a ball, so a new kind of field in the variant
            // needs its own branch here.
            if constexpr (std::is_same_v<Field, ReplayUniformForceFieldDefinition>) {
                auto uniform = std::make_unique<CHmsForceFieldUniform>();
                uniform->Configure(true, field.acceleration);
                return uniform;
            } else {
                auto ball = std::make_unique<CHmsForceFieldBall>();
                ball->Configure(field.center, field.radius, field.strength);
                return ball;
            }
        },
        definition);
}

// Stricter than == for zeros, as 0.0 and -0.0 differ, but a NaN equals itself when its bits match.
// A NaN damping would otherwise cause a new installation every tick.
bool SameBits(float a, float b)
{
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}

}  // namespace replay_environment_detail

void ReplayForceFieldSet::BuildFromDefinition(const ReplayEnvironmentDefinition& definition)
{
    fields_.clear();
    fields_.reserve(definition.forceFields.size());
    for (const ReplayForceFieldDefinition& field : definition.forceFields) {
        fields_.push_back(replay_environment_detail::MakeField(field));
    }
}

bool ReplayForceFieldSet::IsInstalledOn(const CHmsZoneDynamic& zone, bool itemHooksEnabled, float linearDamping,
                                        float angularDamping) const
{
    namespace d = replay_environment_detail;
    if (!d::SameBits(zone.LinearDampingCoef(), linearDamping) || !d::SameBits(zone.AngularDampingCoef(), angularDamping)) {
        return false;
    }
    const std::vector<CHmsForceField*>& installed = zone.ForceFields();
    if (!itemHooksEnabled) {
        return installed.empty();
    }
    if (installed.size() != fields_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // The pointer alone is not enough: the field must also name this zone as its owner.
        // Comparing by position makes the order of the fields count as well.
        if (installed[i] != fields_[i].get() || fields_[i]->OwningZone() != &zone) {
            return false;
        }
    }
    return true;
}

void ReplayForceFieldSet::InstallOnZone(CHmsZoneDynamic& zone, bool itemHooksEnabled, float linearDamping,
                                        float angularDamping)
{
    // Every tick installs the same environment: a zone that already holds
    // it, in order and with the same damping bits, is left as it is.
    if (IsInstalledOn(zone, itemHooksEnabled, linearDamping, angularDamping)) {
        return;
    }
    // The reset comes first so that the fields added below are the zone's only ones, in the order
    // of the definition.
    zone.ResetForceFields(linearDamping, angularDamping);
    if (!itemHooksEnabled) {
        return;
    }
    for (const std::unique_ptr<CHmsForceField>& field : fields_) {
        zone.AddField(field.get());
    }
}

void ReplayEnvironment::InstallOnZone(CHmsZoneDynamic& zone, const ReplayEnvironmentDefinition& definition,
                                      bool itemHooksEnabled)
{
    forceFields_.InstallOnZone(zone, itemHooksEnabled, definition.zoneLinearDampingCoefficient,
                               definition.zoneAngularDampingCoefficient);
}

void ReplayEnvironment::InstallWater(CHmsZoneDynamic& zone, CHmsCollisionManager::SZone& collisionZone,
                                     const std::optional<ReplayWaterDefinition>& water)
{
    zone.SetCollisionManagerZone(&collisionZone);
    // Disabled even when water follows, so that a dry map does not keep the water of an earlier
    // run.
    collisionZone.WaterZone().Disable();
    if (water.has_value()) {
        collisionZone.ConfigureWater(water->OccupancyGrid(), water->SurfaceHeight(), water->SecondaryCullHeight());
    }
}
