/*
 * Exercises the force step of a car and the helpers around it: ground material, slope adherence,
 * speed cap, side speed kill and air control. A HandlingScene supplies car, body and tuning; a
 * test sets speeds, contacts and controls, runs ComputeForces or one helper, and reads speed,
 * force and torque off the body. ComputeForces handles a race only after BeginRaceSimulation, and
 * a full step clears the wheel contacts, so Touch has to come before it. Several expected values
 * repeat the float arithmetic in its exact order, because they are compared by bits.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace c_scene_vehicle_car_compute_forces_test {

using car_test::EditState;
using car_test::HandlingScene;
using gm_test::Bits;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;

// Makes speeds, force and torque all nonzero, so that zeros found afterwards are the work of the
// step.
void SetBodyMoving(HandlingScene& scene, const GmVec3& speed)
{
    scene.body.dyna.SetLinearSpeed(speed);
    scene.body.dyna.SetAngularSpeed({0.5f, 0.25f, 0.125f});
    scene.body.dyna.SetForce({0.0f, -10.0f, 0.0f});
    scene.body.dyna.SetTorque({1.0f, 0.0f, 0.0f});
}

void ExpectFrozen(HandlingScene& scene)
{
    ExpectSameBits(scene.body.dyna.GetLinearSpeed(), GmVec3::Zero());
    ExpectSameBits(scene.body.dyna.GetAngularSpeed(), GmVec3::Zero());
    ExpectSameBits(scene.Force(), GmVec3::Zero());
    ExpectSameBits(scene.Torque(), GmVec3::Zero());
}

TEST(CSceneVehicleCarComputeForces, ACarFreezesUntilTheRaceStartsAndWithoutAWaterBox)
{
    HandlingScene scene;
    SetBodyMoving(scene, {1.0f, 2.0f, 3.0f});
    scene.car->AddVehicleImpulse({0.0f, 4.0f, 0.0f});
    scene.car->ComputeForces(0.01f);
    ExpectFrozen(scene);
    // The queued impulse is discarded too; otherwise it would push the car once the race began.
    ExpectSameBits(scene.car->CaptureRuntimeClone().forceAccumulators.impulse, GmVec3::Zero());

    scene.car->BeginRaceSimulation();
    // Negative extents mean there is no box. The race has started by now, so the missing box alone
    // causes the freeze.
    scene.car->SetWaterBoxLocal({{0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}});
    EXPECT_FALSE(scene.car->HasWaterBox());
    // The first step zeroed the body, so it has to be set moving again or the second check would
    // prove nothing.
    SetBodyMoving(scene, {1.0f, 2.0f, 3.0f});
    scene.car->ComputeForces(0.01f);
    ExpectFrozen(scene);
}

TEST(CSceneVehicleCarComputeForces, WithoutWheelIntegrationTheContactScratchSurvivesAndNoForceIsAdded)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_Lateral;
    scene.car->BeginRaceSimulation();
    // With this flag off, the step ends before the part that clears the contacts. The next test
    // shows the opposite, where the contact is gone afterwards.
    EditState(*scene.car, [](Car::RuntimeClone& c) { c.integration.integrateWheels = false; });
    scene.Touch(0, EPlugSurfaceMaterialId_Concrete);
    scene.body.dyna.SetLinearSpeed({0.0f, 0.0f, 5.0f});
    scene.car->ComputeForces(0.01f);
    EXPECT_TRUE(scene.car->WheelAt(0).realTimeState.contactPresent);
    ExpectSameBits(scene.Force(), GmVec3::Zero());
}

TEST(CSceneVehicleCarComputeForces, ZeroHorizontalSpeedKeepsOnlyTheVerticalSpeedAndNoForce)
{
    HandlingScene scene;
    scene.car->BeginRaceSimulation();
    EditState(*scene.car, [](Car::RuntimeClone& c) { c.integration.zeroHorizontalSpeed = true; });
    scene.body.dyna.SetLinearSpeed({3.0f, -2.0f, 5.0f});
    scene.Touch(0, EPlugSurfaceMaterialId_Concrete);
    scene.car->ComputeForces(0.01f);
    ExpectSameBits(scene.body.dyna.GetLinearSpeed(), {0.0f, -2.0f, 0.0f});
    // Coasting friction would have pushed against the speed.
    ExpectSameBits(scene.Force(), GmVec3::Zero());
    // The feedback tail still ran: the scratch is cleared for the next step.
    EXPECT_FALSE(scene.car->WheelAt(0).realTimeState.contactPresent);
}

TEST(CSceneVehicleCarGroundMaterial, WheelZerosMaterialCountsForEveryTouchingWheel)
{
    struct Case {
        const char* name;
        bool wheel0;
        bool wheel1;
        CSceneVehicleMaterial::SBlendableVals expected;
        int hasMaterial;
    };
    // Wheel 1 stands on ice in both contact cases, yet ice is never the expected result. With
    // wheel 0 in the air its contribution is taken as concrete, and with wheel 0 on dirt it is
    // taken as dirt.
    const Case cases[] = {
        {"no contact", false, false, {0.0f, 0.0f, 0.0f, 0.0f}, 0},
        {"wheel 0 airborne, wheel 1 on ice", false, true, HandlingScene::Concrete, 1},
        {"wheel 0 on dirt, wheel 1 on ice", true, true, HandlingScene::Dirt, 1},
    };
    for (const Case& c : cases) {
        HandlingScene scene;
        if (c.wheel0) {
            scene.Touch(0, EPlugSurfaceMaterialId_Dirt);
        } else {
            // A stale material on an airborne wheel 0 does not count.
            scene.car->WheelAt(0).realTimeState.contactMaterial = EPlugSurfaceMaterialId_Dirt;
        }
        if (c.wheel1) {
            scene.Touch(1, EPlugSurfaceMaterialId_Ice);
        }
        // Both outputs start with values no case expects, so the case without contact passes only
        // if zeros are really written.
        CSceneVehicleMaterial::SBlendableVals vals{1.0f, 1.0f, 1.0f, 1.0f};
        int hasMaterial = 7;
        scene.car->ComputeVehicleGroundMaterialVals(vals, hasMaterial);
        EXPECT_EQ(hasMaterial, c.hasMaterial) << c.name;
        EXPECT_EQ(Bits(vals.x), Bits(c.expected.x)) << c.name;
        EXPECT_EQ(Bits(vals.y), Bits(c.expected.y)) << c.name;
        EXPECT_EQ(Bits(vals.z), Bits(c.expected.z)) << c.name;
        EXPECT_EQ(Bits(vals.w), Bits(c.expected.w)) << c.name;
    }
}

TEST(CSceneVehicleCarGroundMaterial, TheSumIsDividedByTheTouchingWheelCount)
{
    // Three is the count whose inverse rounds; the others are exact.
    for (u32 touching = 1; touching <= 4; ++touching) {
        HandlingScene scene;
        ASSERT_GE(scene.car->WheelGetCount(), touching);
        for (u32 i = 0; i < touching; ++i) {
            scene.Touch(i, EPlugSurfaceMaterialId_Dirt);
        }
        CSceneVehicleMaterial::SBlendableVals sum{0.0f, 0.0f, 0.0f, 0.0f};
        for (u32 i = 0; i < touching; ++i) {
            // Adds one wheel at a time from zero, since a single multiplication by the count could
            // round differently.
            sum = {sum.x + HandlingScene::Dirt.x, sum.y + HandlingScene::Dirt.y, sum.z + HandlingScene::Dirt.z,
                   sum.w + HandlingScene::Dirt.w};
        }
        // Scaling by the rounded inverse can differ in the last bit from dividing by the count,
        // and the comparison is by bits.
        const float inverse = 1.0f / static_cast<float>(touching);
        CSceneVehicleMaterial::SBlendableVals vals;
        int hasMaterial = 0;
        scene.car->ComputeVehicleGroundMaterialVals(vals, hasMaterial);
        EXPECT_EQ(hasMaterial, 1) << touching;
        EXPECT_EQ(Bits(vals.x), Bits(sum.x * inverse)) << touching;
        EXPECT_EQ(Bits(vals.y), Bits(sum.y * inverse)) << touching;
        EXPECT_EQ(Bits(vals.z), Bits(sum.z * inverse)) << touching;
        EXPECT_EQ(Bits(vals.w), Bits(sum.w * inverse)) << touching;
    }
}

TEST(CSceneVehicleCarGroundMaterial, WithoutContactTheSlopeComesFromGravityAlone)
{
    HandlingScene scene;
    scene.tuning.bodyAirResponse.slopeAdherence1Min = 0.5f;
    scene.tuning.bodyAirResponse.slopeAdherence1Max = 1.0f;
    scene.tuning.bodyAirResponse.slopeAdherence2Min = 0.9f;
    scene.tuning.bodyAirResponse.slopeAdherence2Max = 0.95f;
    float first = 1.0f;
    float second = 1.0f;
    // Zero gravity has no direction to take a cosine from; both factors come out as 1.
    scene.car->GetSlopeAdherence({0.0f, 0.0f, 0.0f}, first, second);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 1.0f);
    // Tilted by 60 degrees: the cosine 0.5 sits at the first ramp's foot.
    scene.car->GetSlopeAdherence({8.660254f, -5.0f, 0.0f}, first, second);
    // The length is sqrt(25 + 75) = 10, so the cosine is -5 / 10 and its magnitude about 0.5. The
    // division is done in double and rounded once to float; the first factor is compared through
    // the blend because that rounding may leave the cosine slightly off 0.5.
    const float squared = (-5.0f * -5.0f + 8.660254f * 8.660254f) + 0.0f * 0.0f;
    const float slope = std::fabs(Binary32::FromDouble(-5.0 / static_cast<double>(CIsqrt(squared))));
    EXPECT_EQ(Bits(first), Bits(scene_vehicle_car::SlopeAdherenceBlend(slope, 0.5f, 1.0f)));
    // 0.5 lies below the second ramp's lower end of 0.9, so that factor is 0.
    EXPECT_EQ(second, 0.0f);
}

TEST(CSceneVehicleCarSpeedCap, ASpeedOfExactlyTheCapIsKeptAndAboveItScaledThroughADouble)
{
    HandlingScene scene;
    scene.car->ConfigureSimulationLimits(10.0f, 10.0f);
    // Its length is exactly sqrt(36 + 64) = 10, the cap itself.
    GmVec3 speed{6.0f, 0.0f, 8.0f};
    scene.car->ClampLinearSpeed(speed);
    ExpectSameBits(speed, {6.0f, 0.0f, 8.0f});

    speed = {3.0f, 1.0f, 13.0f};
    scene.car->ClampLinearSpeed(speed);
    // The squares add up to 179, a length of about 13.38, so the scale is about 0.747 and the
    // speed becomes roughly (2.24, 0.75, 9.72). The order of the sum and the division in double
    // are part of the expected bits.
    const float scale = Binary32::FromDouble(10.0 / static_cast<double>(CIsqrt(169.0f + (1.0f + 9.0f))));
    ExpectSameBits(speed, {3.0f * scale, 1.0f * scale, 13.0f * scale});
    // The clamp writes the body's speed as well as the argument, so calling it has an effect
    // beyond the vector passed in.
    ExpectSameBits(scene.body.dyna.GetLinearSpeed(), speed);
}

TEST(CSceneVehicleCarSideSpeedKill, ATaggedContactKillsSideSpeedOnlyForANegativeScaleButAlwaysResetsAirMemory)
{
    // A scale of 0 is the boundary: it keeps the side speed of 2, while -1 removes it. The air
    // memory takes the scene's tick, 2000, in both cases.
    for (const float scale : {-1.0f, 0.0f}) {
        HandlingScene scene(2000);
        scene.tuning.gearedDrive.lateralForceScale = scale;
        scene.car->BeginRaceSimulation();
        scene.Touch(0, EPlugSurfaceMaterialId_Concrete);
        scene.car->WheelAt(0).killsLateralSpeedOnContact = true;
        scene.body.dyna.SetLinearSpeed({2.0f, 0.0f, 5.0f});
        scene.car->ComputeForces(0.01f);
        EXPECT_EQ(scene.body.dyna.GetLinearSpeed().x, scale < 0.0f ? 0.0f : 2.0f) << scale;
        EXPECT_EQ(scene.car->CaptureRuntimeClone().airControl.memoryTick, 2000u) << scale;
    }
}

TEST(CSceneVehicleCarAirControl, SteeringAgainstTheRememberedYawBelowTheThresholdKeepsItUntripled)
{
    struct Case {
        float rememberedYaw;
        float torqueY;
        float targetYaw;
    };
    // Against the memory (negative yaw, steering right) at a yaw rate under
    // pi: the memory holds and the damping stays single, 2 * 2 + 2 * 0.5.
    // With the memory: tripled, 6 * 6 + 6 * 0.5.
    const Case cases[] = {{-1.0f, 5.0f, -1.0f}, {1.0f, 39.0f, -2.0f}};
    for (const Case& c : cases) {
        HandlingScene scene;
        scene.tuning.bodyAirResponse.airControlMemoryTickWindow = 500;
        scene.SetControls(0.0f, 0.0f, 0.5f);
        EditState(*scene.car, [&](Car::RuntimeClone& clone) {
            // The memory is 100 ticks old at tick 1000, well inside the window of 500.
            clone.airControl.memoryTick = 900;
            clone.airControl.memoryAngular = {0.0f, c.rememberedYaw, 0.0f};
        });
        scene.car->ComputeAirControl({0.0f, -2.0f, 0.0f}, 1000, 0, 0);
        // The yaw in memory is also given to the body as its angular speed. The first case leaves
        // it at -1, the second replaces 1 with -2.
        EXPECT_EQ(scene.car->CaptureRuntimeClone().airControl.memoryAngular.y, c.targetYaw) << c.rememberedYaw;
        EXPECT_EQ(scene.body.dyna.GetAngularSpeed().y, c.targetYaw) << c.rememberedYaw;
        EXPECT_EQ(scene.Torque().y, c.torqueY) << c.rememberedYaw;
    }
}

TEST(CSceneVehicleCarAirControl, PastTheMemoryWindowOnlyTheAirDampingActs)
{
    HandlingScene scene;
    // The memory is again 100 ticks old, but now past a window of 50, so the body keeps its own
    // yaw rate of 7. The torque of 5 is the untripled amount seen in the test above.
    scene.tuning.bodyAirResponse.airControlMemoryTickWindow = 50;
    EditState(*scene.car, [](Car::RuntimeClone& clone) { clone.airControl.memoryTick = 900; });
    scene.body.dyna.SetAngularSpeed({0.0f, 7.0f, 0.0f});
    scene.car->ComputeAirControl({0.0f, -2.0f, 0.0f}, 1000, 0, 0);
    EXPECT_EQ(scene.body.dyna.GetAngularSpeed().y, 7.0f);
    EXPECT_EQ(scene.Torque().y, 5.0f);
    // On the ground nothing damps.
    scene.ClearForces();
    scene.car->ComputeAirControl({0.0f, -2.0f, 0.0f}, 1000, 1, 0);
    EXPECT_EQ(scene.Torque().y, 0.0f);
}

}  // namespace c_scene_vehicle_car_compute_forces_test
