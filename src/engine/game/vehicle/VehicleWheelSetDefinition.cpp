/*
 * Checks that a wheel set has its wheels in one fixed order and holds finite numbers. IsComplete
 * compares each wheel with the two tables at the same index and stops at the first mismatch.
 */
#include "engine/game/vehicle/VehicleWheelSetDefinition.h"

#include "engine/core/math/FiniteValues.h"

namespace detail_wheel_set {

// The order runs round the car, so index 2 is the rear right wheel. VehicleCollisionRole numbers
// the rear left one first, so a role minus 4 is not an index here.
constexpr std::array<VehicleWheelSurfaceId, VehicleWheelSetDefinition::OfficialWheelCount> CanonicalSurfaceIds{
    VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight, VehicleWheelSurfaceId::RearRight,
    VehicleWheelSurfaceId::RearLeft};

// Has to stay in step with the table above, as one index reads both.
constexpr std::array<VehicleCollisionRole, VehicleWheelSetDefinition::OfficialWheelCount> CanonicalRoles{
    VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel, VehicleCollisionRole::RearRightWheel,
    VehicleCollisionRole::RearLeftWheel};

bool IsFinitePose(const GmIso4& pose)
{
    return FiniteValues::IsFinite(pose.rotation.basisX) && FiniteValues::IsFinite(pose.rotation.basisY) &&
           FiniteValues::IsFinite(pose.rotation.basisZ) && FiniteValues::IsFinite(pose.translation);
}

}  // namespace detail_wheel_set

bool VehicleWheelSetDefinition::IsComplete() const
{
    if (!FiniteValues::IsFinite(restDamperAbsorb)) {
        return false;
    }
    for (u32 index = 0; index < OfficialWheelCount; ++index) {
        const VehicleWheelDefinition& wheel = wheels[index];
        // The right four wheels in another order fail here.
        if (wheel.surfaceId != detail_wheel_set::CanonicalSurfaceIds[index] ||
            wheel.collisionRole != detail_wheel_set::CanonicalRoles[index] ||
            !FiniteValues::IsFinite(wheel.rollingRadius) || !FiniteValues::IsFinite(wheel.forceApplicationPoint) ||
            !detail_wheel_set::IsFinitePose(wheel.restSurfacePose)) {
            return false;
        }
    }
    return true;
}
