#pragma once

#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A started run of the synthetic game on a reference session with the
// blocks a GPU session of it would upload, for the session's GPU comparison
// hooks over a device whose kernels are their own bodies on the CPU (a GPU
// session stops before its device on these machines).
namespace cudatest {

inline const gametest::SyntheticInstalledGame& Game()
{
    static const auto game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

inline constexpr std::size_t NoMismatch = std::numeric_limits<std::size_t>::max();

// The drive on its map started and advanced to 50 ticks after the race
// start (begin), so that steering moves the car; its plan observed every
// 10th tick, every 20th against a target.
struct StartedRun {
    gametest::PreparedReplayRun prepared;
    std::vector<ReplayControlTick> ticks;
    HostSessionBlocks blocks;
    std::size_t begin = 0;

    explicit StartedRun(const gametest::SyntheticMap& map = gametest::SmallCircuit(),
                        const gametest::SyntheticDrive& drive = gametest::StraightDrive())
    {
        std::string failure;
        std::optional<gametest::PreparedReplayRun> made =
            gametest::PrepareReplayRun(Game(), gametest::SyntheticReplayBytes(map, drive), &failure);
        EXPECT_TRUE(made.has_value()) << failure;
        prepared = std::move(*made);
        ticks = prepared.plan.ticks;
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            ticks[t].observe = ticks[t].observe || t % 10 == 0;
            if (t % 20 == 0) {
                ticks[t].comparisonTarget = GmVec3{112.0f, 17.0f, 40.0f + 0.3f * static_cast<float>(t)};
            }
        }
        std::optional<HostSessionBlocks> packed = MakeHostSessionBlocks(Game(), map, prepared.definition, &failure);
        EXPECT_TRUE(packed.has_value()) << failure;
        blocks = packed.value_or(HostSessionBlocks{});
        EXPECT_EQ(Session().StartIncremental(prepared.definition, ticks.front(), prepared.validationSeed),
                  ReplaySimulationRunResult::Success);
        while (begin < ticks.size() && !ticks[begin].actions.resetAtRaceStart) {
            ++begin;
        }
        begin = (begin + 50) / 10 * 10;
        EXPECT_LT(begin + 100, ticks.size());
        EXPECT_EQ(Session().AdvanceIncremental(ticks, 0, begin).result, ReplaySimulationRunResult::Success);
    }
    ReplaySimulationSession& Session() { return *prepared.session; }
    std::span<const ReplayControlTick> FromBegin(std::size_t count) const
    {
        return std::span(ticks).subspan(begin, count);
    }
    u64 Hash() const { return ReplaySimulationInstanceSemanticHash(*prepared.session->CaptureRuntimeClone()); }
    ReplayCudaRunDevice On(CudaTimelineDeviceApi& device) const
    {
        return {device, blocks.Scene(), blocks.Configuration()};
    }
};

}  // namespace cudatest
