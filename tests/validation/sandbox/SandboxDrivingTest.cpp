#include "support/installed_game/SyntheticInstalledGame.h"
#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The synthetic car driven through the public sandbox on the canonical
// timeline, as a script drives it: steering, braking, coasting, respawning,
// and the turning circuit.
namespace sandbox_driving_test {

using namespace sandboxtest;
using Action = PhysicsSandboxInputAction;
using States = std::vector<PhysicsSandboxStateView>;

constexpr std::uint32_t TickMs = 10;

class SandboxDriving : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        game_ = gametest::SyntheticInstalledGame::Create().release();
        small_ = new std::vector<std::uint8_t>(gametest::SyntheticReplayBytes(gametest::SmallCircuit()));
        turning_ = new std::vector<std::uint8_t>(
            gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive()));
    }
    static void TearDownTestSuite()
    {
        delete game_;
        delete small_;
        delete turning_;
        game_ = nullptr;
        small_ = nullptr;
        turning_ = nullptr;
    }

    // The state after every tick of the race from its start to the horizon,
    // or to the tick that shows the finish.
    static States Run(const std::vector<std::uint8_t>& replay, PhysicsSandboxInputEvents events,
                      std::uint32_t horizonMs)
    {
        Result<AssetSource> source = OpenInstalledPackDirectory(game_->PacksDirectoryText());
        EXPECT_TRUE(source);
        PhysicsSandbox sandbox = Created(CanonicalOptions(horizonMs), std::move(source).Value());
        const auto loaded = sandbox.LoadScenario({replay.data(), replay.size()}, {"circuit.Replay.Gbx"});
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.Error().diagnostic);
        EXPECT_TRUE(sandbox.ReplaceInputs(std::move(events)));
        States states;
        for (std::uint32_t tick = 0; tick < horizonMs / TickMs; ++tick) {
            const auto advanced = sandbox.AdvanceTicks(1);
            EXPECT_TRUE(advanced) << (advanced ? "" : advanced.Error().diagnostic);
            if (!advanced) {
                break;
            }
            states.push_back(advanced.Value());
            if (advanced.Value().raceCompleted) {
                break;
            }
        }
        return states;
    }

    static gametest::SyntheticInstalledGame* game_;
    static std::vector<std::uint8_t>* small_;
    static std::vector<std::uint8_t>* turning_;
};

gametest::SyntheticInstalledGame* SandboxDriving::game_ = nullptr;
std::vector<std::uint8_t>* SandboxDriving::small_ = nullptr;
std::vector<std::uint8_t>* SandboxDriving::turning_ = nullptr;

// An input at a script time: the canonical timeline places a script's
// commands one tick after the race start.
PhysicsSandboxInputEvent Pressed(std::uint32_t scriptMs, Action action, bool pressed = true)
{
    return Switch(static_cast<std::int32_t>(scriptMs + TickMs), action,
                  pressed ? PhysicsSandboxSwitchState::Pressed : PhysicsSandboxSwitchState::Released);
}

PhysicsSandboxInputEvent Valued(std::uint32_t scriptMs, Action action, std::int32_t value)
{
    return Analog(static_cast<std::int32_t>(scriptMs + TickMs), action, value);
}

// The race start and these inputs.
PhysicsSandboxInputEvents RaceWith(std::vector<PhysicsSandboxInputEvent> inputs)
{
    PhysicsSandboxInputEvents events = {Switch(0, Action::RaceRunning)};
    events.insert(events.end(), inputs.begin(), inputs.end());
    return events;
}

PhysicsSandboxInputEvents ScriptedRace(const std::vector<gametest::DriveCommand>& commands)
{
    std::vector<PhysicsSandboxInputEvent> inputs;
    for (const gametest::DriveCommand& command : commands) {
        switch (command.input) {
        case gametest::DriveCommand::Input::Accelerate:
            inputs.push_back(Pressed(command.timeMs, Action::Accelerate, command.value != 0));
            break;
        case gametest::DriveCommand::Input::Brake:
            inputs.push_back(Pressed(command.timeMs, Action::Brake, command.value != 0));
            break;
        case gametest::DriveCommand::Input::Steer:
            inputs.push_back(Valued(command.timeMs, Action::Steer, command.value));
            break;
        }
    }
    return RaceWith(std::move(inputs));
}

const PhysicsSandboxStateView& At(const States& states, std::uint32_t raceMs)
{
    return states.at(raceMs / TickMs - 1);
}

// Where the car's nose points, in the ground plane: +z is the start's
// heading, +x the car's left there.
struct Heading {
    float x = 0.0f;
    float z = 0.0f;
};
Heading HeadingOf(const PhysicsSandboxCarState& car)
{
    const float x = car.rotationX;
    const float y = car.rotationY;
    const float z = car.rotationZ;
    const float w = car.rotationW;
    return {2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)};
}

