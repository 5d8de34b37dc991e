#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The burnout state machine of the geared drive: a timed spin on the spot,
// a circular drift (donut) around a centre fixed in the world, and the fade
// out of both.

namespace dynamics = SceneVehicleCarDynamics;

namespace scene_vehicle_car_burnout_detail {

// The body stands upright enough for a burnout.
constexpr float UprightFrameY = 0.75f;

}  // namespace scene_vehicle_car_burnout_detail

void CSceneVehicleCar::CaptureBurnoutReferenceFrame()
{
    if (CHmsCorpus* corpus = VehicleCorpus()) {
        gearedDrive_.frameIso = corpus->LocationIso();
    }
}

GmVec3 CSceneVehicleCar::BodyCenterOfMass() const
{
    const CPlugSolid* solid = VehicleSolid();
    return solid != nullptr ? solid->Physical().Parameters().localCenterOfMass : GmVec3::Zero();
}

// Returns whether a timed spin still runs.
int CSceneVehicleCar::AdvanceBurnoutPhases(const CSceneVehicleCarTuning& tuning, u32 tick)
{
    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    SGearedDriveState& drive = gearedDrive_;
    int slipSeen = 0;
    if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
        if (tick < drive.burnoutStartTick || tick - drive.burnoutStartTick >= burnout.durationTicks) {
            drive.burnoutExitStartTick = tick;
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
        } else {
            slipSeen = 1;
        }
    }
    if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_ExitFade) {
        if (tick < drive.burnoutExitStartTick || tick - drive.burnoutExitStartTick >= burnout.exitDurationTicks) {
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
            drive.wheelSpeedOverrideActive = false;
            return slipSeen;
        }
        MarkAllWheelsSlipping();
    }
    return slipSeen;
}

float CSceneVehicleCar::BurnoutPhase(u32 elapsedTicks, u32 durationTicks)
{
    return (Binary32::FromUnsignedInteger(elapsedTicks) * SceneVehicleMath::Pi)
           / Binary32::FromUnsignedInteger(durationTicks);
}

float CSceneVehicleCar::BurnoutFadeResult(float scale, float fade)
{
    return (scale - 1.0f) * fade + 1.0f;
}

float CSceneVehicleCar::BurnoutDriveFade(const CSceneVehicleCarTuning& tuning, u32 tick) const
{
    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    switch (gearedDrive_.burnoutPhase) {
    case CSceneVehicleCarBurnoutPhase_TimedSpin:
        return BurnoutFadeResult(burnout.driveFadeScale,
                                 CIsin(BurnoutPhase(tick - gearedDrive_.burnoutStartTick, burnout.durationTicks)));
    case CSceneVehicleCarBurnoutPhase_ExitFade:
        return BurnoutFadeResult(
            burnout.exitAccelFadeScale,
            CIsin(BurnoutPhase(tick - gearedDrive_.burnoutExitStartTick, burnout.exitDurationTicks)));
    default:
        return 1.0f;
    }
}

float CSceneVehicleCar::BurnoutSideForceFade(const CSceneVehicleCarTuning& tuning, u32 tick) const
{
    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    if (gearedDrive_.burnoutPhase != CSceneVehicleCarBurnoutPhase_TimedSpin) {
        return 1.0f;
    }
    return BurnoutFadeResult(burnout.sideForceFadeScale,
                             CIcos(BurnoutPhase(tick - gearedDrive_.burnoutStartTick, burnout.durationTicks * 2u)));
}

// The integer quotient stays 0 while the fade runs, so the bonus is the full
// scale throughout. An exit of no duration counts as its first step rather
// than dividing by zero.
float CSceneVehicleCar::BurnoutExitAcceleration(const CSceneVehicleCarTuning& tuning, u32 tick) const
{
    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    if (gearedDrive_.burnoutPhase != CSceneVehicleCarBurnoutPhase_ExitFade) {
        return 0.0f;
    }
    const u32 elapsed = tick - gearedDrive_.burnoutExitStartTick;
    const u32 quotient = burnout.exitDurationTicks != 0 ? elapsed / burnout.exitDurationTicks : 0u;
    const float d = Binary32::FromUnsignedInteger(quotient) - 1.0f;
    return (d * d) * burnout.exitBonusAccelScale;
}

// From the centre of mass to the front face of the water box.
GmVec3 CSceneVehicleCar::BuildBurnoutRadiusSeed(const GmVec3& bodyCenter) const
{
    const GmBoxAligned& box = WaterBoxLocal();
    return {box.center.x - bodyCenter.x, box.center.y - bodyCenter.y,
            (box.center.z - bodyCenter.z) + box.halfExtents.z};
}

