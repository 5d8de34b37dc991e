/*
 * Checks a wheel set against a fixed slot order and for finite numbers, stopping at the first
 * failure.
 */
#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"

#include "engine/core/math/FiniteValues.h"

namespace vehicle_wheel_set_definition_detail {

// Indexed by wheel slot. The order goes round the car, so slot 2 is the rear right wheel and slot
// 3 the rear left.
constexpr std::array<VehicleWheelSurfaceId, VehicleWheelSetDefinition::OfficialWheelCount> CanonicalSurfaceIds{
    VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight, VehicleWheelSurfaceId::RearRight,
    VehicleWheelSurfaceId::RearLeft};

bool IsFinitePose(const GmIso4& pose)
{
    return FiniteValues::IsFinite(pose.rotation.basisX) && FiniteValues::IsFinite(pose.rotation.basisY) &&
           FiniteValues::IsFinite(pose.rotation.basisZ) && FiniteValues::IsFinite(pose.translation);
}

}  // namespace vehicle_wheel_set_definition_detail

bool VehicleWheelSetDefinition::IsComplete() const
{
    if (!FiniteValues::IsFinite(restDamperAbsorb)) {
        return false;
    }
    for (u32 index = 0; index < OfficialWheelCount; ++index) {
        const VehicleWheelDefinition& wheel = wheels[index];
        // The expected role is the slot index cast to the enum, so slot 2 passes only with role
        // value 2; reordering the wheels means changing both that enum and CanonicalSurfaceIds.
        if (wheel.surfaceId != vehicle_wheel_set_definition_detail::CanonicalSurfaceIds[index] ||
            wheel.collisionRole != VehicleWheelCollisionRole(index) ||
            !FiniteValues::IsFinite(wheel.rollingRadius) || !FiniteValues::IsFinite(wheel.forceApplicationPoint) ||
            !vehicle_wheel_set_definition_detail::IsFinitePose(wheel.restSurfacePose)) {
            return false;
        }
    }
    return true;
}
