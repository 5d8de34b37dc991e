#pragma once

#include "engine/core/Types.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningGroups.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"
#include "engine/vehicle/tuning/CSceneVehicleTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTuningCurve.h"

// A car's behaviour as data. The vehicle runtime resets it to its defaults
// and fills it from the car's tuning definition; the car only reads it,
// except that some curve accessors switch their curve to constant
// interpolation for good (see the accessors).
//
// The curve accessors give 0 for an unbound curve, the value of a curve that
// cannot place its argument. The gear-table accessors give 0 for a gear
// outside the table, the value of an entry of the empty default tables.
class CSceneVehicleCarTuning : public CSceneVehicleTuning {
public:
    CSceneVehicleCarTuning();
    ~CSceneVehicleCarTuning() override = default;

    // The node's behaviour, then M6InitRpmDelta.
    void OnNodLoaded() override;

    void ResetToDefaults();

    // ---- curve accessors (speeds in m/s, evaluated in km/h) ----
    float GetMaxSideFrictionFromSpeed(float speed) const;
    float GetRolloverLateralFromSpeed(float speed) const;
    float GetRolloverLateralCoefFromAngle(float angle) const;
    float GetSteerDriveTorqueFromSpeed(float speed) const;
    float GetWaterFrictionFromSpeed(float speed) const;
    // Mn is handling model n: M4 radius steering (value 3), M5 slip
    // response (4), M6 geared drive (5).
    float M4GetSteerRadiusFromSpeed(float speed) const;
    float M4GetMaxFrictionForceFromSpeed(float speed) const;
    float M5GetAccelFromSpeed(float speed) const;
    float M5GetSlippingAccelFromSpeed(float speed) const;
    float M5GetSteerSlowDownFromSpeed(float speed) const;
    float M5GetLateralContactSlowDownFromSpeed(float speed) const;
    float M6GetModulationFromDamperAbsorbVal(float damperAbsorb) const;
    float M6GetRearGearAccelFromSpeed(float speed) const;
    float M6GetBurnoutRadiusFromSpeed(float speed) const;
    // The curve gives km/h; the result is m/s.
    float M6GetLateralSpeedFromBurnoutRadius(float radius) const;
    float M6GetBurnoutRolloverFromSpeed(float speed) const;
    float M6GetDonutRolloverFromSpeed(float speed) const;
    // The ratio goes through the km/h conversion like a speed.
    float M6GetRolloverLateralFromSpeedRatio(float ratio) const;
    // These three switch their curve to constant interpolation before
    // evaluating it, for every later evaluation through any accessor: their
    // M5 twins above then read the same curve constant too.
    float GetAccelFromSpeed(float speed) const;
    float GetLateralContactSlowDownFromSpeed(float speed) const;
    float GetSteerSlowDownFromSpeed(float speed) const;

    // The geared drive's steering assist over the speed's length: 0 below
    // 0.7 m/s, 1 from the full-assist speed, a sine ramp between.
    float GearedSteerAssistRamp(const GmVec3& linearSpeed) const;

    // ---- gear tables ----
    float GearRatio(s32 gear) const;
    float UpshiftThreshold(s32 gear) const;
    float DownshiftThreshold(s32 gear) const;
    float TargetInputBias(s32 gear) const;

    // Derives targetInputBias and rpmDelta from the other gear tables.
    // Tables too short for the derivation leave both untouched.
    void M6InitRpmDelta();
    // Raises each wanted rpm to at least its downshift threshold.
    void M6CheckRpmWantedConstistensy();

    float engineSpeedNorm;
    float lowSpeedFrictionMagnitude;
    float lowSpeedLinearDamping;
    CSceneVehicleTuningCurve lateralContactSlowDownFromSpeedCurve;
    CSceneVehicleTuningCurve maxSideFrictionFromSpeedCurve;
    CSceneVehicleTuningCurve rolloverLateralFromSpeedCurve;
    CSceneVehicleTuningCurve rolloverLateralCoefFromAngleCurve;
    CSceneVehicleCarWheelForceMode wheelForceMode;
    CSceneVehicleCarHandlingModel handlingModel;
    CSceneVehicleCarTuningVisualSettings visual;
    CSceneVehicleCarTuningSteering steering;
    CSceneVehicleCarTuningSuspension suspension;
    CSceneVehicleCarTuningContactResponse contactResponse;
    CSceneVehicleCarTuningBodyAirResponse bodyAirResponse;
    CSceneVehicleCarRadiusSteeringTuning radiusSteering;
    CSceneVehicleCarSlipResponseTuning slipResponse;
    CSceneVehicleCarGearedDriveTuning gearedDrive;
    CSceneVehicleCarTuningWater water;
    CSceneVehicleCarTuningTurbo turbo;
    CSceneVehicleCarTuningFeedback feedback;
};
