/*
 * Checks the car tuning's defaults, its curve accessors and the gear tables it derives, then how
 * the tunings holder names the active one. A curve is built first and bound to a tuning field;
 * accessors then convert the argument, evaluate the bound curve and sometimes scale the result.
 * Binding shares the curve object, so an accessor that changes its interpolation mode changes it
 * for whoever reads that curve later. The gear tests fill the transmission tables and run the
 * derivation, which rewrites two of them in place. Their inputs are sums of powers of two, so the
 * results can be compared exactly.
 */
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace c_scene_vehicle_car_tuning_test {

using gm_test::Bits;

// The identity curve: its value is the point it is evaluated at, exactly
// for the points tested (power-of-two spans keep the interpolation exact).
CFuncKeysReal IdentityCurve()
{
    CFuncKeysReal curve;
    // With keys 1024 apart, dividing by the span only shifts the exponent, so no rounding creeps
    // into the interpolation. The tests stay between -1024 and 1024 and do not rely on what
    // happens beyond the outer keys.
    const CFuncKeysReal::Key keys[] = {{-1024.0f, -1024.0f}, {0.0f, 0.0f}, {1024.0f, 1024.0f}};
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    return curve;
}

TEST(CSceneVehicleCarTuning, AFreshTuningHoldsTheDefaults)
{
    const CSceneVehicleCarTuning tuning;
    EXPECT_EQ(tuning.handlingModel, CSceneVehicleCarHandlingModel_Standard);
    EXPECT_EQ(tuning.wheelForceMode, CSceneVehicleCarWheelForceMode_DirectSpring);
    // Defaults without a short decimal form are checked by their binary32 pattern, so a literal
    // that rounds to a neighbouring float is caught.
    EXPECT_EQ(Bits(tuning.engineSpeedNorm), 0x425E38E4u);
    EXPECT_EQ(Bits(tuning.gearedDrive.transmission.reverseSpeedNorm), 0x415E38E4u);
    EXPECT_EQ(Bits(tuning.water.splashHorizontalSpeedThreshold), 0x425E38E4u);
    EXPECT_EQ(tuning.lowSpeedFrictionMagnitude, 1.0f);
    EXPECT_EQ(tuning.turbo.durationA, 1000u);
    EXPECT_EQ(tuning.contactResponse.singleMaterial, EPlugSurfaceMaterialId_Rubber);
    EXPECT_EQ(tuning.contactResponse.pointImpulseAngularSpeedMax, 100.0f);
    EXPECT_EQ(tuning.bodyAirResponse.solidPhysicalMass, 800.0f);
    EXPECT_EQ(tuning.bodyAirResponse.solidInertiaBoxSize.y, 0.5f);
    EXPECT_EQ(Bits(tuning.bodyAirResponse.airControlYSwitchThreshold), 0x40490FDBu);
    EXPECT_EQ(Bits(tuning.radiusSteering.steerAngleLimit), 0x3F490FDBu);
    EXPECT_EQ(tuning.slipResponse.lateralSlowDownTickWindow, 500u);
    EXPECT_EQ(tuning.gearedDrive.lateralForceScale, -1.0f);
    EXPECT_EQ(tuning.gearedDrive.burnout.wheelAngularSpeedOverride, 150.0f);
    EXPECT_EQ(tuning.gearedDrive.input.engineInputMaximum, 0.8f);
    EXPECT_EQ(tuning.gearedDrive.input.forwardTransitionSpeedLow, -2.0f);
    EXPECT_EQ(tuning.feedback.surfaceBaseRate, -0.3f);
    EXPECT_TRUE(tuning.gearedDrive.transmission.gearSpeedRatio.empty());
    // A fresh tuning has no curves and no gear tables, a state its accessors must tolerate by
    // giving zero.
    EXPECT_FALSE(tuning.maxSideFrictionFromSpeedCurve.IsBound());
}

// The changes touch plain values, an enum, bound curves and a vector, at the top level and inside
// nested groups, so a reset that skips one of those kinds of field is noticed.
TEST(CSceneVehicleCarTuning, ResetForgetsEverythingTheFillSet)
{
    CFuncKeysReal curve = IdentityCurve();
    CSceneVehicleCarTuning tuning;
    tuning.engineSpeedNorm = 1.0f;
    tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
    tuning.maxSideFrictionFromSpeedCurve.Bind(curve);
    tuning.gearedDrive.burnout.radiusFromSpeedCurve.Bind(curve);
    tuning.gearedDrive.transmission.rpmWanted = {1.0f, 2.0f};
    tuning.suspension.wheelRestDamperAbsorb = 0.4f;
    tuning.ResetToDefaults();
    EXPECT_EQ(Bits(tuning.engineSpeedNorm), 0x425E38E4u);
    EXPECT_EQ(tuning.handlingModel, CSceneVehicleCarHandlingModel_Standard);
    EXPECT_FALSE(tuning.maxSideFrictionFromSpeedCurve.IsBound());
    EXPECT_FALSE(tuning.gearedDrive.burnout.radiusFromSpeedCurve.IsBound());
    EXPECT_TRUE(tuning.gearedDrive.transmission.rpmWanted.empty());
    EXPECT_EQ(tuning.suspension.wheelRestDamperAbsorb, 0.0f);
}

TEST(CSceneVehicleCarTuning, SpeedCurvesReadKilometresPerHour)
{
    CFuncKeysReal curve = IdentityCurve();
    CSceneVehicleCarTuning tuning;
    tuning.maxSideFrictionFromSpeedCurve.Bind(curve);
    // Speeds arrive in m/s and the curve is keyed in km/h: 10 * 3.6 = 36. Negative speeds keep
    // their sign, so -5 is looked up at -18 and not at 18.
    EXPECT_EQ(Bits(tuning.GetMaxSideFrictionFromSpeed(10.0f)), Bits(36.0f));
    EXPECT_EQ(Bits(tuning.GetMaxSideFrictionFromSpeed(-5.0f)), Bits(-18.0f));
    // The binary32 3.6 widened, not the double 3.6: 9/7 m/s gives 4.628571, not 4.6285715.
    EXPECT_EQ(Bits(tuning.GetMaxSideFrictionFromSpeed(gm_test::FromBits(0x3FA49249u))), 0x40941D41u);

    tuning.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve.Bind(curve);
    // This argument is also multiplied by 3.6 before the lookup, whereas the angle lookup below
    // passes its argument through unchanged.
    EXPECT_EQ(tuning.M6GetRolloverLateralFromSpeedRatio(10.0f), 36.0f);
    tuning.rolloverLateralCoefFromAngleCurve.Bind(curve);
    EXPECT_EQ(tuning.GetRolloverLateralCoefFromAngle(10.0f), 10.0f);
}

TEST(CSceneVehicleCarTuning, TheBurnoutLateralSpeedComesBackInMetresPerSecond)
{
    CFuncKeysReal curve;
    // Both keys hold 36, so the lookup gives 36 wherever the radius falls between them, and the
    // result shows the output conversion alone: 36 / 3.6 = 10.
    const CFuncKeysReal::Key keys[] = {{0.0f, 36.0f}, {100.0f, 36.0f}};
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    CSceneVehicleCarTuning tuning;
    tuning.gearedDrive.burnout.lateralSpeedFromRadiusCurve.Bind(curve);
    EXPECT_EQ(Bits(tuning.M6GetLateralSpeedFromBurnoutRadius(20.0f)), Bits(10.0f));
}

// The two accessors read the same bound curve but differ in effect: M5GetAccelFromSpeed uses the
// mode it finds, while GetAccelFromSpeed first switches the curve to Constant. The order of the
// calls therefore decides what the M5 accessor returns.
TEST(CSceneVehicleCarTuning, LinearSpeedCurvesTurnTheirCurveConstantForGood)
{
    CFuncKeysReal curve;
    const CFuncKeysReal::Key keys[] = {{0.0f, 0.0f}, {72.0f, 10.0f}};
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    CSceneVehicleCarTuning tuning;
    tuning.slipResponse.accelFromSpeedCurve.Bind(curve);
    // 10 m/s is 36 km/h, half way between the keys.
    EXPECT_EQ(tuning.M5GetAccelFromSpeed(10.0f), 5.0f);
    // From here on the bound curve no longer interpolates, so the same M5 call that gave 5 now
    // gives a key's value.
    const float constant = tuning.GetAccelFromSpeed(10.0f);
    EXPECT_EQ(curve.Interpolation(), CFuncKeysReal::Constant);
    EXPECT_EQ(tuning.M5GetAccelFromSpeed(10.0f), constant);
    EXPECT_NE(constant, 5.0f);

    // Another car's curve of the same keys keeps its own mode.
    CFuncKeysReal otherCurve;
    otherCurve.SetKeys(keys, CFuncKeysReal::Linear);
    CSceneVehicleCarTuning other;
    other.slipResponse.accelFromSpeedCurve.Bind(otherCurve);
    EXPECT_EQ(other.M5GetAccelFromSpeed(10.0f), 5.0f);
}

TEST(CSceneVehicleCarTuning, TheLateralSlowDownPairSharesOneCurve)
{
    CFuncKeysReal curve;
    const CFuncKeysReal::Key keys[] = {{0.0f, 0.0f}, {72.0f, 10.0f}};
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    CSceneVehicleCarTuning tuning;
    tuning.lateralContactSlowDownFromSpeedCurve.Bind(curve);
    EXPECT_EQ(tuning.M5GetLateralContactSlowDownFromSpeed(10.0f), 5.0f);
    // Called for its side effect on the curve; the value is not needed.
    tuning.GetLateralContactSlowDownFromSpeed(10.0f);
    EXPECT_EQ(tuning.M5GetLateralContactSlowDownFromSpeed(10.0f), tuning.GetLateralContactSlowDownFromSpeed(10.0f));

    tuning.steering.slowDownFromSpeedCurve.Bind(curve);
    // The calls above left the shared curve in Constant mode. Without this line the steering
    // lookup would not give the half-way value 5.
    curve.SetInterpolation(CFuncKeysReal::Linear);
    EXPECT_EQ(tuning.M5GetSteerSlowDownFromSpeed(10.0f), 5.0f);
    tuning.GetSteerSlowDownFromSpeed(10.0f);
    EXPECT_EQ(curve.Interpolation(), CFuncKeysReal::Constant);
}

TEST(CSceneVehicleCarTuning, AccessorsScaleAndNormaliseTheirArguments)
{
    CFuncKeysReal curve = IdentityCurve();
    CSceneVehicleCarTuning tuning;
    tuning.slipResponse.slippingAccelFromSpeedCurve.Bind(curve);
    tuning.slipResponse.slippingAccelScale = 0.5f;
    // 10 m/s becomes 36 on the identity curve, and the scale of 0.5 is applied to the curve's
    // result: 18.
    EXPECT_EQ(tuning.M5GetSlippingAccelFromSpeed(10.0f), 18.0f);

    tuning.suspension.damperAbsorbModulationCurve.Bind(curve);
    tuning.suspension.damperModulationMinAbsorb = 0.2f;
    tuning.suspension.damperModulationMaxAbsorb = 0.2f;
    // Equal bounds leave a zero span to normalise by, so the accessor must give 0 instead of
    // dividing.
    EXPECT_EQ(tuning.M6GetModulationFromDamperAbsorbVal(0.7f), 0.0f);
    tuning.suspension.damperModulationMinAbsorb = 0.0f;
    tuning.suspension.damperModulationMaxAbsorb = 0.5f;
    // The value is normalised between the bounds before the lookup: (0.25 - 0) / (0.5 - 0) = 0.5.
    EXPECT_EQ(tuning.M6GetModulationFromDamperAbsorbVal(0.25f), 0.5f);
}

TEST(CSceneVehicleCarTuning, UnboundCurvesGiveZero)
{
    // The tuning is const, and GetAccelFromSpeed can still be called: the mode it switches lives
    // in the bound curve, outside the tuning. With nothing bound there is no curve to switch and
    // the result is plain zero.
    const CSceneVehicleCarTuning tuning;
    EXPECT_EQ(tuning.GetMaxSideFrictionFromSpeed(10.0f), 0.0f);
    EXPECT_EQ(tuning.GetAccelFromSpeed(10.0f), 0.0f);
    EXPECT_EQ(tuning.M5GetLateralContactSlowDownFromSpeed(10.0f), 0.0f);
    EXPECT_EQ(tuning.M6GetLateralSpeedFromBurnoutRadius(10.0f), 0.0f);
}

// Indices are signed and checked at both ends: with five ratios, 4 is the last valid gear, while 5
// and -1 give 0. Each table is checked against its own length, so gear 1 has a ratio here but no
// upshift threshold.
TEST(CSceneVehicleCarTuning, GearTablesAreReadInsideTheirBoundsOnly)
{
    CSceneVehicleCarTuning tuning;
    tuning.gearedDrive.transmission.gearSpeedRatio = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    tuning.gearedDrive.transmission.upshiftThreshold = {0.5f};
    EXPECT_EQ(tuning.GearRatio(4), 4.0f);
    EXPECT_EQ(tuning.GearRatio(5), 0.0f);
    EXPECT_EQ(tuning.GearRatio(-1), 0.0f);
    EXPECT_EQ(tuning.UpshiftThreshold(0), 0.5f);
    EXPECT_EQ(tuning.UpshiftThreshold(1), 0.0f);
    EXPECT_EQ(tuning.DownshiftThreshold(0), 0.0f);
    EXPECT_EQ(tuning.TargetInputBias(3), 0.0f);
}

// Builds four-entry tables for the derivation tests. The nines in targetInputBias and rpmDelta are
// markers: one that survives shows an entry the derivation did not write.
CSceneVehicleCarTransmissionTuning FourGears()
{
    CSceneVehicleCarTransmissionTuning t;
    t.gearSpeedRatio = {1.0f, 2.0f, 4.0f, 8.0f};
    t.upshiftThreshold = {0.5f, 0.75f, 0.5f, 0.25f};
    t.downshiftThreshold = {0.25f, 0.5f, 0.25f, 0.5f};
    t.rpmWanted = {0.0f, 1.0f, 2.0f, 3.0f};
    t.targetInputBias = {9.0f, 9.0f, 9.0f, 9.0f};
    t.rpmDelta = {9.0f, 9.0f, 9.0f, 9.0f};
    return t;
}

TEST(CSceneVehicleCarTuning, RpmDeltasDeriveFromTheGearTables)
{
    CSceneVehicleCarTuning tuning;
    tuning.gearedDrive.transmission = FourGears();
    tuning.gearedDrive.input.engineInputMaximum = 2.0f;
    // Loading runs the derivation. The biases build upwards, each from the one below, and a gear's
    // delta reads the bias of the gear above, so that bias must be known before the delta is
    // computed. The first two biases become 0, and the first and last deltas are left alone.
    tuning.OnNodLoaded();
    const CSceneVehicleCarTransmissionTuning& t = tuning.gearedDrive.transmission;
    // g = 2: ratio 2, bias (2 - 0.75 * 2) * 2 = 1; g = 3: ratio 2, 2 * 1 + (3 - 0.5 * 2) * 2 = 6.
    EXPECT_EQ(t.targetInputBias, (std::vector<float>{0.0f, 0.0f, 1.0f, 6.0f}));
    // g = 1: ((0.25 - 1 / 2) * 2) / 4 + 0 = -0.125; g = 2: ((0.5 - 6 / 2) * 4) / 8 + 1 / 2 = -0.75.
    EXPECT_EQ(t.rpmDelta, (std::vector<float>{9.0f, -0.125f, -0.75f, 9.0f}));
}

TEST(CSceneVehicleCarTuning, RpmDeltasWithoutAnEngineMaximumAreZero)
{
    CSceneVehicleCarTuning tuning;
    tuning.gearedDrive.transmission = FourGears();
    // The delta formula divides by this maximum, so zero needs its own path; otherwise infinities
    // or NaN would end up in the table. The outer two deltas still keep their markers.
    tuning.gearedDrive.input.engineInputMaximum = 0.0f;
    tuning.M6InitRpmDelta();
    const CSceneVehicleCarTransmissionTuning& t = tuning.gearedDrive.transmission;
    EXPECT_EQ(t.targetInputBias, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(t.rpmDelta, (std::vector<float>{9.0f, 0.0f, 0.0f, 9.0f}));
}

TEST(CSceneVehicleCarTuning, TablesTooShortForTheDerivationStayAsTheyAre)
{
    CSceneVehicleCarTuning tuning;
    tuning.gearedDrive.transmission = FourGears();
    // One table that is shorter than the others stops the whole derivation before anything is
    // written, so the markers in targetInputBias survive as well.
    tuning.gearedDrive.transmission.rpmDelta.resize(3);
    tuning.M6InitRpmDelta();
    EXPECT_EQ(tuning.gearedDrive.transmission.targetInputBias, FourGears().targetInputBias);

    CSceneVehicleCarTuning empty;
    empty.M6InitRpmDelta();
    EXPECT_TRUE(empty.gearedDrive.transmission.targetInputBias.empty());
}

TEST(CSceneVehicleCarTuning, WantedRpmsRiseToTheirDownshiftThresholds)
{
    CSceneVehicleCarTuning tuning;
    // Entries are compared pairwise: 0.25 is below 0.5 and rises to it, while 0.5 is already above
    // 0.25 and stays. The third threshold has no wanted rpm beside it, and the shorter table is
    // not extended.
    tuning.gearedDrive.transmission.downshiftThreshold = {0.5f, 0.25f, 0.75f};
    tuning.gearedDrive.transmission.rpmWanted = {0.25f, 0.5f};
    tuning.M6CheckRpmWantedConstistensy();
    EXPECT_EQ(tuning.gearedDrive.transmission.rpmWanted, (std::vector<float>{0.5f, 0.5f}));
}

TEST(CSceneVehicleTunings, NamesTheActiveTuning)
{
    CSceneVehicleTunings tunings;
    EXPECT_EQ(tunings.ActiveTuning(), nullptr);
    CSceneVehicleCarTuning tuning;
    tunings.SetActiveTuning(tuning);
    // The holder gives back the address of the very object it was handed, not of a copy, so that
    // tuning must stay alive for as long as it is used through the holder.
    EXPECT_EQ(tunings.ActiveTuning(), &tuning);
}

}  // namespace c_scene_vehicle_car_tuning_test
