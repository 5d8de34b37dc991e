#pragma once

#include "simulation/backends/cuda/ScriptedTimelineDevice.h"
#include "simulation/gpu_kernels/PieceCertificationKernels.h"
#include "simulation/gpu_kernels/SessionFacts.h"
#include "simulation/gpu_kernels/StepPieceExecution.h"
#include "simulation/gpu_kernels/StuntCommandExecution.h"
#include "simulation/gpu_kernels/TimelineCandidateRun.h"
#include "simulation/gpu_kernels/TimelineFinishRefinement.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/runtime/ReplaySimulationInternals.h"

#include <optional>
#include <string>
#include <vector>

namespace cudatest {

// A device in host memory whose kernels are the kernels' own bodies, run on
// the CPU one candidate after the other as the device's blocks would run
// them; its calls can still be made to fail one by one.
class HostTimelineDevice final : public ScriptedTimelineDevice {
public:
    HostTimelineDevice()
    {
        namespace k = vantorel::simulation::gpu_kernels;
        timeline = [](cuda_timeline_detail::ExecuteTimelineParameters& p) {
            for (u32 c = 0; c < p.candidateCount; ++c) {
                k::ExecuteTimelineCandidate(Facts(p.deviceScene, p.deviceStaticConfiguration), p, c);
            }
        };
        refinement = [](cuda_timeline_detail::RefineFinishTimesParameters& p) {
            for (u32 c = 0; c < p.candidateCount; ++c) {
                k::RefineTimelineFinishTime(Facts(p.deviceScene, p.deviceStaticConfiguration), p, c);
            }
        };
        stuntCommands = [](cuda_timeline_detail::ExecuteStuntCommandsParameters& p) { k::ExecuteStuntCommands(p); };
        stepPiece = [](cuda_timeline_detail::ExecuteStepPieceParameters& p) {
            k::ExecuteStepPiece(Facts(p.deviceScene, p.deviceStaticConfiguration), p);
        };
        orderCollisions = [](cuda_timeline_detail::OrderCollisionsParameters& p) { k::OrderCollisions(p); };
        placeShapeWorldPose = [](cuda_timeline_detail::PlaceShapeWorldPoseParameters& p) {
            k::PlaceShapeWorldPose(p);
        };
        judgeRaceContact = [](cuda_timeline_detail::JudgeRaceContactParameters& p) { k::JudgeRaceContact(p); };
        preCollisionDynamics = [](cuda_timeline_detail::IntegratePreCollisionDynamicsParameters& p) {
            k::IntegratePreCollisionDynamics(p);
        };
    }

private:
    static vantorel::simulation::gpu_kernels::UploadedSessionFacts Facts(const void* scene, const void* configuration)
    {
        return {static_cast<const u8*>(configuration), static_cast<const u8*>(scene)};
    }
};

// A session's map and car as the device holds them: the packed scene its GPU
// session flattens from the map, and the packed configuration of its
// definition, in host memory (8-byte aligned, as device blocks are).
struct HostSessionBlocks {
    std::vector<u8> scene;
    std::vector<u8> configuration;

    const void* Scene() const { return scene.data(); }
    const void* Configuration() const { return configuration.data(); }
};

// Nothing, with the reason in failure, when a step fails.
inline std::optional<HostSessionBlocks> MakeHostSessionBlocks(const gametest::SyntheticInstalledGame& game,
                                                              const gametest::SyntheticMap& map,
                                                              const ReplaySimulationDefinition& definition,
                                                              std::string* failure)
{
    std::optional<gametest::PreparedReplayRun> gpu = gametest::PrepareReplayRun(
        game, gametest::SyntheticReplayBytes(map), failure, vantorel::SimulationBackend::Cuda);
    const CudaHostScene* scene = gpu ? ReplaySimulationInternals::HostScene(*gpu->session) : nullptr;
    CudaHostStaticConfiguration configuration;
    HostSessionBlocks blocks;
    if (scene == nullptr || !PackCudaScene(*scene, &blocks.scene) ||
        BuildCudaHostStaticConfiguration(definition, &configuration) != CudaStaticConfigurationBuildResult::Success ||
        !PackCudaStaticConfiguration(configuration, &blocks.configuration)) {
        if (failure != nullptr && failure->empty()) {
            *failure = "the session's blocks could not be packed";
        }
        return std::nullopt;
    }
    return blocks;
}

}  // namespace cudatest
