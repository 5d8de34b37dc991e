/*
 * Checks how a car turns its last two physics samples into the state shown between ticks. The
 * wheel-state tests call the blend, the wrap ordering and the reset directly. The car tests edit a
 * clone of a fixture car, restore it, install a simulation clock, call VehicleUpdateAsync and read
 * the async state back. The clock has to be in place before that call, because the position of its
 * tick within the period sets the blend weight.
 */
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/SimulationClock.h"
#include "engine/vehicle/car/CarFixture.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_async_test {

using car_test::CarWithWheels;
using gm_test::Bits;
using vehicle_test::SimulationClock;
using Car = CSceneVehicleCar;
using WheelState = Car::SSimulationWheel::SState;

// The angles are 1607.9 apart directly but only about 0.6 apart across the 512 pi wrap (about
// 1608.4954). So 0.1 is raised to 1608.5954, and halfway from there to 1608.0 is 1608.2977; a
// plain blend would give about 804.05.
TEST(CSceneVehicleCarWheelState, SpinAnglesBlendTheShortWayRound)
{
    WheelState from;
    WheelState to;
    from.wheelSpinAngle = 0.1f;
    to.wheelSpinAngle = 1608.0f;
    from.damperAbsorb = 0.2f;
    to.damperAbsorb = 0.4f;
    from.contactPresent = true;
    to.contactPresent = true;
    // Slipping is set on one side alone and does not survive the blend, while contact, set on both
    // sides, does.
    from.slipping = true;
    from.contactMaterial = EPlugSurfaceMaterialId_Ice;
    WheelState blended;
    blended.SetBlend(from, to, 0.5f);
    EXPECT_EQ(Bits(blended.wheelSpinAngle), 0x44C90987u);
    EXPECT_EQ(blended.wheelSpinAngle, 1608.2977f);
    EXPECT_EQ(Bits(blended.damperAbsorb), Bits(0.2f * 0.5f + 0.4f * 0.5f));
    EXPECT_TRUE(blended.contactPresent);
    EXPECT_FALSE(blended.slipping);
    EXPECT_EQ(blended.contactMaterial, EPlugSurfaceMaterialId_Ice);
}

// Raising the lower value by the period turns the gap g into period - g: 1 and 9 are 8 apart, 11
// and 9 only 2. A tie also moves it, as the last case shows: 0 and 5 are 5 apart either way, and 0
// still becomes 10.
TEST(CSceneVehicleCarWheelState, WindowedValuesMoveTheLowerOneUpOnlyWhenThatIsCloser)
{
    struct Case {
        float first, second, orderedFirst, orderedSecond;
    };
    const float period = 10.0f;
    for (const Case& c : {Case{1.0f, 9.0f, 11.0f, 9.0f}, Case{9.0f, 1.0f, 9.0f, 11.0f}, Case{2.0f, 5.0f, 2.0f, 5.0f},
                          Case{0.0f, 5.0f, 10.0f, 5.0f}}) {
        float first = c.first;
        float second = c.second;
        scene_vehicle_car::OrderWindowedValues(first, second, period);
        EXPECT_EQ(first, c.orderedFirst) << c.first << " " << c.second;
        EXPECT_EQ(second, c.orderedSecond) << c.first << " " << c.second;
    }
}

TEST(CSceneVehicleCarWheelState, AResetKeepsTheContactMaterial)
{
    WheelState state;
    state.contactMaterial = EPlugSurfaceMaterialId_Water;
    state.contactPresent = true;
    state.localSurfacePoint = {1.0f, 2.0f, 3.0f};
    state.Reset();
    EXPECT_EQ(state.contactMaterial, EPlugSurfaceMaterialId_Water);
    EXPECT_FALSE(state.contactPresent);
    EXPECT_EQ(state.localSurfacePoint.z, 0.0f);
    // The rotation goes back to a unit diagonal rather than to zeros, so it can still be used as a
    // rotation after a reset.
    EXPECT_EQ(state.visualRotation.basisX.x, 1.0f);
}

// Two physics samples a tick apart, and wheels half way through a turn.
Car::RuntimeClone TwoSamples(const Car& car)
{
    // The flags, the steer angle and the spin angle are set on the newer sample alone, so a result
    // shows whether a field was blended with the older one or taken over whole.
    Car::RuntimeClone state = car.CaptureRuntimeClone();
    state.frameHistory.physicsPrevious.forwardSpeed = 10.0f;
    state.frameHistory.physicsCurrent.forwardSpeed = 20.0f;
    state.frameHistory.physicsCurrent.turboActive = 1;
    state.frameHistory.physicsPrevious.engineInputMemory = 1000.0f;
    state.frameHistory.physicsCurrent.engineInputMemory = 3000.0f;
    state.frameHistory.physicsCurrent.hasWheelContact = true;
    state.frameHistory.physicsPrevious.corpusIso.translation = {0.0f, 0.0f, 0.0f};
    state.frameHistory.physicsCurrent.corpusIso.translation = {0.0f, 0.0f, 2.0f};
    for (Car::SSimulationWheel& wheel : state.wheels) {
        wheel.previousPhysicsState.damperAbsorb = 0.1f;
        wheel.currentPhysicsState.damperAbsorb = 0.3f;
        wheel.currentPhysicsState.currentVisualSteerAngle = 0.5f;
        wheel.currentPhysicsState.wheelSpinAngle = 1.0f;
    }
    return state;
}

