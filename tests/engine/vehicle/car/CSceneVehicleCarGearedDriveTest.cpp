/*
 * Exercises single steps of the car's driving physics: the choice between forward and reverse
 * gear, the dirt slide, the opposing brake force, the side force of one wheel and the drive force.
 * The tests build a HandlingScene, set its controls and tuning, call one step directly and compare
 * the result with numbers worked out by hand, bit for bit where rounding order matters. State that
 * the pedals don't set, such as the turbo type or the burnout phase, goes in through EditState.
 * Slip and engine state stay on the car between calls, so where a test calls a step several times
 * the order of the calls matters.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace c_scene_vehicle_car_geared_drive_test {

using car_test::EditState;
using car_test::HandlingScene;
using gm_test::Bits;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;

// The gear direction lives in the engine's useLowSpeedGateB flag, where true means reverse. The
// tests go through this pair of helpers so that the meaning is fixed in one place.
bool Reverse(const Car& car)
{
    return car.CaptureRuntimeClone().engine.useLowSpeedGateB;
}

void SetReverse(Car& car, bool reverse)
{
    EditState(car, [&](Car::RuntimeClone& c) { c.engine.useLowSpeedGateB = reverse; });
}

TEST(CSceneVehicleCarGearDirection, LaterRulesOverrideEarlierOnes)
{
    struct Case {
        const char* name;
        float accelerate;
        float brake;
        GmVec3 speed;
        bool turbo;
        bool before;
        bool after;
    };
    // Five rows flip the flag and five must leave it alone, so both a missing write and a stray
    // one show up. The speeds sit on either side of the limits: released at z -1 gives forward
    // while -3 gives reverse, and braking at 9 gives reverse while 11 does not. A side speed of
    // 2.5 is enough to block reverse at 9.
    const Case cases[] = {
        {"released, slow backwards", 0.0f, 0.0f, {0.0f, 0.0f, -1.0f}, false, true, false},
        {"released, backwards", 0.0f, 0.0f, {0.0f, 0.0f, -3.0f}, false, false, true},
        {"released, forwards", 0.0f, 0.0f, {0.0f, 0.0f, 3.0f}, false, true, false},
        {"brake below the threshold", 0.0f, 1.0f, {0.0f, 0.0f, 9.0f}, false, false, true},
        {"brake while sliding sideways", 0.0f, 1.0f, {2.5f, 0.0f, 9.0f}, false, false, false},
        {"brake above the threshold", 0.0f, 1.0f, {0.0f, 0.0f, 11.0f}, false, false, false},
        {"accelerate forwards", 1.0f, 0.0f, {0.0f, 0.0f, 1.0f}, false, true, false},
        {"accelerate backwards", 1.0f, 0.0f, {0.0f, 0.0f, -1.0f}, false, true, true},
        {"both pedals, slow forwards", 1.0f, 1.0f, {0.0f, 0.0f, 1.0f}, false, false, false},
        {"brake with a turbo", 0.0f, 1.0f, {0.0f, 0.0f, 1.0f}, true, false, false},
    };
    for (const Case& c : cases) {
        // Each row gets a new scene, because the gear flag and the turbo type would otherwise
        // carry over into the next row.
        HandlingScene scene;
        scene.SetControls(c.accelerate, c.brake, 0.0f);
        SetReverse(*scene.car, c.before);
        // The turbo row brakes at a slow 1.0, well below the speed where braking alone selects
        // reverse, yet the flag has to stay false.
        if (c.turbo) {
            EditState(*scene.car, [](Car::RuntimeClone& clone) { clone.turbo.type = Car::ETurboType_Direct; });
        }
        scene.car->UpdateGearDirection(c.speed);
        EXPECT_EQ(Reverse(*scene.car), c.after) << c.name;
    }
}

// Braking slowly forwards would normally select reverse, and the flag even starts as reverse.
// ExitFade is used as the phase to show that a burnout which is already fading out still forces
// the forward gear.
TEST(CSceneVehicleCarGearDirection, AnyBurnoutForcesAForwardGear)
{
    HandlingScene scene;
    scene.SetControls(0.0f, 1.0f, 0.0f);
    SetReverse(*scene.car, true);
    EditState(*scene.car,
              [](Car::RuntimeClone& c) { c.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade; });
    scene.car->UpdateGearDirection({0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(Reverse(*scene.car));
}

TEST(CSceneVehicleCarDirtSlide, TheBrakeGateIncludesItsThreshold)
{
    struct Case {
        float brake;
        int result;
    };
    // 0.10000001f rounds to the next float above 0.1f, so the second and third rows pin the
    // comparison to "less than or equal". NaN must give 0, which a test written as "not greater
    // than" would get wrong.
    const Case cases[] = {{0.0f, 1}, {0.1f, 1}, {0.10000001f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        HandlingScene scene;
        scene.SetControls(1.0f, c.brake, 0.0f);
        EXPECT_EQ(scene.car->CanApplyDirtSlideForces(), c.result) << c.brake;
    }
}

TEST(CSceneVehicleCarDirtSlide, ForcesRunTheirProductsLeftToRightAndDivideLast)
{
    HandlingScene scene;
    // The scales are values that mostly have no exact binary form, so a product taken in another
    // order is likely to differ in its last bits and fail the comparison.
    CSceneVehicleCarGearedDriveTuning& geared = scene.tuning.gearedDrive;
    geared.dirtSlideSideForceScale = 0.3f;
    geared.dirtSlideGateScale = 7.0f;
    geared.dirtSlideForwardForceScale = 13.0f;
    geared.dirtSlideForwardGateScale = 1.7f;
    const float accelerate = 0.9f;
    scene.SetControls(accelerate, 0.0f, 0.0f);
    const GmVec3 speed{3.0f, 0.0f, 11.0f};
    const GmVec3 unit{0.26311741f, 0.0f, 0.96476382f};

    const Car::DirtSlideForces forces = scene.car->BuildDirtSlideForces(scene.tuning, speed, unit);
    const float ux = std::fabs(unit.x);
    const float xGate = ux * 20.0f + 1.0f;
    // The divisor base is the forward speed 11 plus 1. It is squared before the division, giving
    // 144.
    const float d = 12.0f;
    const float frontX = (0.3f * unit.x) / (7.0f * accelerate + 1.0f);
    // The rear x force is the exact negative of the front one, so the pair turns the car without
    // pushing it sideways. Along z the front gets an extra factor of 1.5, which has to stay at
    // this place in the product to keep the same rounding.
    ExpectSameBits(forces.front, {frontX, 0.0f, 1.7f * accelerate * 1.5f * ux * xGate * 13.0f / (d * d)});
    ExpectSameBits(forces.rear, {-frontX, 0.0f, 1.7f * accelerate * ux * xGate * 13.0f / (d * d)});
}

TEST(CSceneVehicleCarOpposingForce, TheGroundCapsTheBrakeAndMarksEveryWheelSlipping)
{
    HandlingScene scene;
    CSceneVehicleCarGearedDriveTuning& geared = scene.tuning.gearedDrive;
    geared.forwardAccelBase = 20.0f;
    geared.forwardAccelSpeedCoef = 2.0f;
    geared.forwardAccelCap = 30.0f;
    geared.forwardAccelCapWhenSlipping = 25.0f;
    geared.forwardAccelCapReverse = 6.0f;
    geared.forwardAccelCapWhenSlippingReverse = 4.0f;
    auto& car = *scene.car;

    scene.SetControls(0.0f, 0.5f, 0.0f);
    // (20 + 2 * 4) * 0.5 = 14 stays below the cap of 30 * ice's 0.75.
    Car::OpposingLongitudinalResult result =
        car.ComputeOpposingLongitudinalForce(scene.tuning, HandlingScene::Ice, {0.0f, 0.0f, 4.0f}, 0.0f, 1.0f, 1000, 0);
    EXPECT_EQ(result.force, 14.0f);
    EXPECT_FALSE(result.slipped);

    // Full brake asks for 20 + 2 * 4 = 28, over the ice cap of 30 * 0.75 = 22.5. The result then
    // drops to the lower slipping cap, 25 * 0.75 = 18.75, instead of stopping at 22.5.
    scene.SetControls(0.0f, 1.0f, 0.0f);
    result = car.ComputeOpposingLongitudinalForce(scene.tuning, HandlingScene::Ice, {0.0f, 0.0f, 4.0f}, 0.0f, 1.0f,
                                                  1000, 1);
    EXPECT_EQ(result.force, 25.0f * 0.75f);
    EXPECT_TRUE(result.slipped);
    for (u32 i = 0; i < car.WheelGetCount(); ++i) {
        EXPECT_TRUE(car.WheelAt(i).realTimeState.slipping) << i;
    }

    // Rolling backwards, the accelerator brakes against the reverse cap;
    // the four slipping wheels scale it by 0.5 each first.
    scene.SetControls(1.0f, 0.0f, 0.0f);
    // This call relies on the slip flags set by the previous one. The demand of 22 shrinks by 0.5
    // to the fourth power, 0.0625, to 1.375, which is below both reverse caps, so no new slip is
    // reported.
    result = car.ComputeOpposingLongitudinalForce(scene.tuning, HandlingScene::Concrete, {0.0f, 0.0f, -1.0f}, 0.0f,
                                                  1.0f, 1000, 0);
    EXPECT_EQ(result.force, (20.0f + 2.0f) * 1.0f * 0.0625f);
    EXPECT_FALSE(result.slipped);

    // A pedal at 0.05 counts as released: the force is exactly 0, not the small 22 * 0.05 * 0.0625
    // that the formula would give.
    scene.SetControls(0.05f, 0.0f, 0.0f);
    result = car.ComputeOpposingLongitudinalForce(scene.tuning, HandlingScene::Concrete, {0.0f, 0.0f, -1.0f}, 0.0f,
                                                  1.0f, 1000, 0);
    EXPECT_EQ(result.force, 0.0f);
}

TEST(CSceneVehicleCarGearedSideForce, AClippedWheelBlendsItsLimitAndTurnsTheCar)
{
    HandlingScene scene;
    CSceneVehicleCarGearedDriveTuning& geared = scene.tuning.gearedDrive;
    geared.lateralForceScale = 4.0f;
    geared.driveSideFrictionSlipBlend = 0.25f;
    geared.sideForceToDriveTorqueScale = 0.5f;
    // The curve is bound to a constant, so the side limit depends only on the ground's factor and
    // not on the speed.
    scene.BindConstant(scene.tuning.maxSideFrictionFromSpeedCurve, 3.0f);
    const GmVec3 speed{1.0f, 0.0f, 10.0f};
    const GmVec3 spin{0.0f, 0.4f, 0.0f};

    // A rear wheel: half span -1.25, side speed 1 + 0.4 * -1.25 = 0.5,
    // requested -4 * 0.5 * 0.5 = -1, under the limit 3 * dirt's 4.
    Car::GearedWheelSideForceResult rear = scene.car->ComputeGearedWheelSideForce(
        scene.tuning, scene.car->WheelAt(2), HandlingScene::Dirt, speed, spin, 1.0f, 0.01f);
    EXPECT_EQ(rear.force, -1.0f);
    EXPECT_FALSE(rear.slipped);
    // The side force also yaws the car: scale 0.5 times force -1 times half span -1.25 gives a
    // torque of 0.625 about y.
    EXPECT_EQ(Bits(scene.Torque().y), Bits((0.5f * -1.0f) * -1.25f));

    // On ice the limit is 3 * 0.125 = 0.375.
    scene.ClearForces();
    rear = scene.car->ComputeGearedWheelSideForce(scene.tuning, scene.car->WheelAt(2), HandlingScene::Ice, speed,
                                                  spin, 1.0f, 0.01f);
    // A clipped wheel does not fall all the way to its limit. A quarter of the excess request
    // stays in: 0.75 * 0.375 + 0.25 * 1 = 0.53125, more than the limit of 0.375. The blend works
    // on magnitudes and the sign is put back afterwards, which is why sideRequested is reported as
    // +1.
    const float clipped = (1.0f - 0.25f) * 0.375f + 0.25f * 1.0f;
    EXPECT_EQ(Bits(rear.force), Bits(-clipped));
    EXPECT_TRUE(rear.slipped);
    EXPECT_EQ(rear.sideLimit, 0.375f);
    EXPECT_EQ(rear.sideRequested, 1.0f);
    // The step reads the force, it does not apply it.
    ExpectSameBits(scene.Force(), GmVec3::Zero());
}

TEST(CSceneVehicleCarGearedDrive, WaterHalvesTheDriveAndFreeWheelingKeepsOnlyTheTurbo)
{
    HandlingScene scene;
    scene.BindConstant(scene.tuning.slipResponse.accelFromSpeedCurve, 8.0f);
    scene.BindConstant(scene.tuning.slipResponse.slippingAccelFromSpeedCurve, 4.0f);
    scene.SetControls(1.0f, 0.0f, 0.0f);
    auto& car = *scene.car;
    const GmVec3 speed{0.0f, 0.0f, 5.0f};

    // Half grip, half slipping acceleration, scaled by ice's drive value.
    const float blended = (1.0f - 0.5f) * 4.0f + 8.0f * 0.5f;
    const float drive = 1.0f * 0.25f * blended;
    EXPECT_EQ(car.ComputeGearedDriveForce(scene.tuning, HandlingScene::Ice, speed, 1000, 0, 0.5f), drive);
    EXPECT_EQ(car.ComputeGearedDriveForce(scene.tuning, HandlingScene::Ice, speed, 1000, 1, 0.5f), drive * 0.5f);

    // During a gear shift the engine gives no drive at all, even with the accelerator fully down.
    EditState(car, [](Car::RuntimeClone& c) {
        c.engine.useLowSpeedGateB = false;
        c.gearedDrive.engineState = CSceneVehicleCarEngineControlState_GearShift;
    });
    EXPECT_EQ(car.ComputeGearedDriveForce(scene.tuning, HandlingScene::Ice, speed, 1000, 0, 0.5f), 0.0f);

    scene.car->VehicleFreeWheelingSet(1);
    EXPECT_EQ(car.ComputeGearedDriveForce(scene.tuning, HandlingScene::Ice, speed, 1000, 0, 0.5f), 0.0f);
    // The turbo gets through both the free wheeling and the gear shift still set above. Its 24 is
    // the impulse scale 3 times the unslipped curve value 8, without ice's 0.25 or the grip blend.
    EditState(car, [](Car::RuntimeClone& c) {
        c.turbo.type = Car::ETurboType_Direct;
        c.turbo.impulseScale = 3.0f;
    });
    EXPECT_EQ(car.ComputeGearedDriveForce(scene.tuning, HandlingScene::Ice, speed, 1000, 0, 0.5f), 24.0f);
}

}  // namespace c_scene_vehicle_car_geared_drive_test
