/*
 * Gives sandbox tests a loaded scenario, a way to compare states bit for bit, and a simple drive
 * to feed in. The fixture builds the installed game and replay bytes once per suite, and Loaded
 * then makes a new sandbox from them for each call. ViewOf unwraps the views a sandbox returns,
 * and Encoding flattens a view into bytes, so two runs can be compared as plain vectors.
 */
#pragma once

#include "support/installed_game/SyntheticInstalledGame.h"
#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace sandboxtest {

// The synthetic installed game and a replay of its small circuit, made once
// per suite; sandboxes load that replay as a canonical scenario.
class LoadedSandboxTest : public ::testing::Test {
protected:
    // The pointers are released into static members because googletest calls this without a
    // fixture object. The fixture owns them until TearDownTestSuite, and the helpers below that
    // read them work just between the two calls.
    static void SetUpTestSuite()
    {
        game_ = gametest::SyntheticInstalledGame::Create().release();
        bytes_ = new std::vector<std::uint8_t>(gametest::SyntheticReplayBytes(gametest::SmallCircuit()));
    }
    static void TearDownTestSuite()
    {
        delete game_;
        delete bytes_;
        // Cleared so that no stale pointer is left when another suite built on this fixture sets
        // up its own data.
        game_ = nullptr;
        bytes_ = nullptr;
    }

    static AssetSource Installation()
    {
        Result<AssetSource> source = OpenInstalledPackDirectory(game_->PacksDirectory().string());
        EXPECT_TRUE(source);
        return std::move(source).Value();
    }

    static PhysicsSandboxOptions Canonical(std::uint32_t horizonMs, SimulationBackend backend = SimulationBackend::Reference)
    {
        PhysicsSandboxOptions options = CanonicalOptions(horizonMs);
        options.backend = backend;
        return options;
    }

    static ByteView Bytes() { return {bytes_->data(), bytes_->size()}; }

    // A sandbox with the replay loaded; the load's answer goes to loadedView.
    static PhysicsSandbox Loaded(const PhysicsSandboxOptions& options,
                                 PhysicsSandboxStateView* loadedView = nullptr)
    {
        PhysicsSandbox sandbox = Created(options, Installation());
        const PhysicsSandboxResult<PhysicsSandboxStateView> loaded = sandbox.LoadScenario(Bytes(), {"circuit.Replay.Gbx"});
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.Error().diagnostic);
        // On a failed load the caller's view keeps its old value, and the sandbox is still
        // returned because EXPECT_TRUE does not stop the test.
        if (loaded && loadedView != nullptr) {
            *loadedView = loaded.Value();
        }
        return sandbox;
    }

    static gametest::SyntheticInstalledGame* game_;
    static std::vector<std::uint8_t>* bytes_;
};

// Inline lets several test sources include this header while sharing one definition.
inline gametest::SyntheticInstalledGame* LoadedSandboxTest::game_ = nullptr;
inline std::vector<std::uint8_t>* LoadedSandboxTest::bytes_ = nullptr;

// A view as bytes, field by field, floats by their bits: equal encodings
// are bit-identical views.
class ViewEncoder {
public:
    std::vector<std::uint8_t> bytes;

    // Copies the object's own bytes, padding included. A struct with padding therefore needs an
    // overload of its own, or equal values could encode differently.
    template <typename T>
    void Put(const T& value)
    {
        const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), first, first + sizeof(T));
    }
    // Comparing bits keeps 0.0 and -0.0 apart and lets a NaN equal an identical NaN, unlike a
    // comparison of floats.
    void Put(float value) { Put(std::bit_cast<std::uint32_t>(value)); }
    void Put(bool value) { Put(static_cast<std::uint8_t>(value)); }
    void Put(const Vector3& vector)
    {
        Put(vector.x);
        Put(vector.y);
        Put(vector.z);
    }
    // The flag comes first, so an empty optional is one zero byte and cannot be mistaken for one
    // that holds zero. The value goes through Put again and so gets the overload for its type.
    template <typename T>
    void Put(const std::optional<T>& value)
    {
        Put(value.has_value());
        if (value) {
            Put(*value);
        }
    }
    void Put(const FinishTimeEstimate& finish)
    {
        Put(finish.lowerBoundNs);
        Put(finish.upperBoundNs);
        Put(finish.estimatedNs);
    }
    template <typename T, std::size_t N>
    void Put(const std::array<T, N>& values)
    {
        for (const T& value : values) {
            Put(value);
        }
    }
};

