#pragma once

#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cudatest {

// The straight run on the small circuit started and driven to some ticks
// after the race start, with the blocks a GPU session would upload: what
// the single-piece certification hosts are given in their tests.
struct StartedCertificationRun {
    gametest::PreparedReplayRun prepared;
    HostSessionBlocks blocks;
    std::size_t tick = 0;

    StartedCertificationRun()
    {
        static const auto game = gametest::SyntheticInstalledGame::Create();
        std::string failure;
        std::optional<gametest::PreparedReplayRun> made = gametest::PrepareReplayRun(
            *game, gametest::SyntheticReplayBytes(gametest::SmallCircuit(), gametest::StraightDrive()), &failure);
        EXPECT_TRUE(made.has_value()) << failure;
        prepared = std::move(*made);
        std::optional<HostSessionBlocks> packed =
            MakeHostSessionBlocks(*game, gametest::SmallCircuit(), prepared.definition, &failure);
        EXPECT_TRUE(packed.has_value()) << failure;
        blocks = packed.value_or(HostSessionBlocks{});
        const std::vector<ReplayControlTick>& ticks = prepared.plan.ticks;
        EXPECT_EQ(prepared.session->StartIncremental(prepared.definition, ticks.front(), prepared.validationSeed),
                  ReplaySimulationRunResult::Success);
        while (tick < ticks.size() && !ticks[tick].actions.resetAtRaceStart) {
            ++tick;
        }
        Advance(tick + 50);
    }

    // Up to the given tick of the plan.
    void Advance(std::size_t to)
    {
        EXPECT_LT(to, prepared.plan.ticks.size());
        EXPECT_EQ(prepared.session->AdvanceIncremental(prepared.plan.ticks, tick, to - tick).result,
                  ReplaySimulationRunResult::Success);
        tick = to;
    }

    std::unique_ptr<CudaCandidateState> State() const
    {
        auto state = std::make_unique<CudaCandidateState>();
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = prepared.session->CaptureRuntimeClone();
        EXPECT_NE(clone, nullptr);
        if (clone != nullptr) {
            EXPECT_EQ(EncodeCudaCandidateState(*clone, prepared.validationSeed, tick, 0, clone->randomState,
                                               state.get()),
                      CudaStateConversionResult::Success);
        }
        return state;
    }

    // The car's shapes as the packed configuration holds them.
    std::span<const CudaVehicleCollisionShape> Shapes() const
    {
        const gpu_kernels::PackedCarShapes shapes = gpu_kernels::PackedCollisionShapes(blocks.configuration.data());
        return {shapes.shapes, shapes.count};
    }

    // The scene's actors as the packed scene holds them.
    std::span<const CudaSceneActor> Actors() const
    {
        const auto& header = *reinterpret_cast<const CudaPackedSceneHeader*>(blocks.scene.data());
        return {gpu_kernels::PackedSection<CudaSceneActor>(blocks.scene.data(), header.actors), header.actors.count};
    }
};

}  // namespace cudatest