// The first state whose forward speed is no longer positive.
std::optional<std::size_t> FirstStop(const States& states, std::uint32_t fromMs)
{
    for (std::size_t i = fromMs / TickMs; i < states.size(); ++i) {
        if (!(states[i].car.localSpeed.z > 0.0f)) {
            return i;
        }
    }
    return std::nullopt;
}

TEST_F(SandboxDriving, SteeringLeftMovesTheCarLeftOfTheStraightLineAndTurnsItsNoseLeft)
{
    const std::vector<PhysicsSandboxInputEvent> throttle = {Pressed(0, Action::Accelerate)};
    const States straight = Run(*small_, RaceWith(throttle), 3000);
    ASSERT_EQ(straight.size(), 300u);
    const PhysicsSandboxCarState& line = straight.back().car;

    struct Case {
        const char* name;
        PhysicsSandboxInputEvent steering;
        // +1 for a turn to the left (+x), -1 to the right.
        float side;
    };
    const Case cases[] = {
        {"analog left", Valued(1000, Action::Steer, -32768), 1.0f},
        {"digital left", Pressed(1000, Action::SteerLeft), 1.0f},
        {"analog right", Valued(1000, Action::Steer, 32768), -1.0f},
        {"digital right", Pressed(1000, Action::SteerRight), -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PhysicsSandboxInputEvent> inputs = throttle;
        inputs.push_back(c.steering);
        const States steered = Run(*small_, RaceWith(inputs), 3000);
        ASSERT_EQ(steered.size(), 300u);
        // Until the steering starts the runs are one.
        EXPECT_EQ(At(steered, 1000).car.position.x, At(straight, 1000).car.position.x);
        const PhysicsSandboxCarState& car = steered.back().car;
        EXPECT_GT(c.side * (car.position.x - line.position.x), 1.0f);
        EXPECT_LT(car.position.z, line.position.z);
        const Heading heading = HeadingOf(car);
        EXPECT_GT(c.side * heading.x, 0.1f);
        EXPECT_GT(heading.z, 0.0f);
        EXPECT_GT(c.side * car.angularSpeed.y, 0.0f);
    }

    // Half steering turns less than full steering.
    const States half = Run(*small_, RaceWith({throttle[0], Valued(1000, Action::Steer, -32768)}), 3000);
    const States full = Run(*small_, RaceWith({throttle[0], Valued(1000, Action::Steer, -65536)}), 3000);
    ASSERT_EQ(half.size(), 300u);
    ASSERT_EQ(full.size(), 300u);
    EXPECT_LT(HeadingOf(half.back().car).x, HeadingOf(full.back().car).x);
    // Pinned from our own simulation.
    EXPECT_EQ(half.back().car.position.x, 119.147339f);
    EXPECT_EQ(half.back().car.position.z, 72.6075592f);
}

TEST_F(SandboxDriving, BrakingStopsTheCarSoonerThanCoastingAndHoldingItReverses)
{
    struct Case {
        const char* name;
        std::vector<PhysicsSandboxInputEvent> after;
        bool brakes;
    };
    // Gas below -19660 accelerates, above 19660 brakes, so half gas acts as
    // full; in between it does nothing.
    const Case cases[] = {
        {"press down", {Pressed(3000, Action::Brake)}, true},
        {"full gas to brake", {Valued(3000, Action::Gas, 65536)}, true},
        {"half gas to brake", {Valued(3000, Action::Gas, 32768)}, true},
        {"nothing", {}, false},
        {"gas too small to brake", {Valued(3000, Action::Gas, 19660)}, false},
    };
    std::optional<States> braked;
    std::optional<States> coasted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PhysicsSandboxInputEvent> inputs = {Pressed(0, Action::Accelerate),
                                                        Pressed(3000, Action::Accelerate, false)};
        inputs.insert(inputs.end(), c.after.begin(), c.after.end());
        const States states = Run(*small_, RaceWith(inputs), 8000);
        ASSERT_EQ(states.size(), 800u);
        std::optional<States>& reference = c.brakes ? braked : coasted;
        if (!reference) {
            reference = states;
            continue;
        }
        for (std::size_t i = 0; i < states.size(); ++i) {
            ASSERT_EQ(states[i].car.position.z, (*reference)[i].car.position.z) << i;
        }
    }
    ASSERT_TRUE(braked && coasted);

    const std::optional<std::size_t> stop = FirstStop(*braked, 3000);
    ASSERT_TRUE(stop);
    // Pinned from our own simulation: full throttle to about 19 m/s, then
    // the brake.
    EXPECT_EQ((*braked)[*stop].timeMs, 4670u);
    EXPECT_EQ((*braked)[*stop].car.position.z, 94.077095f);
    // The coasting car is still well on its way.
    EXPECT_GT((*coasted)[*stop].car.localSpeed.z, 15.0f);
    EXPECT_FALSE(FirstStop(*coasted, 3000));

    // Held on, the brake drives the car backwards, up to its reverse top speed.
    const PhysicsSandboxCarState& reversing = braked->back().car;
    EXPECT_LT(reversing.localSpeed.z, -9.0f);
    EXPECT_GT(reversing.localSpeed.z, -10.5f);
    EXPECT_EQ(braked->back().car.gear, -1);
}

