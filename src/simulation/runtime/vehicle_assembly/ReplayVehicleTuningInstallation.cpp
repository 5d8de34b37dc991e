/*
 * Turns a tuning definition into a usable car tuning: plain values are copied first, then each
 * curve the definition holds is rebuilt as an owned key curve and linked. Install does this in one
 * pass over the curve table, where the first links sit inside the tuning and the last three are
 * gathered in a local array for the vehicle structure. The links refer to curves_, so a later
 * Install or Reset also changes what an earlier tuning reads.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTuningInstallation.h"

#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <vector>

namespace replay_vehicle_tuning_installation_detail {

// Every value of the definition; the groups keep their curve links.
void SetValues(const ReplayVehicleTuningDefinition& from, CSceneVehicleCarTuning& to)
{
    to.engineSpeedNorm = from.engineSpeedNorm;
    to.lowSpeedFrictionMagnitude = from.lowSpeedFrictionMagnitude;
    to.lowSpeedLinearDamping = from.lowSpeedLinearDamping;
    // The one-byte enumerations carry the same numbers.
    to.wheelForceMode = static_cast<CSceneVehicleCarWheelForceMode>(from.wheelForceMode);
    to.handlingModel = static_cast<CSceneVehicleCarHandlingModel>(from.handlingModel);
    to.visual = from.visual;
    to.steering = from.steering;
    to.suspension = from.suspension;
    to.contactResponse = from.contactResponse;
    to.bodyAirResponse = from.bodyAirResponse;
    to.radiusSteering = from.radiusSteering;
    to.slipResponse = from.slipResponse;
    to.gearedDrive = from.gearedDrive;
    to.water = from.water;
    to.turbo = from.turbo;
    to.feedback = from.feedback;
}

using Tuning = CSceneVehicleCarTuning;
using Link = CSceneVehicleTuningCurve;
using CurveTarget = Link& (*)(Tuning&);

// The tuning's links to the first 23 curves, in curve order; the vehicle
// structure's three feedback curves follow them.
constexpr u32 TuningCurveCount = 23;
// Entry i is paired with slot i of ReplayVehicleTuningCurveSlots, so a new curve has to go in at
// the same place in both. All entries have one type, so swapping two still compiles and links the
// wrong curves. An entry too many is a compile error, but one too few leaves a null function
// pointer at the end, which the loop in Install would call.
constexpr std::array<CurveTarget, TuningCurveCount> TuningCurveTargets{
    [](Tuning& t) -> Link& { return t.lateralContactSlowDownFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.maxSideFrictionFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.rolloverLateralFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.rolloverLateralCoefFromAngleCurve; },
    [](Tuning& t) -> Link& { return t.visual.wheelSteerAngleFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.steering.driveTorqueFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.steering.slowDownFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.suspension.damperAbsorbModulationCurve; },
    [](Tuning& t) -> Link& { return t.bodyAirResponse.airControlZScaleCurve; },
    [](Tuning& t) -> Link& { return t.radiusSteering.steerRadiusFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.radiusSteering.maxFrictionForceFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.slipResponse.accelFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.slipResponse.slippingAccelFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.gearedDrive.transmission.rearGearAccelFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve; },
    [](Tuning& t) -> Link& { return t.gearedDrive.burnout.radiusFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.gearedDrive.burnout.lateralSpeedFromRadiusCurve; },
    [](Tuning& t) -> Link& { return t.gearedDrive.burnout.donutRolloverFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.gearedDrive.burnout.rolloverFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.water.splashVerticalImpulseCurve; },
    [](Tuning& t) -> Link& { return t.water.splashHorizontalImpulseCurve; },
    [](Tuning& t) -> Link& { return t.water.frictionFromSpeedCurve; },
    [](Tuning& t) -> Link& { return t.feedback.surfaceCurve; },
};

// Unbinds the link, then binds it to the owned curve filled from the
// definition's curve when there is one.
void InstallCurve(const std::optional<ReplayTuningCurveDefinition>& definition, CFuncKeysReal& owned,
                  CSceneVehicleTuningCurve& link)
{
    // Comes before the early return, so a link left over from a previous binding does not survive
    // when the definition has no such curve.
    link.Reset();
    // Only an absent curve stops here; a curve that is present with zero keys still gets its link
    // bound, to an owned curve without keys.
    if (!definition.has_value()) {
        return;
    }
    std::vector<CFuncKeysReal::Key> keys;
    keys.reserve(definition->keys.size());
    for (const ReplayTuningCurveKey& key : definition->keys) {
        keys.push_back({key.position, key.value});
    }
    // Constant is the one mode that is matched; whatever else the definition holds becomes Linear.
    owned.SetKeys(keys, definition->interpolation == ReplayTuningCurveInterpolation::Constant
                            ? CFuncKeysReal::Constant
                            : CFuncKeysReal::Linear);
    link.Bind(owned);
}

}  // namespace replay_vehicle_tuning_installation_detail

void ReplayVehicleTuningInstallation::Install(const ReplayVehicleTuningDefinition& definition,
                                              CSceneVehicleCarTuning& tuning, CSceneVehicleStruct& vehicleStruct)
{
    using namespace replay_vehicle_tuning_installation_detail;
    // The defaults go in before the values, since the other order would wipe what the definition
    // just set.
    tuning.ResetToDefaults();
    SetValues(definition, tuning);
    // Clears the keys of an earlier Install, so a curve missing from this definition is empty in
    // Curves() too.
    Reset();
    std::array<Link, ReplayVehicleTuningCurves::CurveCount - TuningCurveCount> feedback;
    for (u32 i = 0; i < ReplayVehicleTuningCurves::CurveCount; ++i) {
        // Indices 0 to 22 pick a link in the tuning; 23, 24 and 25 pick feedback[0], [1] and [2].
        // For example, i = 22 gives feedback.surfaceCurve of the tuning and i = 23 the first local
        // link.
        Link& link = i < TuningCurveCount ? TuningCurveTargets[i](tuning) : feedback[i - TuningCurveCount];
        InstallCurve(definition.curves.*ReplayVehicleTuningCurveSlots[i], curves_[i], link);
    }
    // Has to follow the loop, which is what binds these three links.
    vehicleStruct.BindFeedbackCurves(feedback[0], feedback[1], feedback[2]);
}

void ReplayVehicleTuningInstallation::Reset()
{
    for (CFuncKeysReal& curve : curves_) {
        curve.Reset();
        curve.SetInterpolation(CFuncKeysReal::Linear);
    }
}
