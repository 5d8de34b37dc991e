#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/tuning/CSceneVehicleTuningCurve.h"

#include <vector>

// The groups of the car tuning. Each member's initialiser is its default:
// what CSceneVehicleCarTuning::ResetToDefaults leaves. Durations whose names
// end in Ticks or TickWindow are milliseconds; speeds are metres per second;
// speed curves take kilometres per hour.

struct CSceneVehicleCarTuningVisualSettings {
    float wheelSpeedBase = 1.0f;
    float wheelSpeedScale = 0.5f;
    CSceneVehicleTuningCurve wheelSteerAngleFromSpeedCurve;
};

struct CSceneVehicleCarTuningSteering {
    // Steering change per second.
    float slewRate = 20.0f;
    // The speed from which the steering assist is full.
    float assistFullSpeed = 20.0f;
    float slowDownScale = 0.0f;
    CSceneVehicleTuningCurve driveTorqueFromSpeedCurve;
    CSceneVehicleTuningCurve slowDownFromSpeedCurve;
};

struct CSceneVehicleCarTuningSuspension {
    float wheelSpringCoef = 0.0f;
    float wheelDamperCoef = 0.0f;
    float damperModulationMaxAbsorb = 0.0f;
    float damperModulationMinAbsorb = 0.0f;
    float wheelRestDamperAbsorb = 0.0f;
    float wheelStaticSpringScale = 0.2f;
    float wheelAbsorbFollowCoef = 5.0f;
    CSceneVehicleTuningCurve damperAbsorbModulationCurve;
};

struct CSceneVehicleCarTuningContactResponse {
    float bodyImpactFeedbackHighThreshold = 20.0f;
    float bodyImpactFeedbackLowThreshold = 5.0f;
    float wheelImpactFeedbackHighThreshold = 20.0f;
    float wheelImpactFeedbackLowThreshold = 5.0f;
    float bodyContactTangentLimitOther = 0.8f;
    float bodyContactTangentLimitMetal = 0.4f;
    float bodyContactImpulseMetal = 0.0f;
    float bodyContactImpulseOther = 0.0f;
    float wheelContactImpulseOther = 0.0f;
    float wheelContactImpulseMetal = 0.0f;
    float pointImpulseAngularYScale = 1.0f;
    float pointImpulseAngularScale = 1.0f;
    // Radians per second; also the body's angular speed limit.
    float pointImpulseAngularSpeedMax = 100.0f;
    float pointImpulseLinearSpeedGrowthLimitSq = 10000.0f;
    float specialContactImpulseMagnitude = 10.0f;
    float specialSolidFeedbackValue = 0.1f;
    EPlugSurfaceMaterialId singleMaterial = EPlugSurfaceMaterialId_Rubber;
};

struct CSceneVehicleCarTuningBodyAirResponse {
    float solidPhysicalMass = 800.0f;
    // The mass of the inertia box.
    float solidInertiaMass = 1.0f;
    GmVec3 solidInertiaBoxSize{0.5f, 0.5f, 0.5f};
    // Centre of mass z offset, in wheel half extents.
    float solidCenterZHalfExtentScale = 0.0f;
    // Centre of mass height above the wheels' mean bottom.
    float solidCenterYOffset = 0.0f;
    float solidPhysicalResponseCoefB = 0.3f;
    float airborneSolidFeedback0 = 0.1f;
    float airTorqueLinearCoef = 0.5f;
    float airTorqueQuadraticCoef = 1.0f;
    // The solid's vehicle contact feedback scale on the ground.
    float groundedSolidFeedback1 = 1.0f;
    float airborneSolidFeedback1 = 1.0f;
    float slopeAdherence1Min = 0.0f;
    float slopeAdherence1Max = 0.0f;
    float slopeAdherence2Min = 0.0f;
    float slopeAdherence2Max = 0.0f;
    u32 airControlMemoryTickWindow = 0;
    float airControlYSwitchThreshold = SceneVehicleMath::Pi;
    CSceneVehicleTuningCurve airControlZScaleCurve;
};

struct CSceneVehicleCarRadiusSteeringTuning {
    float steerTorqueSpeedScale = 1.0f;
    float angularDampingLinear = 1.0f;
    float angularDampingQuadratic = 0.0f;
    float lateralFrictionLinear = 1.0f;
    float lateralFrictionQuadratic = 0.0f;
    float captureExitSideSpeedMax = 1.0f;
    CSceneVehicleTuningCurve steerRadiusFromSpeedCurve;
    float inputSteerRadiusScale = 1.0f;
    CSceneVehicleTuningCurve maxFrictionForceFromSpeedCurve;
    float slippingFrictionScale = 1.0f;
    float capturedAngleRate = 0.005f;
    float capturedAngleRadiusScale = 0.3f;
    float steerAngleLimit = SceneVehicleMath::QuarterPi;
    float steerAngleFromInputScale = SceneVehicleMath::QuarterPi;
};

struct CSceneVehicleCarSlipResponseTuning {
    CSceneVehicleTuningCurve accelFromSpeedCurve;
    CSceneVehicleTuningCurve slippingAccelFromSpeedCurve;
    float slippingAccelScale = 1.0f;
    u32 lateralSlowDownTickWindow = 500;
    float rolloverTorqueCap = 20.0f;
    u32 steeringMemoryTicks = 1;
    // Non-zero enables.
    u32 slipSlowdownEnabled = 0;
    u32 slipSlowdownTicks = 0;
    float longitudinalTorqueScale = 0.0f;
};

