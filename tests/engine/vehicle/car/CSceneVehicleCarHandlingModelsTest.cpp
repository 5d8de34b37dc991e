/*
 * Runs complete handling models through ComputeSelectedHandlingForces, which picks the model from
 * the tuning, and checks what a step leaves on the car. The tests fill in the tuning and the
 * controls, build a request with GroundRequest and then read the force and torque gathered on the
 * body, the feedback outputs and the car's own state. That state, the slip memory, the radius
 * steering phase and the burnout phase, lasts from one step to the next, so several tests seed it
 * through EditState to start in the middle of a manoeuvre. Expected forces assume that curves are
 * bound to constants, which keeps the sums short enough to do by hand.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_handling_models_test {

using car_test::EditState;
using car_test::GroundRequest;
using car_test::HandlingScene;
using gm_test::Bits;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;

// The results that the selected model hands back through reference arguments. They start at zero,
// so a model that writes nothing reads as "no slip, no feedback".
struct ModelOutputs {
    int slipFlag = 0;
    float surfaceFeedback = 0.0f;
};

ModelOutputs RunSelected(HandlingScene& scene, const Car::LegacyForceRequest& request)
{
    ModelOutputs out;
    scene.car->ComputeSelectedHandlingForces(scene.tuning, request, out.slipFlag, out.surfaceFeedback);
    return out;
}

// Each model leaves its own trace on a car without ground: model 3 touches
// nothing, model 4 clears every slip, model 5 clears the slip memory only,
// model 6 takes the body's pose as its burnout frame.
TEST(CSceneVehicleCarHandlingSelection, TheTuningsModelValuePicksTheModel)
{
    struct Case {
        u8 model;
        bool wheelsSlipping;
        bool slipActive;
        bool frameCaptured;
    };
    // The model numbers in the comment above are one higher than the values stored in the tuning:
    // value 3 is the model that clears every slip, 4 clears only the slip memory, and 5 clears the
    // slip memory and captures the frame. Values 0 to 2 leave no trace, and neither does 200,
    // which shows that a value outside the known models is harmless to this state.
    const Case cases[] = {
        {0, true, true, false},  {1, true, true, false},  {2, true, true, false}, {3, false, false, false},
        {4, true, false, false}, {5, true, false, true},  {200, true, true, false},
    };
    for (const Case& c : cases) {
        HandlingScene scene;
        scene.tuning.handlingModel = static_cast<CSceneVehicleCarHandlingModel>(c.model);
        GmIso4 pose;
        pose.SetIdentity();
        // An x of 5 serves as a marker: the burnout frame only holds it if the model copied the
        // body's pose.
        pose.translation = {5.0f, 0.0f, 0.0f};
        scene.body.dyna.SetLocation(pose);
        // Every slip flag starts as set, since clearing a flag that is already clear would leave
        // nothing to see.
        EditState(*scene.car, [](Car::RuntimeClone& clone) {
            clone.slipMemory.active = true;
            for (Car::SSimulationWheel& wheel : clone.wheels) {
                wheel.realTimeState.slipping = true;
            }
        });
        Car::LegacyForceRequest request = GroundRequest({0.0f, 0.0f, 5.0f}, HandlingScene::Concrete);
        // Taking the ground away keeps the tyre forces from setting slip flags again and hiding
        // what the model cleared.
        request.hasGroundMaterial = false;
        RunSelected(scene, request);
        EXPECT_EQ(scene.car->WheelAt(0).realTimeState.slipping, c.wheelsSlipping) << int{c.model};
        EXPECT_EQ(scene.car->SlipMemory().active, c.slipActive) << int{c.model};
        EXPECT_EQ(scene.car->GearedDrive().frameIso.translation.x == 5.0f, c.frameCaptured) << int{c.model};
    }
}

TEST(CSceneVehicleCarHandlingModel3, TheStandardModelAppliesOnlyTheSuspension)
{
    // Both models get the same tuning, contacts and controls, so the zero result of the standard
    // model comes from the model itself and not from a scene with nothing to push.
    for (const CSceneVehicleCarHandlingModel model :
         {CSceneVehicleCarHandlingModel_Standard, CSceneVehicleCarHandlingModel_Lateral}) {
        HandlingScene scene;
        scene.tuning.handlingModel = model;
        scene.tuning.gearedDrive.lateralForceScale = 2.0f;
        // A limit of 100 is far above the side request of 1 per wheel, so no wheel clips and the
        // forces stay exact.
        scene.BindConstant(scene.tuning.maxSideFrictionFromSpeedCurve, 100.0f);
        scene.BindConstant(scene.tuning.slipResponse.accelFromSpeedCurve, 6.0f);
        scene.TouchAll(EPlugSurfaceMaterialId_Concrete);
        scene.SetControls(1.0f, 0.0f, 0.5f);
        RunSelected(scene, GroundRequest({1.0f, 0.0f, 5.0f}, HandlingScene::Concrete));
        // At its rest absorb the suspension pushes with exactly nothing.
        if (model == CSceneVehicleCarHandlingModel_Standard) {
            ExpectSameBits(scene.Force(), GmVec3::Zero());
            ExpectSameBits(scene.Torque(), GmVec3::Zero());
        } else {
            // Four wheels of side grip -2 * 0.5 * 1 each, and the drive 6.
            EXPECT_EQ(scene.Force().x, -4.0f);
            EXPECT_EQ(scene.Force().z, 6.0f);
        }
    }
}

TEST(CSceneVehicleCarHandlingModel3, RollingBackwardsOnlyAFreeWheelingCarIsBrakedByTheAccelerator)
{
    for (const bool freeWheeling : {false, true}) {
        HandlingScene scene;
        scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_Lateral;
        scene.tuning.gearedDrive.forwardAccelBase = 20.0f;
        scene.tuning.gearedDrive.forwardAccelSpeedCoef = 1.0f;
        scene.SetControls(1.0f, 0.0f, 0.0f);
        scene.car->VehicleFreeWheelingSet(freeWheeling ? 1 : 0);
        const ModelOutputs out = RunSelected(scene, GroundRequest({0.0f, 0.0f, -4.0f}, HandlingScene::Concrete));
        // The size is the base 20 plus the speed coefficient 1 times the speed 4. The sign is
        // negative because the force opposes a backward roll; braking while rolling forwards
        // reports a positive feedback, as the model 4 test below shows.
        EXPECT_EQ(out.surfaceFeedback, freeWheeling ? -24.0f : 0.0f) << freeWheeling;
    }
}

TEST(CSceneVehicleCarHandlingModel4, ACappedBrakeWhileIdleStartsDirectInputAndSlipsEveryWheel)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_RadiusSteering;
    scene.tuning.gearedDrive.forwardAccelBase = 20.0f;
    // The brake's base demand of 20 is far over this cap of 5. It is the clipping that starts the
    // direct input phase, and the reported feedback is the capped 5.
    scene.tuning.gearedDrive.forwardAccelCap = 5.0f;
    scene.SetControls(0.0f, 1.0f, -0.5f);
    const ModelOutputs out = RunSelected(scene, GroundRequest({0.0f, 0.0f, 8.0f}, HandlingScene::Concrete));
    EXPECT_EQ(out.surfaceFeedback, 5.0f);
    const Car::SRadiusSteeringState& radius = scene.car->RadiusSteering();
    EXPECT_EQ(radius.phase, CSceneVehicleCarRadiusSteeringPhase_DirectInput);
    EXPECT_EQ(radius.steerAngle, 0.0f);
    // Only the sign of the steering input -0.5 is remembered, so that a later step can tell when
    // the driver steers the other way. The angle itself starts from zero.
    EXPECT_EQ(radius.previousSteerSign, -1.0f);
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_TRUE(scene.car->WheelAt(i).realTimeState.slipping) << i;
    }
    EXPECT_TRUE(scene.car->SlipMemory().active);
}

TEST(CSceneVehicleCarHandlingModel4, ReleasingTheSteeringCapturesTheSlipAngleUntilItCrossesZero)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_RadiusSteering;
    scene.tuning.radiusSteering.captureExitSideSpeedMax = 0.5f;
    scene.tuning.radiusSteering.capturedAngleRate = 1.0f;
    // Starting in DirectInput with a remembered steer sign stands in for an earlier capped brake,
    // so the release can be tested without first running one.
    EditState(*scene.car, [](Car::RuntimeClone& c) {
        c.radiusSteering.phase = CSceneVehicleCarRadiusSteeringPhase_DirectInput;
        c.radiusSteering.previousSteerSign = 1.0f;
    });
    scene.SetControls(0.0f, 0.0f, 0.0f);
    // The side speed of 2 is well above captureExitSideSpeedMax, which leaves the sign change of
    // the angle as the way out of the capture.
    const GmVec3 speed{2.0f, 0.0f, 6.0f};
    RunSelected(scene, GroundRequest(speed, HandlingScene::Concrete));
    EXPECT_EQ(scene.car->RadiusSteering().phase, CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle);
    // The captured angle is the direction of travel, atan2(2, 6), about 0.32 radians. The expected
    // value uses the engine's own CIatan2, because another atan2 may differ in the last bit and
    // this comparison allows no difference.
    EXPECT_EQ(Bits(scene.car->RadiusSteering().steerAngle), Bits(CIatan2(2.0f, 6.0f)));
    EXPECT_TRUE(scene.car->SlipMemory().active);

    // Steering hard the other way turns the angle past zero: back to idle.
    EditState(*scene.car, [](Car::RuntimeClone& c) { c.radiusSteering.steerAngle = 1.0e-4f; });
    scene.SetControls(0.0f, 0.0f, -1.0f);
    RunSelected(scene, GroundRequest(speed, HandlingScene::Concrete));
    EXPECT_EQ(scene.car->RadiusSteering().phase, CSceneVehicleCarRadiusSteeringPhase_Idle);
    EXPECT_EQ(scene.car->RadiusSteering().steerAngle, 0.0f);
    EXPECT_FALSE(scene.car->SlipMemory().active);
}

TEST(CSceneVehicleCarHandlingModel5, ThePitchTorqueIsCapped)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_SlipResponse;
    scene.tuning.slipResponse.rolloverTorqueCap = 3.0f;
    scene.tuning.slipResponse.longitudinalTorqueScale = 0.5f;
    scene.BindConstant(scene.tuning.slipResponse.accelFromSpeedCurve, 10.0f);
    scene.SetControls(1.0f, 0.0f, 0.0f);
    RunSelected(scene, GroundRequest({0.0f, 0.0f, 5.0f}, HandlingScene::Concrete));
    // The cap limits only the torque. The full drive of 10 still reaches the body, while the pitch
    // torque uses 3 instead of 10 and is then scaled by 0.5 to -1.5.
    EXPECT_EQ(scene.Force().z, 10.0f);
    EXPECT_EQ(scene.Torque().x, -3.0f * 0.5f);
}

TEST(CSceneVehicleCarHandlingModel5, AShortCarReadsOnlyTheWheelsItHas)
{
    HandlingScene scene;
    // With two wheels, any loop in the model that assumed four would read past the wheels in use,
    // so the step has to go by the car's wheel count.
    scene.car->SetWheelCount(2);
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_SlipResponse;
    // A non-zero scale and a side speed of 3 give each wheel a real request, which is needed for
    // it to clip against a limit of zero.
    scene.tuning.gearedDrive.lateralForceScale = 4.0f;
    scene.SetControls(1.0f, 0.0f, 0.0f);
    RunSelected(scene, GroundRequest({3.0f, 0.0f, 5.0f}, HandlingScene::Concrete));
    // Both wheels clip against an unbound (zero) limit.
    EXPECT_TRUE(scene.car->SlipMemory().active);
}

TEST(CSceneVehicleCarHandlingModel6, AZeroSideForceScaleStillRunsTheContactWheelStep)
{
    // SlipResponse runs as the contrast: with the same contact and the same stored force it must
    // leave no torque, so the torque seen under GearedDrive comes from that model's own contact
    // wheel step.
    for (const CSceneVehicleCarHandlingModel model :
         {CSceneVehicleCarHandlingModel_SlipResponse, CSceneVehicleCarHandlingModel_GearedDrive}) {
        HandlingScene scene;
        scene.tuning.handlingModel = model;
        scene.tuning.gearedDrive.lateralForceScale = 0.0f;
        // Only wheel 0 touches, which leaves a single lever arm in the sum and makes the torque
        // easy to check.
        scene.Touch(0, EPlugSurfaceMaterialId_Concrete);
        scene.car->WheelAt(0).realTimeState.latestContactPoint = {1.0f, 0.0f, 0.0f};
        // The previous step's force, as the feedback tail stores it.
        EditState(*scene.car, [](Car::RuntimeClone& c) { c.gearedDrive.scaledCurrentForce = {0.0f, 2.0f, 0.0f}; });
        Car::LegacyForceRequest request = GroundRequest({0.0f, 0.0f, 5.0f}, HandlingScene::Concrete);
        // The contact step needs a touching wheel but no ground material. Leaving the material out
        // keeps the ground forces from adding to the torque.
        request.hasGroundMaterial = false;
        RunSelected(scene, request);
        // lever (1, 0, 0) cross (0, -10, 0), negated, times the z scale 0.1.
        EXPECT_EQ(scene.Torque().z, model == CSceneVehicleCarHandlingModel_GearedDrive ? 10.0f * 0.1f : 0.0f);
    }
}

TEST(CSceneVehicleCarHandlingModel6, ADonutStepAppliesOnlyTheDonutsForces)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
    // The side scale and the drive curve would both push the car on the normal path. Zero force
    // and torque at the end therefore show that the donut step replaced that path.
    scene.tuning.gearedDrive.lateralForceScale = 2.0f;
    scene.BindConstant(scene.tuning.slipResponse.accelFromSpeedCurve, 10.0f);
    scene.TouchAll(EPlugSurfaceMaterialId_Concrete);
    EditState(*scene.car, [](Car::RuntimeClone& c) {
        c.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_CircularDrift;
        c.gearedDrive.burnoutDirection = 1.0f;
    });
    // The brake is released: the drift ends before any force and carries
    // on as a timed spin from this tick.
    scene.SetControls(1.0f, 0.0f, 0.5f);
    Car::LegacyForceRequest request = GroundRequest({1.0f, 0.0f, 5.0f}, HandlingScene::Concrete);
    request.visualSteerYaw = 0.3f;
    RunSelected(scene, request);
    ExpectSameBits(scene.Force(), GmVec3::Zero());
    ExpectSameBits(scene.Torque(), GmVec3::Zero());
    EXPECT_EQ(scene.car->GearedDrive().burnoutPhase, CSceneVehicleCarBurnoutPhase_TimedSpin);
    // The start tick has to be the tick of this step, since the timed spin measures its length
    // from it.
    EXPECT_EQ(scene.car->GearedDrive().burnoutStartTick, 1000u);
}

TEST(CSceneVehicleCarHandlingModel6, BeyondTheSpeedLimitABrakingForceGrowsByTheLimitForce)
{
    struct Case {
        float brake;
        float force;
    };
    // Braking: (0 - 20) - 10; coasting: net 0 is replaced by -10.
    const Case cases[] = {{1.0f, -30.0f}, {0.0f, -10.0f}};
    for (const Case& c : cases) {
        HandlingScene scene;
        scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
        // The request moves at 12, over this norm of 10, which is what brings the limit force in.
        scene.tuning.engineSpeedNorm = 10.0f;
        scene.tuning.gearedDrive.forwardAccelBase = 20.0f;
        scene.tuning.gearedDrive.speedLimitForce = 10.0f;
        scene.TouchAll(EPlugSurfaceMaterialId_Concrete);
        scene.SetControls(0.0f, c.brake, 0.0f);
        RunSelected(scene, GroundRequest({0.0f, 0.0f, 12.0f}, HandlingScene::Concrete));
        EXPECT_EQ(scene.Force().z, c.force) << c.brake;
    }
}

TEST(CSceneVehicleCarHandlingModel6, OnDirtTheSlideRunsOncePerContactingWheelForEverySlippingWheel)
{
    HandlingScene scene;
    scene.tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
    scene.tuning.gearedDrive.lateralForceScale = 1.0f;
    // A norm of 100 keeps the speed of 8 well below the limit, so no limit force mixes with the
    // slides along z.
    scene.tuning.engineSpeedNorm = 100.0f;
    scene.TouchAll(EPlugSurfaceMaterialId_Dirt);
    // The slide pushes only for slipping wheels, so all four are marked before the step.
    EditState(*scene.car, [](Car::RuntimeClone& c) {
        for (Car::SSimulationWheel& wheel : c.wheels) {
            wheel.realTimeState.slipping = true;
        }
    });
    scene.SetControls(1.0f, 0.0f, 0.0f);
    const GmVec3 speed{2.0f, 0.0f, 8.0f};
    RunSelected(scene, GroundRequest(speed, HandlingScene::Dirt));

    // The side limit reads 0, so every wheel keeps slipping and its side
    // force is a signed zero: only the slides push along z.
    const GmVec3 unit = SceneVehicleMath::NormalizeOr(speed, {0.0f, 0.0f, 1.0f}, 1.0e-10f);
    // The expected forces come from the same builder the model uses, with the controls unchanged
    // since the run. The test is therefore about how often and in what order they are applied, not
    // about their formula.
    const Car::DirtSlideForces forces = scene.car->BuildDirtSlideForces(scene.tuning, speed, unit);
    float z = 0.0f;
    // Four contacting wheels times four slipping wheels make sixteen pushes, eight with the front
    // force and eight with the rear one. They are added one at a time in the model's order,
    // because multiplying by eight could round differently and the check compares bits.
    for (u32 step = 0; step < 4; ++step) {
        for (u32 wheel = 0; wheel < 4; ++wheel) {
            z = z + (wheel < 2 ? forces.front.z : forces.rear.z);
        }
        z = z + 0.0f;
    }
    EXPECT_EQ(Bits(scene.Force().z), Bits(z + 0.0f));
}

}  // namespace c_scene_vehicle_car_handling_models_test
