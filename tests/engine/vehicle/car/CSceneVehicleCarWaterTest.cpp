/*
 * Checks how the car answers water, by what ApplyWaterForces returns and by the force and torque
 * left on the body. The tests build a HandlingScene, flood it to a chosen height, then call the
 * water step directly or run a whole force model. The surface height against the box's -0.5 to 0.5
 * span decides the depth, so it must be set before the call under test.
 */
#include "engine/physics/water/WaterOccupancyGrid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_water_test {

using car_test::GroundRequest;
using car_test::HandlingScene;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;

// Water everywhere up to the surface height. The car's water box reaches
// from -0.5 to 0.5.
void Flood(HandlingScene& scene, float surfaceHeight)
{
    // No cell is filled in here; it is the outside value that makes the water reach everywhere.
    WaterOccupancyGrid grid;
    grid.cellSize = {1.0f, 1.0f};
    grid.outside = WaterOccupancy::Water;
    scene.scene.collisionZone.ConfigureWater(grid, surfaceHeight, -1000.0f);
}

TEST(CSceneVehicleCarWater, DeepWaterCancelsTheCurrentForceAndLifts)
{
    HandlingScene scene;
    scene.tuning.water.buoyancyForce = 3.0f;
    EXPECT_EQ(scene.car->ApplyWaterForces({0.0f, -10.0f, 0.0f}), 0);
    Flood(scene, 1.0f);
    EXPECT_EQ(scene.car->ApplyWaterForces({0.0f, -10.0f, 0.0f}), 1);
    // The 10 cancels the downward force passed in and the buoyancy setting enters as -3, so 7 is
    // left.
    ExpectSameBits(scene.Force(), {0.0f, -3.0f + 10.0f, 0.0f});
}

TEST(CSceneVehicleCarWater, ShallowWaterIsNoWater)
{
    HandlingScene scene;
    // The box's bottom at -0.5 is 0.4 under this surface, yet the call still returns 0.
    Flood(scene, -0.1f);
    EXPECT_EQ(scene.car->ApplyWaterForces({0.0f, -10.0f, 0.0f}), 0);
}

TEST(CSceneVehicleCarWater, AFastFallIntoWaterSplashesInsteadOfFloating)
{
    HandlingScene scene;
    Flood(scene, 0.2f);
    scene.body.dyna.SetLinearSpeed({0.0f, -60.0f, 0.0f});
    EXPECT_EQ(scene.car->ApplyWaterForces({0.0f, -10.0f, 0.0f}), 0);
    EXPECT_TRUE(scene.car->WaterSplashPending());
    ExpectSameBits(scene.Force(), GmVec3::Zero());
}

TEST(CSceneVehicleCarWater, SlipResponseSkipsThePitchTorqueInWater)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_SlipResponse;
    scene.tuning.slipResponse.longitudinalTorqueScale = 0.5f;
    scene.BindConstant(scene.tuning.slipResponse.accelFromSpeedCurve, 10.0f);
    scene.SetControls(1.0f, 0.0f, 0.0f);
    Flood(scene, 1.0f);
    int slipFlag = 0;
    float surfaceFeedback = 0.0f;
    scene.car->ComputeForcesModel5(GroundRequest({0.0f, 0.0f, 5.0f}, HandlingScene::Concrete), slipFlag,
                                   surfaceFeedback);
    // With full throttle, a curve reading 10 and a torque scale of 0.5, x stays exactly zero.
    EXPECT_EQ(scene.Torque().x, 0.0f);
    EXPECT_TRUE(scene.car->CaptureRuntimeClone().controls.noGroundFrictionGuard);
}

}  // namespace c_scene_vehicle_car_water_test
