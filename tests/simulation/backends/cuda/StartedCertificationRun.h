#pragma once

#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/StartedCudaRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

namespace cudatest {

// The straight run on the small circuit started and driven to some ticks
// after the race start, with the blocks a GPU session would upload: what
// the single-piece certification hosts are given in their tests.
struct StartedCertificationRun : StartedRun {
    std::size_t tick = begin;

    // Up to the given tick of the plan.
    void Advance(std::size_t to)
    {
        EXPECT_LT(to, ticks.size());
        EXPECT_EQ(Session().AdvanceIncremental(ticks, tick, to - tick).result, ReplaySimulationRunResult::Success);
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
