/*
 * Drives the steering, engine, gearbox and wheel visuals in small time steps and checks the state
 * that results. The usual path is to capture a RuntimeClone, edit it, restore it, run one method
 * and capture again; edits to the clone do not reach the car until RestoreRuntimeClone.
 * GiveGearTables supplies the shift tables, and contact on wheel 0 puts the car on the ground for
 * the engine. Two engine models are covered: the legacy one the fixture starts with and the geared
 * one chosen through handlingModel.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/CarFixture.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace c_scene_vehicle_car_powertrain_test {

using car_test::CarWithWheels;
using gm_test::Bits;
using Car = CSceneVehicleCar;

// The thresholds are the same for all gears, up at 0.5 and down at 0.2, so a test can work out a
// shift without knowing which threshold entry is read. The ratios do differ, falling from 1.0 to
// 0.4.
void GiveGearTables(CSceneVehicleCarTuning& tuning)
{
    CSceneVehicleCarTransmissionTuning& transmission = tuning.gearedDrive.transmission;
    transmission.gearSpeedRatio = {1.0f, 1.0f, 0.8f, 0.6f, 0.5f, 0.4f};
    transmission.upshiftThreshold = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    transmission.downshiftThreshold = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
}

TEST(CSceneVehicleCarSteering, WithoutSlewRateTheSteeringJumps)
{
    CarWithWheels fixture;
    fixture.tuning.steering.slewRate = 0.0f;
    fixture.car->ApplyControlInput({0.0f, 0.0f, -0.75f});
    // With a rate of 0 the step length plays no part: one call takes the steering all the way to
    // the control value.
    fixture.car->UpdateCurrentSteering(fixture.tuning, 0.01f);
    EXPECT_EQ(fixture.car->CaptureRuntimeClone().controls.currentSteering, -0.75f);
}

TEST(CSceneVehicleCarSteering, TheSlewMovesAtMostItsRateAndNeverOvershoots)
{
    CarWithWheels fixture;
    fixture.tuning.steering.slewRate = 20.0f;
    // Steering carries over from one control value to the next. At a rate of 20 and a step of 0.01
    // it moves at most 0.2 per call; the longest move, from 1 to -0.3, needs seven calls, well
    // inside the 20 given.
    for (const float control : {1.0f, -0.3f, 0.05f}) {
        fixture.car->ApplyControlInput({0.0f, 0.0f, control});
        float previous = fixture.car->CaptureRuntimeClone().controls.currentSteering;
        for (int step = 0; step < 20; ++step) {
            fixture.car->UpdateCurrentSteering(fixture.tuning, 0.01f);
            const float current = fixture.car->CaptureRuntimeClone().controls.currentSteering;
            EXPECT_LE(std::fabs(current - previous), 0.2f + 1e-6f);
            EXPECT_LE(std::fabs(current - control), std::fabs(previous - control));
            previous = current;
        }
        // The last move must land on the control value exactly, not merely near it.
        EXPECT_EQ(previous, control);
    }
}

TEST(CSceneVehicleCarEngine, AShiftCooldownBlocksTheNextTwoSteps)
{
    CarWithWheels fixture;
    GiveGearTables(fixture.tuning);
    fixture.car->WheelAt(0).realTimeState.contactPresent = true;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    state.engine.shiftCooldown = 0.025f;
    state.engine.gearIndex = 0;
    fixture.car->RestoreRuntimeClone(state);

    // Blocked steps decrement the cooldown without a gear change; the third
    // step, at -0.005, engages gear 1.
    for (int step = 0; step < 3; ++step) {
        fixture.car->EngineIntegrate(1.0f, 0.01f);
        EXPECT_EQ(fixture.car->CaptureRuntimeClone().engine.gearIndex, step < 2 ? 0 : 1) << step;
    }
    // The shift starts a new cooldown: 0.04 replaces the -0.005 that had let it through.
    EXPECT_EQ(fixture.car->CaptureRuntimeClone().engine.shiftCooldown, 0.04f);
}

TEST(CSceneVehicleCarEngine, FreeWheelingZeroesTheEngineAndKeepsTheGear)
{
    CarWithWheels fixture;
    GiveGearTables(fixture.tuning);
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    state.engine.engineInputMemory = 5000.0f;
    state.engine.gearIndex = 3;
    fixture.car->RestoreRuntimeClone(state);
    // Free wheeling must win over the full pedal applied next: the engine value drops from 5000 to
    // 0 in one step.
    fixture.car->VehicleFreeWheelingSet(1);
    fixture.car->ApplyControlInput({1.0f, 0.0f, 0.0f});
    fixture.car->IntegrateVehicle(0.01f);
    const Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.engine.engineInputMemory, 0.0f);
    EXPECT_EQ(after.engine.gearIndex, 3);
}

TEST(CSceneVehicleCarEngine, TheLegacyGearboxStaysWithinGearsOneToFive)
{
    CarWithWheels fixture;
    GiveGearTables(fixture.tuning);
    fixture.tuning.engineSpeedNorm = 50.0f;
    fixture.car->WheelAt(0).realTimeState.contactPresent = true;
    struct Case {
        s32 gear;
        float speed;
        s32 expected;
    };
    // Weighted speed / (50 * 0.2) * ratio against up 0.5 and down 0.2.
    for (const Case& c : {Case{5, 100.0f, 5}, Case{4, 100.0f, 5}, Case{1, 0.0f, 1}, Case{2, 0.0f, 1},
                          Case{0, 0.0f, 1}, Case{1, 100.0f, 2}}) {
        // At speed 100 the scaled speed is 10 times the ratio, so at least 4 and far above 0.5,
        // yet gear 1 moves just to 2: one step shifts one gear. At speed 0 it is below 0.2, so
        // gear 2 drops to 1 while gear 1 holds.
        Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
        state.engine.gearIndex = c.gear;
        // No cooldown is left over, so each case is free to shift in its single step.
        state.engine.shiftCooldown = 0.0f;
        state.gearedDrive.localSpeed = {0.0f, 0.0f, c.speed};
        fixture.car->RestoreRuntimeClone(state);
        fixture.car->EngineIntegrate(1.0f, 0.01f);
        EXPECT_EQ(fixture.car->CaptureRuntimeClone().engine.gearIndex, c.expected) << c.gear << " at " << c.speed;
    }
}

TEST(CSceneVehicleCarEngine, OnTheGroundTheLegacyEngineFollowsTheWheels)
{
    CarWithWheels fixture;
    GiveGearTables(fixture.tuning);
    fixture.tuning.engineSpeedNorm = 50.0f;
    fixture.car->WheelAt(0).realTimeState.contactPresent = true;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    state.engine.gearIndex = 2;
    state.engine.engineInputMax = 10000.0f;
    state.engine.engineInputMemory = 1000.0f;
    state.gearedDrive.localSpeed = {1.0f, 2.0f, 3.0f};
    fixture.car->RestoreRuntimeClone(state);
    // The squares are weighted by axis, z in full, x by 0.3 and y by 0.1: sqrt(9 + 0.3 + 0.4) is
    // about 3.114. The brackets in the expected value fix the order of operations, because the
    // match is to the bit.
    const float weighted = fixture.car->TransmissionWeightedSpeed();
    EXPECT_EQ(Bits(weighted), Bits(CIsqrt((3.0f * 3.0f + (0.3f * 1.0f) * 1.0f) + (0.1f * 2.0f) * 2.0f)));
    fixture.car->EngineIntegrate(0.0f, 0.01f);
    // The target is 3.114 / 10, about 0.311, which lies between 0.2 and 0.5, so gear 2 stays. Its
    // factor is 1.0, not the 0.8 at index 2 of the ratio table. The engine value then moves 0.01 *
    // 12 of the way from 1000 to 3114, to about 1254, although the pedal is 0.
    const float target = (weighted / (50.0f * 0.2f)) * 1.0f;
    const float expected = 1000.0f + (((10000.0f * target) - 1000.0f) * 0.01f) * 12.0f;
    const Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.engine.gearIndex, 2);
    EXPECT_EQ(Bits(after.engine.engineInputMemory), Bits(expected));
}

TEST(CSceneVehicleCarEngine, AirborneTheGearedEngineOnlyFollowsThePedal)
{
    CarWithWheels fixture;
    GiveGearTables(fixture.tuning);
    fixture.tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    state.engine.engineInputMax = 6000.0f;
    state.engine.gearIndex = 0;
    state.gearedDrive.engineState = CSceneVehicleCarEngineControlState_ForwardTransition;
    // No wheel is given contact, so neither this speed nor the pedal may change the gear or the
    // engine state.
    state.gearedDrive.localSpeed = {0.0f, 0.0f, 1.0f};
    fixture.car->RestoreRuntimeClone(state);

    fixture.car->EngineIntegrate(1.0f, 0.01f);
    Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.engine.engineInputMemory, 5000.0f * 0.01f);
    EXPECT_EQ(after.gearedDrive.engineState, CSceneVehicleCarEngineControlState_ForwardTransition);
    EXPECT_EQ(after.engine.gearIndex, 0);
    // At 50 per step, 200 more steps would lead to 10050, so the value must be held at
    // engineInputMax, 6000.
    for (int step = 0; step < 200; ++step) {
        fixture.car->EngineIntegrate(1.0f, 0.01f);
    }
    EXPECT_EQ(fixture.car->CaptureRuntimeClone().engine.engineInputMemory, 6000.0f);
    // With the pedal released the value must come down to 0 and stop there rather than go
    // negative.
    for (int step = 0; step < 400; ++step) {
        fixture.car->EngineIntegrate(0.0f, 0.01f);
    }
    after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.engine.engineInputMemory, 0.0f);
    EXPECT_EQ(after.gearedDrive.engineState, CSceneVehicleCarEngineControlState_ForwardTransition);
}

TEST(CSceneVehicleCarEngine, TheGearedEngineEngagesAndShiftsThroughItsStates)
{
    CarWithWheels fixture;
    GiveGearTables(fixture.tuning);
    fixture.tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
    fixture.car->WheelAt(0).realTimeState.contactPresent = true;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    state.engine.engineInputMax = 10000.0f;
    state.engine.gearIndex = 0;
    state.gearedDrive.localSpeed = {0.0f, 0.0f, 1.0f};
    fixture.car->RestoreRuntimeClone(state);

    // Pressed at low speed: the forward transition engages gear 1.
    fixture.car->EngineIntegrate(1.0f, 0.01f);
    Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.gearedDrive.engineState, CSceneVehicleCarEngineControlState_ForwardTransition);
    EXPECT_EQ(after.engine.gearIndex, 1);
    EXPECT_EQ(after.engine.shiftCooldown, 0.025f);

    // Fast in gear 1 with the engine spinning: one gear up, a shift under way.
    after.gearedDrive.engineState = CSceneVehicleCarEngineControlState_Steady;
    after.gearedDrive.localSpeed = {0.0f, 0.0f, 8000.0f};
    // Each part goes on from the state the last one left and overrides just the fields it needs.
    // The cooldown is cleared because the 0.025 left over would block the shift.
    after.engine.shiftCooldown = 0.0f;
    after.engine.engineInputMemory = 9000.0f;
    fixture.car->RestoreRuntimeClone(after);
    fixture.car->EngineIntegrate(1.0f, 0.01f);
    after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.engine.gearIndex, 2);
    EXPECT_EQ(after.gearedDrive.engineState, CSceneVehicleCarEngineControlState_GearShift);
    EXPECT_EQ(after.gearedDrive.shiftDirection, CSceneVehicleCarShiftDirection_Up);

    // Reverse asked with the engine slow: straight into gear 0.
    after.engine.useLowSpeedGateB = true;
    after.engine.shiftCooldown = 0.0f;
    after.engine.engineInputMemory = 500.0f;
    after.gearedDrive.localSpeed = {0.0f, 0.0f, 10.0f};
    fixture.car->RestoreRuntimeClone(after);
    // engineState is still GearShift from the part before. Reverse takes the car from gear 2 to
    // gear 0 in one step, without stopping at 1.
    fixture.car->EngineIntegrate(0.0f, 0.01f);
    after = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(after.engine.gearIndex, 0);
    EXPECT_EQ(after.gearedDrive.shiftDirection, CSceneVehicleCarShiftDirection_Down);
    EXPECT_EQ(after.engine.shiftCooldown, 0.025f);
}

TEST(CSceneVehicleCarEngine, TheClampKeepsTheEngineSpeedInRange)
{
    CarWithWheels fixture;
    struct Case {
        float memory;
        float expected;
    };
    // The upper limit is the 11000 a new car has as engineInputMax. NaN also comes out at that
    // limit; a clamp written with other comparisons could let it through, since each ordered
    // comparison with NaN is false.
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{12000.0f, 11000.0f}, Case{500.0f, 500.0f},
                          Case{std::nanf(""), 11000.0f}}) {
        Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
        state.engine.engineInputMemory = c.memory;
        fixture.car->RestoreRuntimeClone(state);
        fixture.car->ClampEngineInput();
        EXPECT_EQ(fixture.car->CaptureRuntimeClone().engine.engineInputMemory, c.expected) << c.memory;
    }
}

TEST(CSceneVehicleCarWheelVisuals, FrontWheelsTurnWithTheStepsDenominator)
{
    CarWithWheels fixture;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    state.controls.currentSteering = 0.5f;
    fixture.car->RestoreRuntimeClone(state);
    Car::SSimulationWheel& front = fixture.car->WheelAt(0);
    Car::SSimulationWheel& rear = fixture.car->WheelAt(3);

    // The last argument divides the steering: the rest rotation is turned about Y by -0.5 / 2 =
    // -0.25. targetVisualSteerAngle does not use that divisor; it is -0.5 of 30 degrees, about
    // -0.262 radians.
    fixture.car->UpdateWheelVisualState(front, fixture.tuning, 0.0f, 0.01f, 2.0f);
    GmMat3 turned = front.surfaceHandler.RestRotation();
    turned.RotateY(-0.5f / 2.0f);
    gm_test::ExpectSameBits(front.realTimeState.visualRotation, turned);
    EXPECT_EQ(Bits(front.realTimeState.targetVisualSteerAngle),
              Bits(-0.5f * ((30.0f * SceneVehicleMath::Pi) / 180.0f)));

    // A denominator this close to 0 is not divided by: the wheel goes back to its rest rotation,
    // and the turn from the call before must not linger.
    fixture.car->UpdateWheelVisualState(front, fixture.tuning, 0.0f, 0.01f, 1e-6f);
    gm_test::ExpectSameBits(front.realTimeState.visualRotation, front.surfaceHandler.RestRotation());

    // A rear wheel gets the same steering and denominator but stays at rest.
    fixture.car->UpdateWheelVisualState(rear, fixture.tuning, 0.0f, 0.01f, 2.0f);
    gm_test::ExpectSameBits(rear.realTimeState.visualRotation, rear.surfaceHandler.RestRotation());
    EXPECT_EQ(rear.realTimeState.targetVisualSteerAngle, 0.0f);
}

}  // namespace c_scene_vehicle_car_powertrain_test