// The gearbox. The tables are indexed by gear.
struct CSceneVehicleCarTransmissionTuning {
    float reverseSpeedNorm = 50.0f / SceneVehicleMath::SpeedKilometersPerHourScale;
    CSceneVehicleTuningCurve rearGearAccelFromSpeedCurve;
    std::vector<float> gearSpeedRatio;
    std::vector<float> upshiftThreshold;
    std::vector<float> downshiftThreshold;
    std::vector<float> rpmWanted;
    std::vector<float> targetInputBias;
    std::vector<float> rpmDelta;
};

// Burnouts and donuts of the geared drive.
struct CSceneVehicleCarBurnoutTuning {
    float reverseForceThreshold = 200.0f;
    CSceneVehicleTuningCurve rolloverLateralFromSpeedRatioCurve;
    float donutSpeedHigh = 10.0f;
    float donutSpeedLow = 3.0f;
    CSceneVehicleTuningCurve radiusFromSpeedCurve;
    CSceneVehicleTuningCurve lateralSpeedFromRadiusCurve;
    float lateralCorrectionScale = 1.0f;
    float angleTorqueScale = 6.0f;
    float angularDampingLinear = 2.0f;
    float angleReturnQuadratic = 0.5f;
    float tangentAngularDamping = 0.5f;
    float radiusCorrectionScale = 1.0f;
    float radiusCorrectionSpeedScale = 0.2f;
    float radiusMin = 20.0f;
    float tangentSpeedMax = 10.0f;
    CSceneVehicleTuningCurve donutRolloverFromSpeedCurve;
    float angleLimit = 0.35f;
    float angleLimitPositive = 1.7453f;
    float angleLimitNegative = 0.785f;
    u32 durationTicks = 1000;
    float driveFadeScale = 0.5f;
    float sideForceFadeScale = 0.01f;
    CSceneVehicleTuningCurve rolloverFromSpeedCurve;
    u32 exitDurationTicks = 500;
    float exitAccelFadeScale = 4.0f;
    float exitMinSpeed = 5.0f;
    float exitSteerGripScale = 1.0f;
    float exitBonusAccelScale = 10.0f;
    // The wheels' angular speed during a burnout.
    float wheelAngularSpeedOverride = 150.0f;
    float exitSideFrictionScale = 1.0f;
};

// The geared engine input.
struct CSceneVehicleCarEngineInputTuning {
    float engineInputMaximum = 0.8f;
    float burnoutHoldInputRise = 5000.0f;
    float airborneInputRise = 5000.0f;
    float airborneInputFall = 2500.0f;
    float groundInputBrake = 5000.0f;
    float groundInputRise = 10000.0f;
    float transitionInputRise = 10000.0f;
    float groundInputFall = 4000.0f;
    float forwardTransitionSpeedHigh = 3.0f;
    float forwardTransitionSpeedLow = -2.0f;
    float reverseTransitionSpeedHigh = 2.0f;
    float reverseTransitionSpeedLow = -3.0f;
};

// Read by every handling model, not only the geared drive.
struct CSceneVehicleCarGearedDriveTuning {
    float forwardAccelBase = 20.0f;
    float forwardAccelSpeedCoef = 0.0f;
    float forwardAccelCapWhenSlipping = 500.0f;
    float forwardAccelCap = 500.0f;
    // The longitudinal force beyond the speed limits.
    float speedLimitForce = 10.0f;
    float forceZScale = 0.0f;
    float sideForceToDriveTorqueScale = 0.01f;
    float slippingSteerTorqueScale = 0.0f;
    float lateralForceScale = -1.0f;
    float slippingSideFrictionScale = 0.6f;
    float sideFrictionSlipBlend = 0.0f;
    float driveSideFrictionSlipBlend = 1.0f;
    float slipRatioScale = 1.0f;
    float currentForceTorqueMin = 0.01f;
    float currentTorqueXScale = 0.1f;
    float currentTorqueZScale = 0.1f;
    float perSlippingWheelAccelScale = 0.5f;
    float lowSpeedBSlippingGripScale = 0.2f;
    float forwardAccelCapWhenSlippingReverse = 100.0f;
    float forwardAccelCapReverse = 50.0f;
    float dirtSlideSideForceScale = 0.05f;
    float dirtSlideGateScale = 20.0f;
    float dirtSlideForwardForceScale = 15.0f;
    float dirtSlideForwardGateScale = 1.0f;
    CSceneVehicleCarTransmissionTuning transmission;
    CSceneVehicleCarBurnoutTuning burnout;
    CSceneVehicleCarEngineInputTuning input;
};

struct CSceneVehicleCarTuningWater {
    float buoyancyForce = 1.0f;
    float splashHorizontalSpeedThreshold = 200.0f / SceneVehicleMath::SpeedKilometersPerHourScale;
    float splashTotalSpeedThreshold = 50.0f;
    CSceneVehicleTuningCurve splashVerticalImpulseCurve;
    CSceneVehicleTuningCurve splashHorizontalImpulseCurve;
    CSceneVehicleTuningCurve frictionFromSpeedCurve;
    float angularLinearDamping = 0.1f;
    float angularSpeedDamping = 0.2f;
};

// Durations in milliseconds.
struct CSceneVehicleCarTuningTurbo {
    float impulseScaleA = 3.0f;
    float impulseScaleB = 3.0f;
    u32 durationA = 1000;
    u32 durationB = 1000;
};

struct CSceneVehicleCarTuningFeedback {
    CSceneVehicleTuningCurve surfaceCurve;
    float surfaceBaseRate = -0.3f;
    float forceDivisor = 5.0f;
};
