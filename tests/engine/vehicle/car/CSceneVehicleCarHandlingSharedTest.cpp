/*
 * Checks handling helpers that depend on wheel contact, slip and speed: how slip weakens the
 * drive, how the slip memory tracks ticks, the all-wheels material test and the steering assist
 * ramp. State is placed on the car directly, through EditState or WheelAt, and the helper is then
 * called on its own without a simulation step. Exact float matches go through Bits where rounding
 * could differ.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <limits>

namespace c_scene_vehicle_car_handling_shared_test {

using car_test::CarWithWheels;
using car_test::EditState;
using car_test::HandlingScene;
using gm_test::Bits;
using Car = CSceneVehicleCar;

TEST(CSceneVehicleCarSlipBlend, GripUnlessThisTickSlippedPastTheLimit)
{
    CarWithWheels fixture;
    fixture.tuning.gearedDrive.slipRatioScale = 1.0f;
    // Slip counts only when lastTick equals the tick passed in, so the cases below use 500 to
    // match it and 510 to miss it.
    EditState(*fixture.car, [](Car::RuntimeClone& c) { c.slipMemory.lastTick = 500; });
    struct Case {
        u32 tick;
        float limit;
        float requested;
        float blend;
    };
    // The matching cases fit 1 - clamp((requested - limit) / limit): 6 against 4 gives 1 - 0.5 =
    // 0.5.
    const Case cases[] = {
        {510, 4.0f, 8.0f, 1.0f},   // another tick: no slip this step
        {500, 1.0e-5f, 8.0f, 1.0f},  // no limit to speak of
        {500, 4.0f, 8.0f, 0.0f},   // twice the limit: full slipping
        {500, 4.0f, 6.0f, 0.5f},
        {500, 4.0f, 3.0f, 1.0f},   // below the limit the ratio clamps to 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(fixture.car->ComputeSlipAccelerationBlend(fixture.tuning, c.tick, c.limit, c.requested)),
                  Bits(c.blend))
            << c.tick << " " << c.limit << " " << c.requested;
    }
}

TEST(CSceneVehicleCarSlipMemory, AStartIsKeptWhileTheSlipLasts)
{
    CarWithWheels fixture;
    auto& car = *fixture.car;
    car.VehicleReset();
    car.UpdateSlipMemory(100, 0);
    EXPECT_EQ(car.SlipMemory().lastTick, 0xFFFFFFFFu);

    car.UpdateSlipMemory(100, 1);
    EXPECT_EQ(car.SlipMemory().startTick, 100u);
    EXPECT_EQ(car.SlipMemory().elapsedTicks, 0u);
    // With active raised, the update at 130 continues the same slip: startTick stays 100 and
    // elapsedTicks becomes 130 - 100 = 30.
    EditState(car, [](Car::RuntimeClone& c) { c.slipMemory.active = true; });
    car.UpdateSlipMemory(130, 1);
    EXPECT_EQ(car.SlipMemory().startTick, 100u);
    EXPECT_EQ(car.SlipMemory().lastTick, 130u);
    EXPECT_EQ(car.SlipMemory().elapsedTicks, 30u);
}

TEST(CSceneVehicleCarSlipMemory, EachSlippingWheelScalesTheDriveOnce)
{
    CarWithWheels fixture;
    fixture.tuning.gearedDrive.perSlippingWheelAccelScale = 0.5f;
    EXPECT_EQ(fixture.car->ComputeSlippingWheelDriveScale(fixture.tuning), 1.0f);
    fixture.car->WheelAt(1).realTimeState.slipping = true;
    fixture.car->WheelAt(3).realTimeState.slipping = true;
    // Two slipping wheels give 0.5 * 0.5 = 0.25; with none slipping the scale stays 1.
    EXPECT_EQ(fixture.car->ComputeSlippingWheelDriveScale(fixture.tuning), 0.25f);
}

TEST(CSceneVehicleCarWheelMaterial, AllWheelsMustTouchTheMaterial)
{
    HandlingScene scene;
    auto& car = *scene.car;
    EXPECT_EQ(car.AllWheelsContactMaterial(EPlugSurfaceMaterialId_Dirt), 0);
    scene.TouchAll(EPlugSurfaceMaterialId_Dirt);
    EXPECT_EQ(car.AllWheelsContactMaterial(EPlugSurfaceMaterialId_Dirt), 1);
    // The wheel's material is left as it was; losing contact is enough to turn the answer to 0.
    car.WheelAt(2).realTimeState.contactPresent = false;
    EXPECT_EQ(car.AllWheelsContactMaterial(EPlugSurfaceMaterialId_Dirt), 0);

    // With no wheels there is none to fail the test, so the answer is 1.
    CarWithWheels wheelless(0);
    EXPECT_EQ(wheelless.car->AllWheelsContactMaterial(EPlugSurfaceMaterialId_Dirt), 1);
}

TEST(CSceneVehicleCarSteerAssist, RampsBySineBetweenALowSpeedAndTheFullAssistSpeed)
{
    CSceneVehicleCarTuning tuning;
    tuning.steering.assistFullSpeed = 20.0f;
    EXPECT_EQ(tuning.GearedSteerAssistRamp({0.0f, 0.0f, 0.69f}), 0.0f);
    EXPECT_EQ(tuning.GearedSteerAssistRamp({0.0f, 0.0f, 20.5f}), 1.0f);
    // Speed is the length of the whole vector, sqrt(36 + 64) = 10, so the ramp is half way to 20
    // and takes the sine of half of HalfPi.
    EXPECT_EQ(Bits(tuning.GearedSteerAssistRamp({0.0f, 6.0f, 8.0f})),
              Bits(CIsin((10.0f / 20.0f) * SceneVehicleMath::HalfPi)));
    EXPECT_EQ(Bits(tuning.GearedSteerAssistRamp({0.0f, 0.0f, 20.0f})), Bits(CIsin(SceneVehicleMath::HalfPi)));
}

}  // namespace c_scene_vehicle_car_handling_shared_test
