/*
 * Builds the body's dynamics parameters and the wheel set from the separately loaded solid, tuning
 * and source records. Both builders check their inputs first, work on copies and return nothing on
 * failure, so a caller never receives a half-filled result. The helpers test for finite numbers
 * before and after the body's arithmetic.
 */
#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"

#include "engine/core/math/FiniteValues.h"
#include "engine/game/vehicle_definition/VehicleBodyDynaParameters.h"
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"

namespace vehicle_physics_definition_detail {

bool IsFinite(const GmMat3& m)
{
    return FiniteValues::All(m.basisX, m.basisY, m.basisZ);
}

bool HasFiniteBodyInputs(const ReplayVehicleTuningBodyAirResponse& body)
{
    // Lists just the fields that VehicleBodyDynaParameters reads; other body values may be
    // non-finite without stopping the build. A field newly read there belongs here as well.
    return FiniteValues::All(body.solidPhysicalMass, body.solidInertiaMass, body.solidInertiaBoxSize,
                             body.solidCenterZHalfExtentScale, body.solidCenterYOffset,
                             body.solidPhysicalResponseCoefB, body.groundedSolidFeedback1);
}

bool IsFinite(const ReplayDynaParameters& p)
{
    return FiniteValues::All(p.mass, p.linearDampingScale, p.angularDampingScale, p.maxStepDistance, p.forceScale,
                             p.localCenterOfMass) &&
           IsFinite(p.inverseBodyInertia);
}

}  // namespace vehicle_physics_definition_detail

std::optional<ReplayDynaParameters> BuildVehicleDynaDefinition(const ReplayVehicleTuningDefinition& tuning,
                                                               const ReplayVehicleSolidDefinition& solid)
{
    const ReplayVehicleTuningBodyAirResponse& body = tuning.bodyAirResponse;
    // Tested before the layout so that a zero mass never divides.
    if (!solid.HasCompleteWheelSet() || body.solidInertiaMass == 0.0f ||
        !vehicle_physics_definition_detail::HasFiniteBodyInputs(body)) {
        return std::nullopt;
    }
    VehicleWheelRestBounds bounds;
    // The wheels are added in index order because float sums depend on order, and the centre of
    // mass has to match the other places that compute it.
    for (const std::optional<VehicleWheelDefinition>& wheel : solid.wheels) {
        // The optional is read without a test of its own, relying on the complete wheel set
        // demanded above.
        bounds.Add(wheel->restSurfacePose.translation, wheel->rollingRadius);
    }
    const ReplayDynaParameters parameters = VehicleBodyDynaParameters(bounds, body);
    // Finite inputs can still overflow or divide into infinity, for example with an extremely
    // small inertia mass, so the result is tested as well.
    if (!vehicle_physics_definition_detail::IsFinite(parameters)) {
        return std::nullopt;
    }
    return parameters;
}

std::optional<VehicleWheelSetDefinition> BuildVehicleWheelSetDefinition(const ReplayVehicleSolidDefinition& solid,
                                                                        const ReplayVehicleTuningDefinition& tuning,
                                                                        const ReplayVehicleSourceDefinition& source)
{
    if (!solid.HasCompleteWheelSet() || !source.HasCompleteWheelContactSettings() ||
        !FiniteValues::IsFinite(tuning.suspension.wheelRestDamperAbsorb)) {
        return std::nullopt;
    }
    VehicleWheelSetDefinition set;
    set.restDamperAbsorb = tuning.suspension.wheelRestDamperAbsorb;
    for (u32 index = 0; index < VehicleWheelSetDefinition::OfficialWheelCount; ++index) {
        const VehicleWheelContactSettings& contact = *source.wheelContactSettings[index];
        // A copy, so the solid keeps its own contact values.
        VehicleWheelDefinition wheel = *solid.wheels[index];
        // Settings and wheels are paired by index, and the surface id confirms that both mean the
        // same wheel. One mismatch rejects the whole set.
        if (contact.surfaceId != wheel.surfaceId) {
            return std::nullopt;
        }
        // The solid knows where a wheel sits; the pack says how it grips.
        wheel.killsLateralSpeedOnContact = contact.killsLateralSpeedOnContact;
        // Replaces whatever axle the solid's wheel carried.
        wheel.axle = contact.axle;
        set.wheels[index] = wheel;
    }
    // A last check on the merged wheels, since the earlier ones looked at the sources separately.
    if (!set.IsComplete()) {
        return std::nullopt;
    }
    return set;
}