TEST_F(SandboxDriving, ARespawnReturnsTheCarToTheLastCheckpointPassed)
{
    struct Case {
        const char* name;
        std::uint32_t respawnMs;
        std::uint32_t checkpoints;
        std::array<float, 3> spawn;
        // The spawn's heading, +z or +x.
        Heading heading;
    };
    const Case cases[] = {
        {"before the checkpoint, to the start", 2000, 0, {48.0f, 16.0f, 48.0f}, {0.0f, 1.0f}},
        {"after the checkpoint, to it", 8000, 1, gametest::TurningCheckpointSpawn, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsSandboxInputEvents events = ScriptedRace(gametest::TurningDriveCommands());
        events.push_back(Pressed(c.respawnMs, Action::Respawn));
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
        const States states = Run(*turning_, std::move(events), c.respawnMs + 1000);
        // The state of the tick that applies the script's respawn.
        const std::size_t respawned = c.respawnMs / TickMs;
        ASSERT_GT(states.size(), respawned);
        EXPECT_EQ(states[respawned - 1].respawnCount, 0u);
        const PhysicsSandboxStateView& view = states[respawned];
        EXPECT_EQ(view.respawnCount, 1u);
        EXPECT_EQ(view.checkpointsCollected, c.checkpoints);
        // Placed on the spawn at rest; the tick moves it by what gravity and
        // the springs give it in 10 ms.
        EXPECT_NEAR(view.car.position.x, c.spawn[0], 0.01f);
        EXPECT_NEAR(view.car.position.y, c.spawn[1], 0.1f);
        EXPECT_NEAR(view.car.position.z, c.spawn[2], 0.01f);
        EXPECT_LT(std::fabs(view.car.localSpeed.z), 0.2f);
        const Heading heading = HeadingOf(view.car);
        EXPECT_NEAR(heading.x, c.heading.x, 1e-3f);
        EXPECT_NEAR(heading.z, c.heading.z, 1e-3f);
    }
}

TEST_F(SandboxDriving, TheHandWrittenDriveSteersThroughBothTurnsToTheFinish)
{
    const States states = Run(*turning_, ScriptedRace(gametest::TurningDriveCommands()), 15000);
    ASSERT_FALSE(states.empty());
    const PhysicsSandboxStateView& last = states.back();
    ASSERT_TRUE(last.raceCompleted);
    // The refined finish lies within the tick that the replay records.
    ASSERT_TRUE(last.finishTimeMs);
    EXPECT_GE(*last.finishTimeMs, gametest::TurningDriveRaceTimeMs);
    EXPECT_LT(*last.finishTimeMs, gametest::TurningDriveRaceTimeMs + TickMs);
    EXPECT_EQ(last.checkpointsCollected, 1u);
    std::optional<std::uint64_t> checkpointMs;
    for (const PhysicsSandboxStateView& view : states) {
        if (view.checkpointsCollected == 1 && !checkpointMs) {
            checkpointMs = view.timeMs;
        }
        // Always on the road.
        EXPECT_GT(view.car.position.y, 15.5f) << view.timeMs;
    }
    EXPECT_EQ(checkpointMs, gametest::TurningDriveCheckpointTimeMs);
    // Out of the second turn, heading north on the finish block.
    EXPECT_GT(last.car.position.x, 128.0f);
    EXPECT_LT(last.car.position.x, 160.0f);
    EXPECT_GT(HeadingOf(last.car).z, 0.9f);
}

TEST_F(SandboxDriving, StraightAheadTheCarDropsOffTheFirstTurnAndNeverFinishes)
{
    const States states = Run(*turning_, RaceWith({Pressed(0, Action::Accelerate)}), 15000);
    ASSERT_EQ(states.size(), 1500u);
    for (const PhysicsSandboxStateView& view : states) {
        EXPECT_FALSE(view.raceCompleted);
        EXPECT_EQ(view.checkpointsCollected, 0u);
    }
    // Off the far edge of the turn's road, onto the ground below.
    const PhysicsSandboxCarState& car = At(states, 8000).car;
    EXPECT_LT(car.position.y, 10.0f);
    EXPECT_GT(car.position.z, 128.0f);
}

}  // namespace sandbox_driving_test
