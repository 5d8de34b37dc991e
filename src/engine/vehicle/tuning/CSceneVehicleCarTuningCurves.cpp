/*
 * Evaluates the tuning's curves for the car's force code. Most accessors follow one path: the
 * speed in m/s is converted to km/h, then looked up in the curve of the matching group. Angles,
 * burnout radii and damper travel skip the conversion. Three accessors also change the curve they
 * read, so although all are const, the result of their M5 twins can depend on which accessor ran
 * earlier.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

namespace scene_vehicle_car_tuning_curves_detail {

// Speeds reach the curves in km/h: the product is taken in double with the
// binary32 3.6 widened, then rounded once.
float KilometersPerHour(float speed)
{
    // 10 m/s becomes 36. Keeping the product in double until the one rounding matters for
    // bit-exact results; a float product could differ in the last bit.
    return Binary32::FromDouble(static_cast<double>(speed)
                                * static_cast<double>(SceneVehicleMath::SpeedKilometersPerHourScale));
}

float EvaluateCurve(const CSceneVehicleTuningCurve& curve, float x)
{
    // An unbound curve gives 0 here, so callers need no test of their own.
    return curve.ValueAt(x);
}

float EvaluateSpeedCurve(const CSceneVehicleTuningCurve& curve, float speed)
{
    return EvaluateCurve(curve, KilometersPerHour(speed));
}

// The switch lasts: the curve stays constant for every later evaluation.
float EvaluateLinearSpeedCurve(const CSceneVehicleTuningCurve& curve, float speed)
{
    // Value() is reached only for a bound curve. The const reference covers the link, not the
    // function behind it, which is why the interpolation can be changed here.
    if (curve.IsBound()) {
        curve.Value().SetInterpolation(CFuncKeysReal::Constant);
    }
    return EvaluateSpeedCurve(curve, speed);
}

}  // namespace scene_vehicle_car_tuning_curves_detail

namespace tuning_curve = scene_vehicle_car_tuning_curves_detail;

float CSceneVehicleCarTuning::GetMaxSideFrictionFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(maxSideFrictionFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::GetAccelFromSpeed(float speed) const
{
    // Same curve as M5GetAccelFromSpeed, which reads it as constant from this call on.
    return tuning_curve::EvaluateLinearSpeedCurve(slipResponse.accelFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::GetRolloverLateralFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(rolloverLateralFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::GetRolloverLateralCoefFromAngle(float angle) const
{
    return tuning_curve::EvaluateCurve(rolloverLateralCoefFromAngleCurve, angle);
}

float CSceneVehicleCarTuning::GetSteerDriveTorqueFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(steering.driveTorqueFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::GetLateralContactSlowDownFromSpeed(float speed) const
{
    // Shares its curve with M5GetLateralContactSlowDownFromSpeed and switches it.
    return tuning_curve::EvaluateLinearSpeedCurve(lateralContactSlowDownFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::GetSteerSlowDownFromSpeed(float speed) const
{
    // Shares its curve with M5GetSteerSlowDownFromSpeed and switches it.
    return tuning_curve::EvaluateLinearSpeedCurve(steering.slowDownFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::GetWaterFrictionFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(water.frictionFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M4GetSteerRadiusFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(radiusSteering.steerRadiusFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M4GetMaxFrictionForceFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(radiusSteering.maxFrictionForceFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M5GetAccelFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(slipResponse.accelFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M5GetSlippingAccelFromSpeed(float speed) const
{
    // The scale multiplies the curve's result, not the speed, so it stretches the acceleration and
    // leaves the keys in place.
    return slipResponse.slippingAccelScale * tuning_curve::EvaluateSpeedCurve(slipResponse.slippingAccelFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M5GetSteerSlowDownFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(steering.slowDownFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M5GetLateralContactSlowDownFromSpeed(float speed) const
{
    // This accessor calls the key function directly instead of going through ValueAt, so it has to
    // test the link itself to give the same 0 for an unbound curve.
    if (!lateralContactSlowDownFromSpeedCurve.IsBound()) {
        return 0.0f;
    }
    return lateralContactSlowDownFromSpeedCurve.Value().GetValue(tuning_curve::KilometersPerHour(speed), nullptr);
}

float CSceneVehicleCarTuning::M6GetModulationFromDamperAbsorbVal(float damperAbsorb) const
{
    const float minimum = suspension.damperModulationMinAbsorb;
    const float maximum = suspension.damperModulationMaxAbsorb;
    // Maps the absorb range onto 0 to 1: with bounds 0.1 and 0.3, 0.25 gives 0.75. Equal bounds
    // would divide by zero and give 0 instead. Values outside the bounds are not clamped here, so
    // the curve can be asked below 0 or above 1.
    const float normalised = minimum == maximum ? 0.0f : (damperAbsorb - minimum) / (maximum - minimum);
    return tuning_curve::EvaluateCurve(suspension.damperAbsorbModulationCurve, normalised);
}

float CSceneVehicleCarTuning::M6GetRearGearAccelFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(gearedDrive.transmission.rearGearAccelFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M6GetBurnoutRadiusFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(gearedDrive.burnout.radiusFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M6GetLateralSpeedFromBurnoutRadius(float radius) const
{
    // The radius goes in unconverted and the result is converted back: a curve value of 36 returns
    // 10 m/s.
    const float kilometersPerHour = tuning_curve::EvaluateCurve(gearedDrive.burnout.lateralSpeedFromRadiusCurve, radius);
    return Binary32::FromDouble(static_cast<double>(kilometersPerHour)
                                / static_cast<double>(SceneVehicleMath::SpeedKilometersPerHourScale));
}

float CSceneVehicleCarTuning::M6GetBurnoutRolloverFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(gearedDrive.burnout.rolloverFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M6GetDonutRolloverFromSpeed(float speed) const
{
    return tuning_curve::EvaluateSpeedCurve(gearedDrive.burnout.donutRolloverFromSpeedCurve, speed);
}

float CSceneVehicleCarTuning::M6GetRolloverLateralFromSpeedRatio(float ratio) const
{
    // A ratio of 0.5 looks up the curve at 1.8, so the curve's keys have to be laid out at 3.6
    // times the ratio.
    return tuning_curve::EvaluateSpeedCurve(gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve, ratio);
}
