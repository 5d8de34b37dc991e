/*
 * Drives a car on the ground for 300 ticks and hashes its state after each one, so that two runs
 * can be compared tick by tick and not just by where they end. Drive builds its own world and
 * execution scope on the thread that calls it; the test runs it twice on the main thread and once
 * on a worker, and expects equal hash sequences for each handling model.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace c_scene_vehicle_car_driven_test {

using Car = CSceneVehicleCar;

constexpr u32 DrivenTicks = 300;
constexpr u32 SteerFromTick = 150;

// FNV-1a over the bytes of each value, least significant byte first.
class StateHash {
public:
    template <typename Record>
    void Add(const Record& record)
    {
        // Copying to bytes needs a trivially copyable record. It also makes the hash see
        // differences that a comparison by value hides, such as the sign of a zero.
        unsigned char bytes[sizeof(Record)];
        std::memcpy(bytes, &record, sizeof(Record));
        for (const unsigned char byte : bytes) {
            value_ = (value_ ^ byte) * 1099511628211ull;
        }
    }
    u64 Value() const { return value_; }

private:
    u64 value_ = 1469598103934665603ull;
};

// The order of the Add calls is part of the result, and state not added here can diverge unnoticed
// unless it later affects something that is.
u64 HashStep(vehicletest::CarOnGroundScene& world)
{
    StateHash hash;
    const CHmsDyna::CHmsStateDyna& body = world.Body().dyna.CurrentState();
    hash.Add(body.position);
    hash.Add(body.rotation);
    hash.Add(body.linearSpeed);
    hash.Add(body.angularSpeed);
    const Car::RuntimeClone car = world.Car().CaptureRuntimeClone();
    hash.Add(car.controls);
    hash.Add(car.engine);
    hash.Add(car.turbo);
    hash.Add(car.airControl);
    hash.Add(car.radiusSteering);
    hash.Add(car.slipMemory);
    hash.Add(car.gearedDrive);
    hash.Add(car.feedback);
    for (const Car::SSimulationWheel& wheel : car.wheels) {
        hash.Add(wheel.realTimeState);
    }
    return hash.Value();
}

struct DrivenRun {
    std::vector<u64> hashes;
    float forwardTravel = 0.0f;
};

// Full throttle, then a steer to the right halfway.
DrivenRun Drive(CSceneVehicleCarHandlingModel model)
{
    // Opened before the world is built and held until the return, so setup and ticks run under it.
    // Opening it here also covers the worker thread.
    const dodo::simulation::DeterministicExecutionScope scope;
    vehicletest::CarOnGroundScene world;
    world.MakeDrivable(model);
    DrivenRun run;
    for (u32 tick = 0; tick < DrivenTicks; ++tick) {
        // Applied before the step, so the input acts in the same tick.
        world.Car().ApplyControlInput({1.0f, 0.0f, tick < SteerFromTick ? 0.0f : 0.6f});
        world.StepAt(tick * 10);
        run.hashes.push_back(HashStep(world));
    }
    run.forwardTravel = world.Body().dyna.CurrentState().position.z;
    return run;
}

class CSceneVehicleCarDriven : public testing::TestWithParam<CSceneVehicleCarHandlingModel> {};

TEST_P(CSceneVehicleCarDriven, TheSameDriveGivesTheSameStatesOnEveryRunAndThread)
{
    const DrivenRun first = Drive(GetParam());
    const DrivenRun second = Drive(GetParam());
    DrivenRun other;
    std::thread worker([&] { other = Drive(GetParam()); });
    // The worker writes the other run's result; joining first makes it ready to read without a
    // lock.
    worker.join();

    ASSERT_EQ(first.hashes.size(), DrivenTicks);
    EXPECT_EQ(first.hashes, second.hashes);
    EXPECT_EQ(first.hashes, other.hashes);
    // The states do change from tick to tick: the car is driven.
    EXPECT_NE(first.hashes[SteerFromTick - 1], first.hashes[SteerFromTick]);
    EXPECT_NE(first.hashes.front(), first.hashes.back());
    // Rules out a car that matches in each run merely because it stands still.
    EXPECT_GT(first.forwardTravel, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Models, CSceneVehicleCarDriven,
                         testing::Values(CSceneVehicleCarHandlingModel_Lateral,
                                         CSceneVehicleCarHandlingModel_RadiusSteering,
                                         CSceneVehicleCarHandlingModel_SlipResponse,
                                         CSceneVehicleCarHandlingModel_GearedDrive));

}  // namespace c_scene_vehicle_car_driven_test
