#include "simulation/runtime/vehicle_assembly/ReplayVehicleTuningInstallation.h"

#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <vector>

namespace replay_vehicle_tuning_installation_detail {

void CopyVisual(const ReplayVehicleTuningVisualSettings& from, CSceneVehicleCarTuningVisualSettings& to)
{
    to.wheelSpeedBase = from.wheelSpeedBase;
    to.wheelSpeedScale = from.wheelSpeedScale;
}

void CopySteering(const ReplayVehicleTuningSteering& from, CSceneVehicleCarTuningSteering& to)
{
    to.slewRate = from.slewRate;
    to.assistFullSpeed = from.assistFullSpeed;
    to.slowDownScale = from.slowDownScale;
}

void CopySuspension(const ReplayVehicleTuningSuspension& from, CSceneVehicleCarTuningSuspension& to)
{
    to.wheelSpringCoef = from.wheelSpringCoef;
    to.wheelDamperCoef = from.wheelDamperCoef;
    to.damperModulationMaxAbsorb = from.damperModulationMaxAbsorb;
    to.damperModulationMinAbsorb = from.damperModulationMinAbsorb;
    to.wheelRestDamperAbsorb = from.wheelRestDamperAbsorb;
    to.wheelStaticSpringScale = from.wheelStaticSpringScale;
    to.wheelAbsorbFollowCoef = from.wheelAbsorbFollowCoef;
}

void CopyContactResponse(const ReplayVehicleTuningContactResponse& from, CSceneVehicleCarTuningContactResponse& to)
{
    to.bodyImpactFeedbackHighThreshold = from.bodyImpactFeedbackHighThreshold;
    to.bodyImpactFeedbackLowThreshold = from.bodyImpactFeedbackLowThreshold;
    to.wheelImpactFeedbackHighThreshold = from.wheelImpactFeedbackHighThreshold;
    to.wheelImpactFeedbackLowThreshold = from.wheelImpactFeedbackLowThreshold;
    to.bodyContactTangentLimitOther = from.bodyContactTangentLimitOther;
    to.bodyContactTangentLimitMetal = from.bodyContactTangentLimitMetal;
    to.bodyContactImpulseMetal = from.bodyContactImpulseMetal;
    to.bodyContactImpulseOther = from.bodyContactImpulseOther;
    to.wheelContactImpulseOther = from.wheelContactImpulseOther;
    to.wheelContactImpulseMetal = from.wheelContactImpulseMetal;
    to.pointImpulseAngularYScale = from.pointImpulseAngularYScale;
    to.pointImpulseAngularScale = from.pointImpulseAngularScale;
    to.pointImpulseAngularSpeedMax = from.pointImpulseAngularSpeedMax;
    to.pointImpulseLinearSpeedGrowthLimitSq = from.pointImpulseLinearSpeedGrowthLimitSq;
    to.specialContactImpulseMagnitude = from.specialContactImpulseMagnitude;
    to.specialSolidFeedbackValue = from.specialSolidFeedbackValue;
    to.singleMaterial = from.singleMaterial;
}

void CopyBodyAirResponse(const ReplayVehicleTuningBodyAirResponse& from, CSceneVehicleCarTuningBodyAirResponse& to)
{
    to.solidPhysicalMass = from.solidPhysicalMass;
    to.solidInertiaMass = from.solidInertiaMass;
    to.solidInertiaBoxSize = from.solidInertiaBoxSize;
    to.solidCenterZHalfExtentScale = from.solidCenterZHalfExtentScale;
    to.solidCenterYOffset = from.solidCenterYOffset;
    to.solidPhysicalResponseCoefB = from.solidPhysicalResponseCoefB;
    to.airborneSolidFeedback0 = from.airborneSolidFeedback0;
    to.airTorqueLinearCoef = from.airTorqueLinearCoef;
    to.airTorqueQuadraticCoef = from.airTorqueQuadraticCoef;
    to.groundedSolidFeedback1 = from.groundedSolidFeedback1;
    to.airborneSolidFeedback1 = from.airborneSolidFeedback1;
    to.slopeAdherence1Min = from.slopeAdherence1Min;
    to.slopeAdherence1Max = from.slopeAdherence1Max;
    to.slopeAdherence2Min = from.slopeAdherence2Min;
    to.slopeAdherence2Max = from.slopeAdherence2Max;
    to.airControlMemoryTickWindow = from.airControlMemoryTickWindow;
    to.airControlYSwitchThreshold = from.airControlYSwitchThreshold;
}

void CopyRadiusSteering(const ReplayVehicleRadiusSteeringTuning& from, CSceneVehicleCarRadiusSteeringTuning& to)
{
    to.steerTorqueSpeedScale = from.steerTorqueSpeedScale;
    to.angularDampingLinear = from.angularDampingLinear;
    to.angularDampingQuadratic = from.angularDampingQuadratic;
    to.lateralFrictionLinear = from.lateralFrictionLinear;
    to.lateralFrictionQuadratic = from.lateralFrictionQuadratic;
    to.captureExitSideSpeedMax = from.captureExitSideSpeedMax;
    to.inputSteerRadiusScale = from.inputSteerRadiusScale;
    to.slippingFrictionScale = from.slippingFrictionScale;
    to.capturedAngleRate = from.capturedAngleRate;
    to.capturedAngleRadiusScale = from.capturedAngleRadiusScale;
    to.steerAngleLimit = from.steerAngleLimit;
    to.steerAngleFromInputScale = from.steerAngleFromInputScale;
}

void CopySlipResponse(const ReplayVehicleSlipResponseTuning& from, CSceneVehicleCarSlipResponseTuning& to)
{
    to.slippingAccelScale = from.slippingAccelScale;
    to.lateralSlowDownTickWindow = from.lateralSlowDownTickWindow;
    to.rolloverTorqueCap = from.rolloverTorqueCap;
    to.steeringMemoryTicks = from.steeringMemoryTicks;
    to.slipSlowdownEnabled = from.slipSlowdownEnabled ? 1u : 0u;
    to.slipSlowdownTicks = from.slipSlowdownTicks;
    to.longitudinalTorqueScale = from.longitudinalTorqueScale;
}

void CopyGearedDrive(const ReplayVehicleGearedDriveTuning& from, CSceneVehicleCarGearedDriveTuning& to)
{
    to.forwardAccelBase = from.forwardAccelBase;
    to.forwardAccelSpeedCoef = from.forwardAccelSpeedCoef;
    to.forwardAccelCapWhenSlipping = from.forwardAccelCapWhenSlipping;
    to.forwardAccelCap = from.forwardAccelCap;
    to.speedLimitForce = from.speedLimitForce;
    to.forceZScale = from.forceZScale;
    to.sideForceToDriveTorqueScale = from.sideForceToDriveTorqueScale;
    to.slippingSteerTorqueScale = from.slippingSteerTorqueScale;
    to.lateralForceScale = from.lateralForceScale;
    to.slippingSideFrictionScale = from.slippingSideFrictionScale;
    to.sideFrictionSlipBlend = from.sideFrictionSlipBlend;
    to.driveSideFrictionSlipBlend = from.driveSideFrictionSlipBlend;
    to.slipRatioScale = from.slipRatioScale;
    to.currentForceTorqueMin = from.currentForceTorqueMin;
    to.currentTorqueXScale = from.currentTorqueXScale;
    to.currentTorqueZScale = from.currentTorqueZScale;
    to.perSlippingWheelAccelScale = from.perSlippingWheelAccelScale;
    to.lowSpeedBSlippingGripScale = from.lowSpeedBSlippingGripScale;
    to.forwardAccelCapWhenSlippingReverse = from.forwardAccelCapWhenSlippingReverse;
    to.forwardAccelCapReverse = from.forwardAccelCapReverse;
    to.dirtSlideSideForceScale = from.dirtSlideSideForceScale;
    to.dirtSlideGateScale = from.dirtSlideGateScale;
    to.dirtSlideForwardForceScale = from.dirtSlideForwardForceScale;
    to.dirtSlideForwardGateScale = from.dirtSlideForwardGateScale;
}

void CopyGearedDriveBurnout(const ReplayVehicleBurnoutTuning& from, CSceneVehicleCarBurnoutTuning& to)
{
    to.reverseForceThreshold = from.reverseForceThreshold;
    to.donutSpeedHigh = from.donutSpeedHigh;
    to.donutSpeedLow = from.donutSpeedLow;
    to.lateralCorrectionScale = from.lateralCorrectionScale;
    to.angleTorqueScale = from.angleTorqueScale;
    to.angularDampingLinear = from.angularDampingLinear;
    to.angleReturnQuadratic = from.angleReturnQuadratic;
    to.tangentAngularDamping = from.tangentAngularDamping;
    to.radiusCorrectionScale = from.radiusCorrectionScale;
    to.radiusCorrectionSpeedScale = from.radiusCorrectionSpeedScale;
    to.radiusMin = from.radiusMin;
    to.tangentSpeedMax = from.tangentSpeedMax;
    to.angleLimit = from.angleLimit;
    to.angleLimitPositive = from.angleLimitPositive;
    to.angleLimitNegative = from.angleLimitNegative;
    to.durationTicks = from.durationTicks;
    to.driveFadeScale = from.driveFadeScale;
    to.sideForceFadeScale = from.sideForceFadeScale;
    to.exitDurationTicks = from.exitDurationTicks;
    to.exitAccelFadeScale = from.exitAccelFadeScale;
    to.exitMinSpeed = from.exitMinSpeed;
    to.exitSteerGripScale = from.exitSteerGripScale;
    to.exitBonusAccelScale = from.exitBonusAccelScale;
    to.wheelAngularSpeedOverride = from.wheelAngularSpeedOverride;
    to.exitSideFrictionScale = from.exitSideFrictionScale;
}

void CopyGearedDriveInput(const ReplayVehicleEngineInputTuning& from, CSceneVehicleCarEngineInputTuning& to)
{
    to.engineInputMaximum = from.engineInputMaximum;
    to.burnoutHoldInputRise = from.burnoutHoldInputRise;
    to.airborneInputRise = from.airborneInputRise;
    to.airborneInputFall = from.airborneInputFall;
    to.groundInputBrake = from.groundInputBrake;
    to.groundInputRise = from.groundInputRise;
    to.transitionInputRise = from.transitionInputRise;
    to.groundInputFall = from.groundInputFall;
    to.forwardTransitionSpeedHigh = from.forwardTransitionSpeedHigh;
    to.forwardTransitionSpeedLow = from.forwardTransitionSpeedLow;
    to.reverseTransitionSpeedHigh = from.reverseTransitionSpeedHigh;
    to.reverseTransitionSpeedLow = from.reverseTransitionSpeedLow;
}

void CopyWater(const ReplayVehicleTuningWater& from, CSceneVehicleCarTuningWater& to)
{
    to.buoyancyForce = from.buoyancyForce;
    to.splashHorizontalSpeedThreshold = from.splashHorizontalSpeedThreshold;
    to.splashTotalSpeedThreshold = from.splashTotalSpeedThreshold;
    to.angularLinearDamping = from.angularLinearDamping;
    to.angularSpeedDamping = from.angularSpeedDamping;
}

void CopyTurbo(const ReplayVehicleTuningTurbo& from, CSceneVehicleCarTuningTurbo& to)
{
    to.impulseScaleA = from.impulseScaleA;
    to.impulseScaleB = from.impulseScaleB;
    to.durationA = from.durationA;
    to.durationB = from.durationB;
}

void CopyFeedback(const ReplayVehicleTuningFeedback& from, CSceneVehicleCarTuningFeedback& to)
{
    to.surfaceBaseRate = from.surfaceBaseRate;
    to.forceDivisor = from.forceDivisor;
}
void CopyTransmission(const ReplayVehicleTransmissionTuning& from, CSceneVehicleCarTransmissionTuning& to)
{
    to.reverseSpeedNorm = from.reverseSpeedNorm;
    to.gearSpeedRatio = from.gearSpeedRatio;
    to.upshiftThreshold = from.upshiftThreshold;
    to.downshiftThreshold = from.downshiftThreshold;
    to.rpmWanted = from.rpmWanted;
    to.targetInputBias = from.targetInputBias;
    to.rpmDelta = from.rpmDelta;
}

void CopyFields(const ReplayVehicleTuningDefinition& from, CSceneVehicleCarTuning& to)
{
    to.engineSpeedNorm = from.engineSpeedNorm;
    to.lowSpeedFrictionMagnitude = from.lowSpeedFrictionMagnitude;
    to.lowSpeedLinearDamping = from.lowSpeedLinearDamping;
    // The one-byte enumerations carry the same numbers.
    to.wheelForceMode = static_cast<CSceneVehicleCarWheelForceMode>(from.wheelForceMode);
    to.handlingModel = static_cast<CSceneVehicleCarHandlingModel>(from.handlingModel);
    CopyVisual(from.visual, to.visual);
    CopySteering(from.steering, to.steering);
    CopySuspension(from.suspension, to.suspension);
    CopyContactResponse(from.contactResponse, to.contactResponse);
    CopyBodyAirResponse(from.bodyAirResponse, to.bodyAirResponse);
    CopyRadiusSteering(from.radiusSteering, to.radiusSteering);
    CopySlipResponse(from.slipResponse, to.slipResponse);
    CopyGearedDrive(from.gearedDrive, to.gearedDrive);
    CopyTransmission(from.gearedDrive.transmission, to.gearedDrive.transmission);
    CopyGearedDriveBurnout(from.gearedDrive.burnout, to.gearedDrive.burnout);
    CopyGearedDriveInput(from.gearedDrive.input, to.gearedDrive.input);
    CopyWater(from.water, to.water);
    CopyTurbo(from.turbo, to.turbo);
    CopyFeedback(from.feedback, to.feedback);
}

using Tuning = CSceneVehicleCarTuning;
using Link = CSceneVehicleTuningCurve;
using CurveTarget = Link& (*)(Tuning&);

// The tuning's links to the first 23 curves, in curve order; the vehicle
// structure's three feedback curves follow them.
constexpr u32 TuningCurveCount = 23;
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
    link.Reset();
    if (!definition.has_value()) {
        return;
    }
    std::vector<CFuncKeysReal::Key> keys;
    keys.reserve(definition->keys.size());
    for (const ReplayTuningCurveKey& key : definition->keys) {
        keys.push_back({key.position, key.value});
    }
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
    tuning.ResetToDefaults();
    CopyFields(definition, tuning);
    Reset();
    std::array<Link, ReplayVehicleTuningCurves::CurveCount - TuningCurveCount> feedback;
    for (u32 i = 0; i < ReplayVehicleTuningCurves::CurveCount; ++i) {
        Link& link = i < TuningCurveCount ? TuningCurveTargets[i](tuning) : feedback[i - TuningCurveCount];
        InstallCurve(definition.curves.*ReplayVehicleTuningCurveSlots[i], curves_[i], link);
    }
    vehicleStruct.BindFeedbackCurves(feedback[0], feedback[1], feedback[2]);
}

void ReplayVehicleTuningInstallation::Reset()
{
    for (CFuncKeysReal& curve : curves_) {
        curve.Reset();
        curve.SetInterpolation(CFuncKeysReal::Linear);
    }
}
