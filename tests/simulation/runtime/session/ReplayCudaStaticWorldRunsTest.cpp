#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/runtime/session/ReplayCudaTimelineTickDifferential.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The synthetic world's static spheres, ellipsoids and boxes, its pool and
// its ground of the car's own priority, on a device whose kernels are their
// own bodies on the CPU: every tick of the run from the reference session's
// state is the reference's tick bit for bit, and the whole run on the device
// ends where the reference's does.
namespace replay_cuda_static_world_runs_test {

using namespace vantorel::simulation;
using cudatest::HostSessionBlocks;
using cudatest::HostTimelineDevice;
using gametest::SyntheticInstalledGame;

struct WorldCase {
    const char* name;
    std::function<std::unique_ptr<SyntheticInstalledGame>()> game;
    std::function<gametest::SyntheticMap()> map;
    std::function<gametest::SyntheticDrive()> drive;
    // What the reference's state shows of the feature after a tick.
    std::function<bool(const ReplaySimulationInstanceClone&)> meets;
    u32 ticksMeeting;
};

void PrintTo(const WorldCase& world, std::ostream* out)
{
    *out << world.name;
}

bool BodyTouches(const ReplaySimulationInstanceClone& clone)
{
    return clone.runtime.vehicle.car.contacts.bodyContactPresent;
}

bool WheelsOnTheGround(const ReplaySimulationInstanceClone& clone)
{
    return static_cast<u32>(clone.runtime.vehicle.car.contacts.lastWheelContactMaterial) ==
           gametest::GroundSurfaceMaterial;
}

bool InWater(const ReplaySimulationInstanceClone& clone)
{
    return clone.runtime.vehicle.car.controls.noGroundFrictionGuard;
}

std::function<std::unique_ptr<SyntheticInstalledGame>()> WithPrimitive(u32 kind)
{
    return [kind] { return SyntheticInstalledGame::CreateWithEnvironment(gametest::RoadsWithStaticPrimitive(kind)); };
}

class ReplayCudaStaticWorldRunsTest : public ::testing::TestWithParam<WorldCase> {};

TEST_P(ReplayCudaStaticWorldRunsTest, EveryTickOnTheDeviceIsTheReferencesAndTheRunEndsAlike)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const WorldCase& world = GetParam();
    const std::unique_ptr<SyntheticInstalledGame> game = world.game();
    const gametest::SyntheticMap map = world.map();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(map, world.drive());
    std::string failure;
    std::optional<gametest::PreparedReplayRun> run = gametest::PrepareReplayRun(*game, bytes, &failure);
    ASSERT_TRUE(run.has_value()) << failure;
    std::optional<HostSessionBlocks> blocks = cudatest::MakeHostSessionBlocks(*game, map, run->definition, &failure);
    ASSERT_TRUE(blocks.has_value()) << failure;
    const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
    const u32 seed = run->validationSeed;
    ReplaySimulationSession& session = *run->session;
    ASSERT_EQ(session.StartIncremental(run->definition, ticks.front(), seed), ReplaySimulationRunResult::Success);

    HostTimelineDevice host;
    const ReplayCudaRunDevice device{host, blocks->Scene(), blocks->Configuration()};
    u32 meeting = 0;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        const ReplayCudaVehiclePrefixDifferential record =
            RunReplayCudaTimelineTickDifferential(session, device, ticks[t], seed);
        ASSERT_TRUE(record.success) << "tick " << t << ": " << record.diagnostic;
        ASSERT_EQ(session.AdvanceIncremental(ticks, t, 1).result, ReplaySimulationRunResult::Success) << t;
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
        ASSERT_NE(clone, nullptr);
        meeting += world.meets(*clone) ? 1u : 0u;
    }
    EXPECT_GE(meeting, world.ticksMeeting) << "the car does not meet what the map is for";

    // The whole run on the device from the start, against the reference's.
    std::optional<gametest::PreparedReplayRun> onDevice = gametest::PrepareReplayRun(*game, bytes, &failure);
    std::optional<gametest::PreparedReplayRun> reference = gametest::PrepareReplayRun(*game, bytes, &failure);
    ASSERT_TRUE(onDevice && reference) << failure;
    ASSERT_EQ(onDevice->session->StartIncremental(onDevice->definition, ticks.front(), seed),
              ReplaySimulationRunResult::Success);
    ReplayCudaRunReport report;
    const ReplaySimulationTimelineResult actual =
        RunReplayTimelineOnCudaDevice(*onDevice->session, device, ticks, seed, 0, report);
    const ReplaySimulationTimelineResult expected =
        reference->session->SimulateTimeline(reference->definition, ticks, seed);
    ASSERT_EQ(actual.result, ReplaySimulationRunResult::Success) << report.diagnostic;
    EXPECT_EQ(actual.raceCompleted, expected.raceCompleted);
    EXPECT_EQ(actual.finishTimeMs, expected.finishTimeMs);
    ASSERT_EQ(actual.finishTime.has_value(), expected.finishTime.has_value());
    if (expected.finishTime) {
        EXPECT_EQ(actual.finishTime->estimatedNs, expected.finishTime->estimatedNs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStaticFeature, ReplayCudaStaticWorldRunsTest,
    ::testing::Values(
        // Loaded without a size, the sphere is a point that the car still
        // meets; the ellipsoid and the box have no extent to meet.
        WorldCase{"PointSphere", WithPrimitive(0), gametest::SmallCircuit, gametest::StraightDrive, BodyTouches, 10},
        WorldCase{"PointEllipsoid", WithPrimitive(1), gametest::SmallCircuit, gametest::StraightDrive, BodyTouches, 0},
        WorldCase{"PointBox", WithPrimitive(6), gametest::SmallCircuit, gametest::StraightDrive, BodyTouches, 0},
        WorldCase{"Pool", [] { return SyntheticInstalledGame::Create(); }, gametest::PoolCircuit, gametest::PoolDrive,
                  InWater, 10},
        // Driving straight on at the first turn, the car drops onto the
        // circuit base's ground, here of the car's own priority.
        WorldCase{"GroundOfTheCarsPriority",
                  [] { return SyntheticInstalledGame::CreateWithEnvironment(gametest::GiveCircuitBaseTheCarsPriority); },
                  gametest::TurningCircuit, gametest::StraightDrive, WheelsOnTheGround, 10}),
    [](const ::testing::TestParamInfo<WorldCase>& param) { return std::string(param.param.name); });

}  // namespace replay_cuda_static_world_runs_test
