/*
 * Drives the burnout state of a car through its phases: a timed spin, the exit fade after it, and
 * the circular drift. StartPhase puts a car straight into a phase, and the tests then ask for the
 * phase change, the exit acceleration or the fade factors at chosen ticks. The donut tests go
 * through EnterCircularBurnout instead, which needs wheel contact set up beforehand. Each test
 * passes its ticks explicitly, so elapsed time is simply the tick given less the stored start
 * tick.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_burnout_test {

using car_test::EditState;
using car_test::HandlingScene;
using gm_test::Bits;
using Car = CSceneVehicleCar;

// Writes the phase through the car's clone, skipping the entry conditions. The wheel speed
// override is switched on as well, so that a test can see it being cleared.
void StartPhase(Car& car, CSceneVehicleCarBurnoutPhase phase, u32 startTick, u32 exitStartTick = 0)
{
    EditState(car, [&](Car::RuntimeClone& c) {
        c.gearedDrive.burnoutPhase = phase;
        c.gearedDrive.burnoutStartTick = startTick;
        c.gearedDrive.burnoutExitStartTick = exitStartTick;
        c.gearedDrive.wheelSpeedOverrideActive = true;
    });
}

TEST(CSceneVehicleCarBurnout, ATimedSpinRunsForItsDurationThenFades)
{
    struct Case {
        u32 tick;
        int slipSeen;
        CSceneVehicleCarBurnoutPhase phase;
    };
    // The spin lasts while the elapsed ticks are below 1000: 990 still spins, exactly 1000 does
    // not. For the last case, 4990 - 5000 in u32 is 4294967286, far beyond the duration.
    const Case cases[] = {
        {5000, 1, CSceneVehicleCarBurnoutPhase_TimedSpin},
        {5990, 1, CSceneVehicleCarBurnoutPhase_TimedSpin},
        {6000, 0, CSceneVehicleCarBurnoutPhase_ExitFade},
        // A clock before the start also ends the spin.
        {4990, 0, CSceneVehicleCarBurnoutPhase_ExitFade},
    };
    for (const Case& c : cases) {
        HandlingScene scene;
        scene.tuning.gearedDrive.burnout.durationTicks = 1000;
        scene.tuning.gearedDrive.burnout.exitDurationTicks = 500;
        StartPhase(*scene.car, CSceneVehicleCarBurnoutPhase_TimedSpin, 5000);
        EXPECT_EQ(scene.car->AdvanceBurnoutPhases(scene.tuning, c.tick), c.slipSeen) << c.tick;
        EXPECT_EQ(scene.car->GearedDrive().burnoutPhase, c.phase) << c.tick;
        if (c.phase == CSceneVehicleCarBurnoutPhase_ExitFade) {
            // The fade starts at the tick of the call, not at start plus duration. The case at
            // 4990 tells the two apart, as the other sum would be 6000.
            EXPECT_EQ(scene.car->GearedDrive().burnoutExitStartTick, c.tick);
            // The fade spins every wheel.
            EXPECT_TRUE(scene.car->WheelAt(3).realTimeState.slipping);
        }
    }
}

TEST(CSceneVehicleCarBurnout, TheExitFadeEndsTheWheelOverride)
{
    HandlingScene scene;
    scene.tuning.gearedDrive.burnout.exitDurationTicks = 500;
    // The fade began at 2000 and lasts 500 ticks, so 2490 is still inside it and 2500, the first
    // tick at full duration, ends it. The second call continues from the state the first one left.
    StartPhase(*scene.car, CSceneVehicleCarBurnoutPhase_ExitFade, 0, 2000);
    EXPECT_EQ(scene.car->AdvanceBurnoutPhases(scene.tuning, 2490), 0);
    EXPECT_TRUE(scene.car->GearedDrive().wheelSpeedOverrideActive);
    EXPECT_EQ(scene.car->AdvanceBurnoutPhases(scene.tuning, 2500), 0);
    EXPECT_EQ(scene.car->GearedDrive().burnoutPhase, CSceneVehicleCarBurnoutPhase_Inactive);
    EXPECT_FALSE(scene.car->GearedDrive().wheelSpeedOverrideActive);
}

TEST(CSceneVehicleCarBurnout, TheExitBonusIsFullThroughoutTheFade)
{
    HandlingScene scene;
    // A reference, so that the later change to exitDurationTicks reaches the tuning passed to the
    // car.
    CSceneVehicleCarBurnoutTuning& burnout = scene.tuning.gearedDrive.burnout;
    burnout.exitDurationTicks = 500;
    burnout.exitBonusAccelScale = 10.0f;
    EXPECT_EQ(scene.car->BurnoutExitAcceleration(scene.tuning, 2000), 0.0f);
    StartPhase(*scene.car, CSceneVehicleCarBurnoutPhase_ExitFade, 0, 2000);
    // The bonus does not taper: the first, middle and last tick of the fade all give the full 10.
    // Outside the exit phase it was 0.
    for (const u32 tick : {2000u, 2250u, 2499u}) {
        EXPECT_EQ(scene.car->BurnoutExitAcceleration(scene.tuning, tick), 10.0f) << tick;
    }
    // An exit of no duration does not divide by zero.
    burnout.exitDurationTicks = 0;
    EXPECT_EQ(scene.car->BurnoutExitAcceleration(scene.tuning, 2000), 10.0f);
}

TEST(CSceneVehicleCarBurnout, FadesFollowTheSpinsPhase)
{
    HandlingScene scene;
    CSceneVehicleCarBurnoutTuning& burnout = scene.tuning.gearedDrive.burnout;
    burnout.durationTicks = 1000;
    burnout.driveFadeScale = 0.5f;
    burnout.sideForceFadeScale = 0.25f;
    EXPECT_EQ(scene.car->BurnoutDriveFade(scene.tuning, 1250), 1.0f);
    EXPECT_EQ(scene.car->BurnoutSideForceFade(scene.tuning, 1250), 1.0f);

    StartPhase(*scene.car, CSceneVehicleCarBurnoutPhase_TimedSpin, 1000);
    // With 250 of 1000 ticks elapsed, the drive phase is pi/4 and its fade about 0.646: a half
    // sine that dips to 0.5 mid-spin and is back at 1 by the end. The side phase runs at half that
    // rate, pi/8, and gives about 0.307: it starts at 0.25 and climbs to 1.
    const float drivePhase = (250.0f * SceneVehicleMath::Pi) / 1000.0f;
    const float sidePhase = (250.0f * SceneVehicleMath::Pi) / 2000.0f;
    EXPECT_EQ(Bits(scene.car->BurnoutDriveFade(scene.tuning, 1250)), Bits((0.5f - 1.0f) * CIsin(drivePhase) + 1.0f));
    EXPECT_EQ(Bits(scene.car->BurnoutSideForceFade(scene.tuning, 1250)),
              Bits((0.25f - 1.0f) * CIcos(sidePhase) + 1.0f));
}

// A spin or exit of no duration is taken at its start: finite fades, where
// 0 / 0 would have put a NaN into the drive and side forces.
TEST(CSceneVehicleCarBurnout, PhasesOfNoDurationFadeAsTheirStart)
{
    HandlingScene scene;
    CSceneVehicleCarBurnoutTuning& burnout = scene.tuning.gearedDrive.burnout;
    burnout.durationTicks = 0;
    burnout.exitDurationTicks = 0;
    burnout.driveFadeScale = 0.5f;
    burnout.sideForceFadeScale = 0.25f;
    burnout.exitAccelFadeScale = 4.0f;
    StartPhase(*scene.car, CSceneVehicleCarBurnoutPhase_TimedSpin, 1000);
    // Tick 1010 covers 10 / 0, an infinity whose sine and cosine are NaN too. At phase 0 the sine
    // leaves the drive at 1 and the cosine leaves the side force at its full reduction, 0.25.
    for (const u32 tick : {1000u, 1010u}) {
        EXPECT_EQ(scene.car->BurnoutDriveFade(scene.tuning, tick), 1.0f) << tick;
        EXPECT_EQ(scene.car->BurnoutSideForceFade(scene.tuning, tick), 0.25f) << tick;
    }
    StartPhase(*scene.car, CSceneVehicleCarBurnoutPhase_ExitFade, 0, 1000);
    EXPECT_EQ(scene.car->BurnoutDriveFade(scene.tuning, 1010), 1.0f);
}

// With no wheel touching, the entry call changes nothing: the phase stays inactive and the contact
// normal keeps pointing up.
TEST(CSceneVehicleCarBurnout, ADonutNeedsAWheelOnTheGround)
{
    HandlingScene scene;
    scene.car->EnterCircularBurnout(scene.tuning, {0.0f, 0.0f, 5.0f}, 0.2f);
    EXPECT_EQ(scene.car->GearedDrive().burnoutPhase, CSceneVehicleCarBurnoutPhase_Inactive);
    EXPECT_FALSE(scene.car->GearedDrive().wheelSpeedOverrideActive);
    EXPECT_EQ(scene.car->GearedDrive().burnoutContactNormal.y, 1.0f);
}

TEST(CSceneVehicleCarBurnout, ADonutCentresBesideTheCarAtItsTargetRadius)
{
    HandlingScene scene;
    scene.TouchAll(EPlugSurfaceMaterialId_Concrete);
    // A constant curve makes the added radius 3 whatever the speed, so the target below is 2 + 3 =
    // 5.
    scene.BindConstant(scene.tuning.gearedDrive.burnout.radiusFromSpeedCurve, 3.0f);
    scene.car->EnterCircularBurnout(scene.tuning, {0.0f, 0.0f, 5.0f}, 0.2f);
    const Car::SGearedDriveState& drive = scene.car->GearedDrive();
    ASSERT_EQ(drive.burnoutPhase, CSceneVehicleCarBurnoutPhase_CircularDrift);
    EXPECT_TRUE(drive.wheelSpeedOverrideActive);
    // The seed runs to the water box's front face: 2 ahead of the centre.
    EXPECT_EQ(drive.burnoutBaseRadius, 2.0f);
    EXPECT_EQ(drive.burnoutTargetRadius, 5.0f);
    // Up cross forward is +x; steering to positive yaw keeps that side.
    gm_test::ExpectSameBits(drive.burnoutCenter, {5.0f, 0.0f, 0.0f});
}

}  // namespace c_scene_vehicle_car_burnout_test