void CSceneVehicleCar::EnterCircularBurnout(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed,
                                            float visualSteerYaw)
{
    using scene_vehicle_car_burnout_detail::UprightFrameY;
    SGearedDriveState& drive = gearedDrive_;
    drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_CircularDrift;
    drive.burnoutDirection = dynamics::SignNonNegative(visualSteerYaw);

    GmVec3 normalSum = SceneVehicleMath::Zero();
    for (const SSimulationWheel& wheel : wheels_) {
        if (wheel.realTimeState.contactPresent) {
            normalSum = SceneVehicleMath::Add(normalSum, wheel.realTimeState.accumulatedContactNormal);
        }
    }
    const float normalLengthSquared = SceneVehicleMath::LengthSquared(normalSum);
    if (normalLengthSquared > dynamics::VectorEpsilonSquared) {
        drive.burnoutContactNormal = SceneVehicleMath::Scale(normalSum, 1.0f / CIsqrt(normalLengthSquared));
    } else {
        drive.burnoutContactNormal = {0.0f, 1.0f, 0.0f};
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    }

    const GmVec3 bodyCenter = BodyCenterOfMass();
    drive.burnoutBaseRadius = CIsqrt(SceneVehicleMath::LengthSquared(BuildBurnoutRadiusSeed(bodyCenter)));
    const GmVec3 tangent = SceneVehicleMath::NormalizeIfLongEnough(
        SceneVehicleMath::Scale(SceneVehicleMath::Cross(drive.burnoutContactNormal, linearSpeed),
                                drive.burnoutDirection),
        dynamics::VectorEpsilonSquared);

    drive.burnoutContactNormal = dynamics::TransformDirection(drive.frameIso, drive.burnoutContactNormal);
    if (drive.burnoutContactNormal.y < UprightFrameY) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
        drive.burnoutContactNormal = {0.0f, 1.0f, 0.0f};
    }

    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    const float signedAngle =
        SceneVehicleMath::Angle({0.0f, 0.0f, 1.0f}, tangent) * dynamics::SignNonNegative(visualSteerYaw);
    if (signedAngle > burnout.angleLimitPositive || signedAngle < -burnout.angleLimitNegative) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    } else {
        drive.burnoutTargetRadius = tuning.M6GetBurnoutRadiusFromSpeed(linearSpeed.z) + drive.burnoutBaseRadius;
        drive.burnoutCenter =
            SceneVehicleMath::Add(dynamics::TransformPoint(drive.frameIso, bodyCenter),
                                  SceneVehicleMath::Scale(dynamics::TransformDirection(drive.frameIso, tangent),
                                                          drive.burnoutTargetRadius));
    }
    drive.wheelSpeedOverrideActive = drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift;
}

// Both pedals on an upright car: a spin on the spot when slow, a donut when
// a little faster and steering.
void CSceneVehicleCar::TryEnterForwardBurnout(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed,
                                              float visualSteerYaw, float frameY, u32 tick, bool hasGroundMaterial)
{
    using scene_vehicle_car_burnout_detail::UprightFrameY;
    if (controls_.forcedLowSpeedFriction || !hasGroundMaterial || !IsPedalPressed(controls_.lowSpeedGateA)
        || !IsPedalPressed(controls_.lowSpeedGateB)) {
        return;
    }
    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    const float z = linearSpeed.z;
    if (z < burnout.donutSpeedLow && frameY > UprightFrameY) {
        gearedDrive_.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
        gearedDrive_.wheelSpeedOverrideActive = true;
        gearedDrive_.burnoutStartTick = tick;
    }
    if (burnout.donutSpeedLow < z && z < burnout.donutSpeedHigh
        && !(std::fabs(visualSteerYaw) < dynamics::ScalarEpsilon)) {
        EnterCircularBurnout(tuning, linearSpeed, visualSteerYaw);
    }
}

// Accelerating hard against a backwards roll.
void CSceneVehicleCar::TryEnterReverseBurnout(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed,
                                              float drive, float frameY, u32 tick)
{
    using scene_vehicle_car_burnout_detail::UprightFrameY;
    const float z = linearSpeed.z;
    if (controls_.forcedLowSpeedFriction || !(z < 0.0f) || !IsPedalPressed(controls_.lowSpeedGateA)) {
        return;
    }
    if (tuning.gearedDrive.burnout.reverseForceThreshold < (-drive * tuning.feedback.forceDivisor) * z
        && frameY > UprightFrameY) {
        gearedDrive_.burnoutStartTick = tick;
        gearedDrive_.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
        gearedDrive_.wheelSpeedOverrideActive = true;
    }
}