// The order is free but must be the same for both views compared. A new field of the view or car
// has to be added here, or differences in it go unnoticed.
inline std::vector<std::uint8_t> Encoding(const PhysicsSandboxStateView& view)
{
    ViewEncoder e;
    e.Put(view.tick);
    e.Put(view.timeMs);
    e.Put(view.durationMs);
    e.Put(view.mapEnvironment);
    e.Put(view.vehicleModel);
    e.Put(view.playMode);
    const PhysicsSandboxCarState& car = view.car;
    e.Put(car.rotationX);
    e.Put(car.rotationY);
    e.Put(car.rotationZ);
    e.Put(car.rotationW);
    e.Put(car.position);
    e.Put(car.linearSpeed);
    e.Put(car.angularSpeed);
    e.Put(car.force);
    e.Put(car.torque);
    e.Put(car.signedSpeed);
    e.Put(car.turbo);
    e.Put(car.cameraFlightTransition);
    e.Put(car.burning);
    e.Put(car.gearChanged);
    e.Put(car.wheelContact);
    e.Put(car.wheelHasSurface);
    e.Put(car.cameraSupportUp);
    e.Put(car.localSpeed);
    e.Put(car.freeWheeling);
    e.Put(car.lateralContact);
    e.Put(car.sliding);
    e.Put(car.gear);
    e.Put(car.rpm);
    e.Put(car.turningRate);
    e.Put(car.turboType);
    e.Put(car.turboBoostFactor);
    e.Put(car.wheelSliding);
    e.Put(car.wheelSurface);
    e.Put(view.accelerate);
    e.Put(view.brake);
    e.Put(view.steering);
    e.Put(view.checkpointsCollected);
    e.Put(view.checkpointsTotal);
    e.Put(view.completedLaps);
    e.Put(view.totalLaps);
    e.Put(view.raceCompleted);
    e.Put(view.finishTimeMs);
    e.Put(view.finishTime);
    e.Put(view.respawnCount);
    e.Put(view.stuntsScore);
    return e.bytes;
}

// Expects a successful answer and gives its view.
inline PhysicsSandboxStateView ViewOf(const PhysicsSandboxResult<PhysicsSandboxStateView>& result)
{
    EXPECT_TRUE(result) << (result ? "" : result.Error().diagnostic);
    // A default view after a failure lets the test go on without asking a failed result for its
    // value.
    return result ? result.Value() : PhysicsSandboxStateView{};
}

inline PhysicsSandboxInputEvent Steer(std::int32_t timeMs, std::int32_t value)
{
    return Analog(timeMs, PhysicsSandboxInputAction::Steer, value);
}

// Race start, full acceleration and a steering change every 150 ms.
inline PhysicsSandboxInputEvents Drive(std::int32_t untilMs)
{
    PhysicsSandboxInputEvents events = {Switch(0, PhysicsSandboxInputAction::RaceRunning),
                                        Switch(0, PhysicsSandboxInputAction::Accelerate)};
    // The end is exclusive and the times ascend. Drive(500) steers at 150, 300 and 450 ms with
    // -30000, 30000 and -30000, five events with the two switches; Drive(450) stops after 300. Up
    // to 150 there are just the switches.
    for (std::int32_t time = 150; time < untilMs; time += 150) {
        events.push_back(Steer(time, (time / 150) % 2 == 0 ? 30000 : -30000));
    }
    return events;
}

}  // namespace sandboxtest
