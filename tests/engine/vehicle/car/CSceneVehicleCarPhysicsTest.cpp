/*
 * Runs one physics step of a car on the ground and checks that the contact found in it reaches the
 * wheels, the replay sample and the impact buckets, and that the wheel contact count is cleared
 * afterwards.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "support/math/GmBits.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_physics_test {

using Car = CSceneVehicleCar;

TEST(CSceneVehicleCarPhysics, ThePhysicsStepHandsTheGroundToTheWheelsAndSamplesTheStep)
{
    vehicletest::CarOnGroundScene world;
    // The loop below indexes wheels 0 to 3, so the test must stop here if the car has fewer.
    ASSERT_EQ(world.Car().WheelGetCount(), 4u);
    world.Step();

    const Car::SVehicleCarState& sample = world.Car().ReplayPhysicsState();
    EXPECT_TRUE(sample.hasWheelContact);
    EXPECT_FALSE(sample.hasBodyContact);
    EXPECT_TRUE(sample.airControlRefreshMemory);
    // The pose is where the step left the body, not where it was placed.
    gm_test::ExpectSameBits(sample.corpusIso.translation, world.Body().dyna.CurrentState().position);
    EXPECT_NE(sample.corpusIso.translation.y, -0.02f);
    for (u32 i = 0; i < 4; ++i) {
        const Car::SSimulationWheel& wheel = world.Car().WheelAt(i);
        EXPECT_TRUE(wheel.realTimeState.contactPresent) << i;
        EXPECT_EQ(wheel.realTimeState.contactMaterial, EPlugSurfaceMaterialId_Asphalt) << i;
        EXPECT_GT(wheel.realTimeState.contactNormalSampleCount, 0u) << i;
        EXPECT_GT(wheel.realTimeState.accumulatedContactNormal.y, 0.0f) << i;
        // The contact must also stand in currentPhysicsState, not just in realTimeState.
        EXPECT_TRUE(wheel.currentPhysicsState.contactPresent) << i;
    }
    // The counts went into the sample and were cleared for the next step.
    const Car::RuntimeClone state = world.Car().CaptureRuntimeClone();
    EXPECT_EQ(state.contacts.wheelContactCount, 0u);
    // Unlike the count, the impact buckets are still filled after the step, at both axles.
    EXPECT_GT(state.contacts.rearWheelImpactBucket, 0.0f);
    EXPECT_GT(state.contacts.frontWheelImpactBucket, 0.0f);
}

}  // namespace c_scene_vehicle_car_physics_test
