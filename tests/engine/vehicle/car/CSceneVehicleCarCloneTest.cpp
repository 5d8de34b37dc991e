/*
 * Checks that a car's whole runtime state can be captured, restored and captured again without
 * loss. Distinct marks a captured clone with values a fresh car does not have, and ExpectSameClone
 * compares two clones record by record. Between them the tests restore into the same car and into
 * another one, reuse an old clone as the capture target, and check what stays with the car: its
 * wheel trees and its wheel count. CanRestoreRuntimeClone is the check to make before a restore.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/CarFixture.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace c_scene_vehicle_car_clone_test {

using car_test::CarWithWheels;
using Car = CSceneVehicleCar;

template <typename Record>
void ExpectSameBytes(const Record& actual, const Record& expected, const char* name)
{
    // A record given a member such as a vector stops compiling here, since comparing its bytes
    // would compare pointers instead of contents. The memcmp also sees padding, NaN payloads and
    // the sign of zero, which a field comparison could miss.
    static_assert(std::is_trivially_copyable_v<Record>);
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(Record)), 0) << name;
}

// Every record of two clones, byte for byte.
void ExpectSameClone(const Car::RuntimeClone& actual, const Car::RuntimeClone& expected)
{
    // The list is kept by hand: a record added to the clone is not compared until it is named
    // here, and it also needs a distinct value in Distinct to be worth comparing.
    ExpectSameBytes(actual.vehicle.mobil, expected.vehicle.mobil, "mobil");
    ExpectSameBytes(actual.vehicle.vehicleEvents, expected.vehicle.vehicleEvents, "vehicleEvents");
    ExpectSameBytes(actual.vehicle.water, expected.vehicle.water, "water");
    EXPECT_EQ(actual.vehicle.updateAsync, expected.vehicle.updateAsync);
    EXPECT_EQ(actual.vehicle.networked, expected.vehicle.networked);
    EXPECT_EQ(actual.vehicle.predictionDelayTicks, expected.vehicle.predictionDelayTicks);
    // Stops before the dereference when just one side has a window. A failed ASSERT leaves this
    // helper alone, and the calling test carries on.
    ASSERT_EQ(actual.vehicle.stateSampleWindow.has_value(), expected.vehicle.stateSampleWindow.has_value());
    if (expected.vehicle.stateSampleWindow) {
        ExpectSameBytes(*actual.vehicle.stateSampleWindow, *expected.vehicle.stateSampleWindow, "stateSampleWindow");
    }
    ExpectSameBytes(actual.vehicle.asyncPeriodSeconds, expected.vehicle.asyncPeriodSeconds, "asyncPeriodSeconds");
    // The sizes have to match before the loop indexes both vectors by the expected count.
    ASSERT_EQ(actual.wheels.size(), expected.wheels.size());
    for (std::size_t i = 0; i < expected.wheels.size(); ++i) {
        // A wheel's bytes take in its surface handler, so clones of two different cars can match
        // only if the handler carries nothing tied to its own car.
        ExpectSameBytes(actual.wheels[i], expected.wheels[i], "wheel");
    }
    ExpectSameBytes(actual.controls, expected.controls, "controls");
    ExpectSameBytes(actual.feedback, expected.feedback, "feedback");
    ExpectSameBytes(actual.linearSpeedCap, expected.linearSpeedCap, "linearSpeedCap");
    ExpectSameBytes(actual.integration, expected.integration, "integration");
    ExpectSameBytes(actual.frameHistory, expected.frameHistory, "frameHistory");
    ExpectSameBytes(actual.engine, expected.engine, "engine");
    ExpectSameBytes(actual.reverseGearSpeedThreshold, expected.reverseGearSpeedThreshold, "reverseGearSpeedThreshold");
    ExpectSameBytes(actual.turbo, expected.turbo, "turbo");
    ExpectSameBytes(actual.airControl, expected.airControl, "airControl");
    ExpectSameBytes(actual.contacts, expected.contacts, "contacts");
    ExpectSameBytes(actual.radiusSteering, expected.radiusSteering, "radiusSteering");
    ExpectSameBytes(actual.slipMemory, expected.slipMemory, "slipMemory");
    ExpectSameBytes(actual.gearedDrive, expected.gearedDrive, "gearedDrive");
    ExpectSameBytes(actual.lastComputeForcesTick, expected.lastComputeForcesTick, "lastComputeForcesTick");
    ExpectSameBytes(actual.dynaPartSprings, expected.dynaPartSprings, "dynaPartSprings");
    ExpectSameBytes(actual.forceAccumulators, expected.forceAccumulators, "forceAccumulators");
}

// A clone unlike a fresh car's in every one of its records, and in every
// part of a wheel.
Car::RuntimeClone Distinct(Car::RuntimeClone clone)
{
    clone.vehicle.mobil.absorbContactEnabled = true;
    clone.vehicle.vehicleEvents[1] = {true, {}, 12};
    clone.vehicle.water.splashPending = true;
    clone.vehicle.water.boxLocal.center.x = 2.0f;
    clone.vehicle.updateAsync = false;
    clone.vehicle.networked = true;
    clone.vehicle.predictionDelayTicks = 20;
    // Filling the optional makes the comparison go into the window's contents, not just its
    // presence.
    clone.vehicle.stateSampleWindow = CSceneVehicle::SStateSampleWindow{100, 110};
    clone.vehicle.asyncPeriodSeconds = 0.016f;
    for (std::size_t i = 0; i < clone.wheels.size(); ++i) {
        Car::SSimulationWheel& wheel = clone.wheels[i];
        // Scales the values by wheel, giving radii of 0.3, 0.6, 0.9 and 1.2, so wheels restored in
        // the wrong order are noticed.
        const float k = static_cast<float>(i + 1);
        wheel.killsLateralSpeedOnContact = true;
        wheel.axle = VehicleWheelAxle::Front;
        wheel.rollingRadius = 0.3f * k;
        wheel.surfaceHandler.SetCurrentPose(gm_test::SpreadIso(static_cast<int>(i)));
        // The offset of 10 keeps the rest poses apart from the current poses of four wheels, so
        // swapping the two poses is noticed.
        wheel.surfaceHandler.SetRestPose(gm_test::SpreadIso(static_cast<int>(i) + 10));
        wheel.forceApplicationPoint = {k, -k, 2.0f * k};
        // From here on, each of the wheel's five states gets a mark of its own: real time,
        // previous and current physics, previous and current async.
        wheel.realTimeState.damperVelocity = -0.5f * k;
        wheel.realTimeState.peerCorpusId = CHmsCorpusId::FromValue(3);
        wheel.realTimeState.slipping = true;
        wheel.previousPhysicsState.damperAbsorb = 0.1f * k;
        wheel.currentPhysicsState.wheelSpinAngle = 7.0f * k;
        wheel.previousAsyncState.slipping = true;
        wheel.asyncState.worldSurfacePoint = {k, k, k};
    }
    clone.controls.steeringControl = -0.75f;
    clone.feedback.sideSpring.velocity = 0.125f;
    clone.linearSpeedCap = 90.0f;
    clone.integration.zeroHorizontalSpeed = true;
    clone.frameHistory.asyncPrevious.noGroundFrictionGuard = true;
    clone.frameHistory.physicsCurrent.bodyContactHorizontalAngle = 0.4f;
    clone.engine.targetTransmissionInput = 3.5f;
    clone.reverseGearSpeedThreshold = 6.0f;
    clone.turbo.startTick = 4321;
    clone.airControl.memoryAngular = {0.0f, 1.5f, 0.0f};
    clone.contacts.rearWheelImpactBucket = 0.6f;
    clone.radiusSteering.previousSteerSign = -1.0f;
    clone.slipMemory.lastTick = 1230;
    clone.gearedDrive.scaledCurrentForce = {5.0f, 6.0f, 7.0f};
    clone.lastComputeForcesTick = 990;
    clone.dynaPartSprings[2].target = 0.05f;
    clone.forceAccumulators.impulse = {0.0f, 0.0f, -3.0f};
    return clone;
}

TEST(CSceneVehicleCarClone, ACloneRestoredIntoASecondCarGivesTheSameRecord)
{
    CarWithWheels first;
    // Starts from a capture so that the clone has the car's wheel count; the marks are then put on
    // top.
    const Car::RuntimeClone distinct = Distinct(first.car->CaptureRuntimeClone());
    ASSERT_TRUE(first.car->CanRestoreRuntimeClone(distinct));
    first.car->RestoreRuntimeClone(distinct);
    const Car::RuntimeClone captured = first.car->CaptureRuntimeClone();
    // Proves the first round trip before the second car is involved, so a failure further down
    // points to the transfer between cars.
    ExpectSameClone(captured, distinct);

    CarWithWheels second;
    ASSERT_TRUE(second.car->CanRestoreRuntimeClone(captured));
    second.car->RestoreRuntimeClone(captured);
    ExpectSameClone(second.car->CaptureRuntimeClone(), captured);
    // Asks the live car rather than its clone, to show that the restored flag is in effect there.
    EXPECT_EQ(second.car->IsAbsorbContactEnabled(), 1);
}

TEST(CSceneVehicleCarClone, CapturingIntoAnExistingCloneOverwritesAllOfIt)
{
    CarWithWheels car;
    Car::RuntimeClone reused = Distinct(car.car->CaptureRuntimeClone());
    // Three wheels too many, so the capture has to shrink the vector as well as overwrite its
    // elements. Leftovers from Distinct, the sample window among them, must also give way to what
    // the car holds.
    reused.wheels.resize(7);
    car.car->CaptureRuntimeClone(reused);
    ExpectSameClone(reused, car.car->CaptureRuntimeClone());
}

TEST(CSceneVehicleCarClone, TheCarKeepsItsOwnTreesAndMovesThemToTheRestoredPoses)
{
    CarWithWheels source;
    const Car::RuntimeClone clone = Distinct(source.car->CaptureRuntimeClone());
    for (const Car::SSimulationWheel& wheel : clone.wheels) {
        EXPECT_EQ(wheel.surfaceHandler.Tree(), nullptr) << "a clone holds no tree of its car";
    }

    CarWithWheels target;
    target.car->RestoreRuntimeClone(clone);
    for (u32 i = 0; i < 4; ++i) {
        const Car::SSimulationWheel& wheel = target.car->WheelAt(i);
        // The clone's handlers hold a null tree, so a restore that copied them whole would cut the
        // car off from its own trees.
        EXPECT_EQ(wheel.surfaceHandler.Tree(), target.trees[i].get());
        // Restoring the handler's pose is not enough: the tree has to be moved to it too, or it
        // would stay where it was before the restore.
        gm_test::ExpectSameBits(target.trees[i]->LocalIso(), clone.wheels[i].surfaceHandler.CurrentPose());
    }
}

TEST(CSceneVehicleCarClone, AnotherWheelCountRefusesTheClone)
{
    CarWithWheels four;
    CarWithWheels two(2);
    // Refused in both directions, whether the clone has too many wheels for the car or too few.
    EXPECT_FALSE(two.car->CanRestoreRuntimeClone(four.car->CaptureRuntimeClone()));
    EXPECT_FALSE(four.car->CanRestoreRuntimeClone(two.car->CaptureRuntimeClone()));
}

}  // namespace c_scene_vehicle_car_clone_test
