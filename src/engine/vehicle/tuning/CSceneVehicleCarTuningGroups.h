/*
 * Gives each section of the car tuning a type that joins plain values with curve links. The values
 * live in the inherited record and the links in the derived struct, so a definition can be
 * assigned over a group without losing its curves. Construction fills the record with defaults;
 * CSceneVehicleCarTuning resets a group by assigning a newly constructed one, which replaces the
 * links as well. The geared drive nests three more groups and so needs an assignment of its own.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/ReplayVehicleGearedDriveTuning.h"
#include "engine/game/vehicle_definition/ReplayVehicleTransmissionTuning.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/tuning/CSceneVehicleTuningCurve.h"

// The groups of the car tuning: each is the definition's section record with
// the engine's links to the section's curves. A group's constructor gives its
// defaults, what CSceneVehicleCarTuning::ResetToDefaults leaves. Assigning a
// section record to a group sets its values and keeps its curve links.
// Durations whose names end in Ticks or TickWindow are milliseconds; speeds
// are metres per second; speed curves take kilometres per hour.

struct CSceneVehicleCarTuningVisualSettings : ReplayVehicleTuningVisualSettings {
    // Here and below, the designated initialisers must keep the record's declaration order. A
    // field left out takes the record's own default initialiser, or is value-initialised if it has
    // none.
    CSceneVehicleCarTuningVisualSettings()
        : ReplayVehicleTuningVisualSettings{.wheelSpeedBase = 1.0f, .wheelSpeedScale = 0.5f}
    {
    }
    using ReplayVehicleTuningVisualSettings::operator=;

    // CSceneVehicleCarTuning has no accessor for this curve, so its reader must convert the speed
    // to km/h and deal with an unbound curve itself.
    CSceneVehicleTuningCurve wheelSteerAngleFromSpeedCurve;
};

// slewRate is the steering change per second; assistFullSpeed the speed from
// which the steering assist is full.
struct CSceneVehicleCarTuningSteering : ReplayVehicleTuningSteering {
    // At 20 per second, a steering change of 1 takes 0.05 s. The assist speed of 20 m/s is 72
    // km/h; GearedSteerAssistRamp divides by it.
    CSceneVehicleCarTuningSteering() : ReplayVehicleTuningSteering{.slewRate = 20.0f, .assistFullSpeed = 20.0f} {}
    using ReplayVehicleTuningSteering::operator=;

    // Looked up in km/h by GetSteerDriveTorqueFromSpeed.
    CSceneVehicleTuningCurve driveTorqueFromSpeedCurve;
    // Read by two accessors; GetSteerSlowDownFromSpeed switches it to constant interpolation for
    // both.
    CSceneVehicleTuningCurve slowDownFromSpeedCurve;
};

// Spring and damper values, with the curve that modulates by damper travel. The constructor does
// not name the two damper modulation bounds; while they are equal, the curve is evaluated at 0.
struct CSceneVehicleCarTuningSuspension : ReplayVehicleTuningSuspension {
    CSceneVehicleCarTuningSuspension()
        : ReplayVehicleTuningSuspension{.wheelStaticSpringScale = 0.2f, .wheelAbsorbFollowCoef = 5.0f}
    {
    }
    using ReplayVehicleTuningSuspension::operator=;

    // Takes the normalised absorb value, 0 at the lower bound and 1 at the upper, not a speed.
    CSceneVehicleTuningCurve damperAbsorbModulationCurve;
};

// pointImpulseAngularSpeedMax (radians per second) is also the body's
// angular speed limit.
struct CSceneVehicleCarTuningContactResponse : ReplayVehicleTuningContactResponse {
    // This group adds no curve link, so assigning a section record replaces everything it holds.
    CSceneVehicleCarTuningContactResponse()
        : ReplayVehicleTuningContactResponse{
              .bodyImpactFeedbackHighThreshold = 20.0f,
              .bodyImpactFeedbackLowThreshold = 5.0f,
              .wheelImpactFeedbackHighThreshold = 20.0f,
              .wheelImpactFeedbackLowThreshold = 5.0f,
              .bodyContactTangentLimitOther = 0.8f,
              .bodyContactTangentLimitMetal = 0.4f,
              .pointImpulseAngularYScale = 1.0f,
              .pointImpulseAngularScale = 1.0f,
              .pointImpulseAngularSpeedMax = 100.0f,
              .pointImpulseLinearSpeedGrowthLimitSq = 10000.0f,
              .specialContactImpulseMagnitude = 10.0f,
              .specialSolidFeedbackValue = 0.1f,
              .singleMaterial = EPlugSurfaceMaterialId_Rubber,
          }
    {
    }
    using ReplayVehicleTuningContactResponse::operator=;
};

// solidInertiaMass is the mass of the inertia box; the centre of mass sits
// solidCenterZHalfExtentScale wheel half extents along z and
// solidCenterYOffset above the wheels' mean bottom; groundedSolidFeedback1 is
// the solid's vehicle contact feedback scale on the ground.
struct CSceneVehicleCarTuningBodyAirResponse : ReplayVehicleTuningBodyAirResponse {
    // The mass of 800 and the inertia mass of 1 are separate values: changing one leaves the other
    // as it is, so a heavier body does not by itself get a larger inertia box mass. The centre of
    // mass scale and offset are not named here and keep the record's defaults.
    CSceneVehicleCarTuningBodyAirResponse()
        : ReplayVehicleTuningBodyAirResponse{
              .solidPhysicalMass = 800.0f,
              .solidInertiaMass = 1.0f,
              .solidInertiaBoxSize = GmVec3{0.5f, 0.5f, 0.5f},
              .solidPhysicalResponseCoefB = 0.3f,
              .airborneSolidFeedback0 = 0.1f,
              .airTorqueLinearCoef = 0.5f,
              .airTorqueQuadraticCoef = 1.0f,
              .groundedSolidFeedback1 = 1.0f,
              .airborneSolidFeedback1 = 1.0f,
              .airControlYSwitchThreshold = SceneVehicleMath::Pi,
          }
    {
    }
    using ReplayVehicleTuningBodyAirResponse::operator=;

    // No accessor of CSceneVehicleCarTuning evaluates this curve; the reader passes the argument
    // in the curve's own unit.
    CSceneVehicleTuningCurve airControlZScaleCurve;
};

// Supplies the two M4 accessors of the car tuning with their curves, next to the values of the
// radius steering model.
struct CSceneVehicleCarRadiusSteeringTuning : ReplayVehicleRadiusSteeringTuning {
    // The two steering angles are both 45 degrees, in radians, but are stored apart: changing the
    // limit does not change the input scale.
    CSceneVehicleCarRadiusSteeringTuning()
        : ReplayVehicleRadiusSteeringTuning{
              .steerTorqueSpeedScale = 1.0f,
              .angularDampingLinear = 1.0f,
              .lateralFrictionLinear = 1.0f,
              .captureExitSideSpeedMax = 1.0f,
              .inputSteerRadiusScale = 1.0f,
              .slippingFrictionScale = 1.0f,
              .capturedAngleRate = 0.005f,
              .capturedAngleRadiusScale = 0.3f,
              .steerAngleLimit = SceneVehicleMath::QuarterPi,
              .steerAngleFromInputScale = SceneVehicleMath::QuarterPi,
          }
    {
    }
    using ReplayVehicleRadiusSteeringTuning::operator=;

    // Looked up in km/h, so the value for 10 m/s belongs at key 36; the same holds for the
    // friction curve below.
    CSceneVehicleTuningCurve steerRadiusFromSpeedCurve;
    CSceneVehicleTuningCurve maxFrictionForceFromSpeedCurve;
};

// Supplies the M5 acceleration accessors. Its steering and lateral slow-down curves are not here
// but in the steering group and in CSceneVehicleCarTuning itself.
struct CSceneVehicleCarSlipResponseTuning : ReplayVehicleSlipResponseTuning {
    // With slippingAccelScale at 1, M5GetSlippingAccelFromSpeed returns the curve's value
    // unchanged. The window of 500 is half a second and the steering memory is a single
    // millisecond.
    CSceneVehicleCarSlipResponseTuning()
        : ReplayVehicleSlipResponseTuning{
              .slippingAccelScale = 1.0f,
              .lateralSlowDownTickWindow = 500,
              .rolloverTorqueCap = 20.0f,
              .steeringMemoryTicks = 1,
          }
    {
    }
    using ReplayVehicleSlipResponseTuning::operator=;

    // Shared by M5GetAccelFromSpeed and GetAccelFromSpeed; the latter makes it constant for both.
    CSceneVehicleTuningCurve accelFromSpeedCurve;
    // Read through M5GetSlippingAccelFromSpeed, which multiplies the result by slippingAccelScale
    // and leaves the interpolation alone.
    CSceneVehicleTuningCurve slippingAccelFromSpeedCurve;
};

// The gearbox. The tables are indexed by gear.
struct CSceneVehicleCarTransmissionTuning : ReplayVehicleTransmissionTuning {
    // 50 km/h held in m/s, about 13.9. The gear tables are left empty, so the gear accessors give
    // 0 until a definition is assigned. M6InitRpmDelta then needs the other tables to be at least
    // as long as upshiftThreshold.
    CSceneVehicleCarTransmissionTuning() { reverseSpeedNorm = 50.0f / SceneVehicleMath::SpeedKilometersPerHourScale; }
    using ReplayVehicleTransmissionTuning::operator=;

    CSceneVehicleTuningCurve rearGearAccelFromSpeedCurve;
};

// Burnouts and donuts of the geared drive. wheelAngularSpeedOverride is the
// wheels' angular speed during a burnout.
struct CSceneVehicleCarBurnoutTuning : ReplayVehicleBurnoutTuning {
    // A burnout lasts 1000 ms and its exit 500 ms by default. The donut speeds of 10 and 3 m/s are
    // 36 and 10.8 km/h. The wheel speed override of 150 is an angular speed, so it is not divided
    // by the wheel's radius as a rolling speed would be.
    CSceneVehicleCarBurnoutTuning()
        : ReplayVehicleBurnoutTuning{
              .reverseForceThreshold = 200.0f,
              .donutSpeedHigh = 10.0f,
              .donutSpeedLow = 3.0f,
              .lateralCorrectionScale = 1.0f,
              .angleTorqueScale = 6.0f,
              .angularDampingLinear = 2.0f,
              .angleReturnQuadratic = 0.5f,
              .tangentAngularDamping = 0.5f,
              .radiusCorrectionScale = 1.0f,
              .radiusCorrectionSpeedScale = 0.2f,
              .radiusMin = 20.0f,
              .tangentSpeedMax = 10.0f,
              .angleLimit = 0.35f,
              .angleLimitPositive = 1.7453f,
              .angleLimitNegative = 0.785f,
              .durationTicks = 1000,
              .driveFadeScale = 0.5f,
              .sideForceFadeScale = 0.01f,
              .exitDurationTicks = 500,
              .exitAccelFadeScale = 4.0f,
              .exitMinSpeed = 5.0f,
              .exitSteerGripScale = 1.0f,
              .exitBonusAccelScale = 10.0f,
              .wheelAngularSpeedOverride = 150.0f,
              .exitSideFrictionScale = 1.0f,
          }
    {
    }
    using ReplayVehicleBurnoutTuning::operator=;

    // Its argument is 3.6 times the speed ratio, so a ratio of 1 is looked up at 3.6.
    CSceneVehicleTuningCurve rolloverLateralFromSpeedRatioCurve;
    // Speed in km/h to radius; the next curve goes from radius to a lateral speed.
    CSceneVehicleTuningCurve radiusFromSpeedCurve;
    // The radius is used as it is, while the curve's values are km/h and are divided by 3.6 in the
    // accessor.
    CSceneVehicleTuningCurve lateralSpeedFromRadiusCurve;
    CSceneVehicleTuningCurve donutRolloverFromSpeedCurve;
    CSceneVehicleTuningCurve rolloverFromSpeedCurve;
};

// The geared engine input.
struct CSceneVehicleCarEngineInputTuning : ReplayVehicleEngineInputTuning {
    // engineInputMaximum scales the rpm values in M6InitRpmDelta, where 0 makes the inner rpmDelta
    // entries 0; changing it afterwards leaves the derived tables stale. The transition speeds
    // mirror each other: forward 3 and -2 m/s, reverse -3 and 2.
    CSceneVehicleCarEngineInputTuning()
        : ReplayVehicleEngineInputTuning{
              .engineInputMaximum = 0.8f,
              .burnoutHoldInputRise = 5000.0f,
              .airborneInputRise = 5000.0f,
              .airborneInputFall = 2500.0f,
              .groundInputBrake = 5000.0f,
              .groundInputRise = 10000.0f,
              .transitionInputRise = 10000.0f,
              .groundInputFall = 4000.0f,
              .forwardTransitionSpeedHigh = 3.0f,
              .forwardTransitionSpeedLow = -2.0f,
              .reverseTransitionSpeedHigh = 2.0f,
              .reverseTransitionSpeedLow = -3.0f,
          }
    {
    }
    using ReplayVehicleEngineInputTuning::operator=;
};

// Read by every handling model, not only the geared drive. speedLimitForce
// is the longitudinal force beyond the speed limits. Assigning the
// definition's geared drive sets every value and gear table and keeps the
// curve links.
struct CSceneVehicleCarGearedDriveTuning : ReplayVehicleGearedDriveScalars {
    // Sets the scalars only; transmission, burnout and input get their defaults from their own
    // constructors. The forward caps are the same with and without slip, 500, while in reverse
    // they are 100 when slipping and 50 otherwise.
    CSceneVehicleCarGearedDriveTuning()
        : ReplayVehicleGearedDriveScalars{
              .forwardAccelBase = 20.0f,
              .forwardAccelCapWhenSlipping = 500.0f,
              .forwardAccelCap = 500.0f,
              .speedLimitForce = 10.0f,
              .sideForceToDriveTorqueScale = 0.01f,
              .lateralForceScale = -1.0f,
              .slippingSideFrictionScale = 0.6f,
              .driveSideFrictionSlipBlend = 1.0f,
              .slipRatioScale = 1.0f,
              .currentForceTorqueMin = 0.01f,
              .currentTorqueXScale = 0.1f,
              .currentTorqueZScale = 0.1f,
              .perSlippingWheelAccelScale = 0.5f,
              .lowSpeedBSlippingGripScale = 0.2f,
              .forwardAccelCapWhenSlippingReverse = 100.0f,
              .forwardAccelCapReverse = 50.0f,
              .dirtSlideSideForceScale = 0.05f,
              .dirtSlideGateScale = 20.0f,
              .dirtSlideForwardForceScale = 15.0f,
              .dirtSlideForwardGateScale = 1.0f,
          }
    {
    }
    CSceneVehicleCarGearedDriveTuning& operator=(const ReplayVehicleGearedDriveTuning& values)
    {
        // The qualified name picks the scalar record's assignment; a plain operator= would call
        // this function again.
        ReplayVehicleGearedDriveScalars::operator=(values);
        // This and the next two lines use the assignments inherited from the records, so the curve
        // links stay. The whole gear table set is replaced, including the derived targetInputBias
        // and rpmDelta, so M6InitRpmDelta has to run after this for them to match the new tables.
        transmission = values.transmission;
        burnout = values.burnout;
        input = values.input;
        return *this;
    }

    CSceneVehicleCarTransmissionTuning transmission;
    CSceneVehicleCarBurnoutTuning burnout;
    CSceneVehicleCarEngineInputTuning input;
};

struct CSceneVehicleCarTuningWater : ReplayVehicleTuningWater {
    // The two splash thresholds are written in different units but both end up in m/s: 200 km/h is
    // about 55.6, and 50 m/s is 180 km/h.
    CSceneVehicleCarTuningWater()
        : ReplayVehicleTuningWater{
              .buoyancyForce = 1.0f,
              .splashHorizontalSpeedThreshold = 200.0f / SceneVehicleMath::SpeedKilometersPerHourScale,
              .splashTotalSpeedThreshold = 50.0f,
              .angularLinearDamping = 0.1f,
              .angularSpeedDamping = 0.2f,
          }
    {
    }
    using ReplayVehicleTuningWater::operator=;

    // Neither splash curve has an accessor in CSceneVehicleCarTuning; the friction curve is read
    // in km/h by GetWaterFrictionFromSpeed.
    CSceneVehicleTuningCurve splashVerticalImpulseCurve;
    CSceneVehicleTuningCurve splashHorizontalImpulseCurve;
    CSceneVehicleTuningCurve frictionFromSpeedCurve;
};

// Durations in milliseconds.
struct CSceneVehicleCarTuningTurbo : ReplayVehicleTuningTurbo {
    // A and B have the same defaults but are separate pairs of scale and duration, each lasting
    // one second.
    CSceneVehicleCarTuningTurbo()
        : ReplayVehicleTuningTurbo{.impulseScaleA = 3.0f, .impulseScaleB = 3.0f, .durationA = 1000, .durationB = 1000}
    {
    }
    using ReplayVehicleTuningTurbo::operator=;
};

struct CSceneVehicleCarTuningFeedback : ReplayVehicleTuningFeedback {
    CSceneVehicleCarTuningFeedback() : ReplayVehicleTuningFeedback{.surfaceBaseRate = -0.3f, .forceDivisor = 5.0f} {}
    using ReplayVehicleTuningFeedback::operator=;

    // Evaluated by its reader directly, as CSceneVehicleCarTuning offers no accessor for it.
    CSceneVehicleTuningCurve surfaceCurve;
};