TEST(CSceneVehicleCarAsync, ThePresentedStateBlendsTheLastTwoSamples)
{
    CarWithWheels fixture;
    Car& car = *fixture.car;
    car.RestoreRuntimeClone(TwoSamples(car));
    // Tick 1005 lies 5 into a period of 10, which gives a weight of 0.5. The clock must be a named
    // object: its destructor uninstalls it, so a temporary would be gone before the update ran.
    const SimulationClock clock(10, 1005);
    car.VehicleUpdateAsync();

    const Car::SVehicleCarState& presented = static_cast<const Car::SVehicleCarState&>(car.VehicleStateAsyncGet());
    EXPECT_EQ(presented.forwardSpeed, 15.0f);
    EXPECT_EQ(presented.engineInputMemory, 2000.0f);
    EXPECT_EQ(presented.turboActive, 1u);
    EXPECT_TRUE(presented.hasWheelContact);
    EXPECT_EQ(presented.corpusIso.translation.z, 1.0f);
    EXPECT_EQ(car.VehicleStatePrevAsyncGet().forwardSpeed, 0.0f);

    const Car::SSimulationWheel& wheel = car.WheelAt(0);
    EXPECT_EQ(Bits(wheel.asyncState.damperAbsorb), Bits(0.1f * 0.5f + 0.3f * 0.5f));
    EXPECT_EQ(wheel.asyncState.wheelSpinAngle, 0.5f);
    // The contact point sits one rolling radius, 0.35, below the wheel's current surface pose. The
    // world point adds the blended body translation, z = 1, halfway between 0 and 2.
    const GmVec3 point = wheel.surfaceHandler.CurrentPoint();
    gm_test::ExpectSameBits(wheel.asyncState.localSurfacePoint, {point.x, point.y - 0.35f, point.z});
    gm_test::ExpectSameBits(wheel.asyncState.worldSurfacePoint, {point.x, point.y - 0.35f, point.z + 1.0f});
    GmMat3 steered = wheel.surfaceHandler.CurrentRotation();
    // Half of the newer sample's 0.5 steer angle, turned about Y on top of the suspension
    // rotation.
    steered.RotateY(0.25f);
    gm_test::ExpectSameBits(wheel.asyncState.visualRotation, steered);

    // The next presentation moves the current one into the previous slot.
    car.VehicleUpdateAsync();
    EXPECT_EQ(car.VehicleStatePrevAsyncGet().forwardSpeed, 15.0f);
    // The wheel reference now reads the second presentation, which equals the first because
    // neither the samples nor the tick have changed.
    EXPECT_EQ(Bits(car.WheelAt(0).previousAsyncState.damperAbsorb), Bits(wheel.asyncState.damperAbsorb));
}

// A tick on a period boundary shows the newer sample in full, not the older one as a remainder of
// 0 might suggest. The expected 0.3 is compared without a blend, so it has to come through
// unrounded.
TEST(CSceneVehicleCarAsync, WholeTicksPresentTheCurrentSampleAndNoClockThePrevious)
{
    CarWithWheels fixture(1);
    Car& car = *fixture.car;
    car.RestoreRuntimeClone(TwoSamples(car));
    {
        const SimulationClock clock(10, 1010);
        car.VehicleUpdateAsync();
        EXPECT_EQ(car.VehicleStateAsyncGet().forwardSpeed, 20.0f);
        EXPECT_EQ(car.WheelAt(0).asyncState.damperAbsorb, 0.3f);
    }
    // The scoped clock is gone here, so the update falls back to the older sample's speed of 10.
    car.VehicleUpdateAsync();
    EXPECT_EQ(car.VehicleStateAsyncGet().forwardSpeed, 10.0f);

    // With async updates off, the call leaves the presented state alone: the same clock gave 20
    // above, yet the 10 from the last update stays.
    car.SetIsUpdateAsync(0);
    const SimulationClock clock(10, 1010);
    car.VehicleUpdateAsync();
    EXPECT_EQ(car.VehicleStateAsyncGet().forwardSpeed, 10.0f);
}

TEST(CSceneVehicleCarAsync, ANetworkedCarSpinsItsWheelsOnAtThePresentedSpeed)
{
    CarWithWheels fixture(1);
    Car& car = *fixture.car;
    Car::RuntimeClone state = TwoSamples(car);
    state.vehicle.networked = true;
    state.vehicle.asyncPeriodSeconds = 0.5f;
    // For a networked car the presented angle is itself the running total. The samples' own spin
    // angle of 1 plays no part in the result.
    state.wheels[0].asyncState.wheelSpinAngle = 1600.0f;
    car.RestoreRuntimeClone(state);
    const SimulationClock clock(10, 1010);
    car.VehicleUpdateAsync();
    // 1600 + (20 / 0.35) * 0.5 wraps past 512 pi.
    const float advanced = 1600.0f + (20.0f / 0.35f) * 0.5f;
    EXPECT_EQ(Bits(car.WheelAt(0).asyncState.wheelSpinAngle),
              Bits(CIfmod(advanced, SceneVehicleMath::WheelSpinAnglePeriod)));
    // The sum is about 1628.57, and taking off 1608.50 leaves about 20.08. The bound fails if the
    // wrap is skipped.
    EXPECT_LT(car.WheelAt(0).asyncState.wheelSpinAngle, 30.0f);
}

}  // namespace c_scene_vehicle_car_async_test
