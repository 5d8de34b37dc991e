/*
 * Runs the race-contact kernel once for one state and one actor and returns the resulting state.
 * Both records are uploaded, the kernel changes the state in its buffer, and that buffer is read
 * back into the result. Each device call runs only if the one before it succeeded, and the
 * diagnostic tells a setup failure from an execution failure.
 */
#include "simulation/backends/cuda/CudaRaceContact.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineDeviceBuffer.h"

namespace vantorel::simulation {

namespace cuda_race_contact_detail {

CudaRaceContactExecution Execute(CudaTimelineDeviceApi& device, const CudaCandidateState& state,
                                 const CudaSceneActor& actor)
{
    CudaRaceContactExecution execution;
    int failure = CudaTimelineDeviceApi::Success;
    {
        CudaTimelineDeviceBuffer stateBuffer(device);
        CudaTimelineDeviceBuffer actorBuffer(device);
        int setup = stateBuffer.Upload(&state, sizeof state);
        if (setup == CudaTimelineDeviceApi::Success) {
            // Skipped when the state upload failed, so the report carries the first error code.
            setup = actorBuffer.Upload(&actor, sizeof actor);
        }
        if (setup != CudaTimelineDeviceApi::Success) {
            execution.diagnostic = CudaTimelineErrorReport(device, "CUDA race contact setup", setup);
            return execution;
        }
        // The state is passed as writable and the actor as const, which is why only the state is
        // read back.
        cuda_timeline_detail::JudgeRaceContactParameters parameters{stateBuffer.As<CudaCandidateState>(),
                                                                    actorBuffer.As<const CudaSceneActor>()};
        failure = device.LaunchJudgeRaceContact(parameters);
        if (failure == CudaTimelineDeviceApi::Success) {
            // On a failure here or in the launch, finalState must not be used; success is set only
            // after this download.
            failure = stateBuffer.Download(&execution.finalState, sizeof execution.finalState);
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        execution.diagnostic = CudaTimelineErrorReport(device, "CUDA race contact execution", failure);
        return execution;
    }
    // Says that the device work completed, not that the state is right: nothing is compared with
    // the host here.
    execution.success = true;
    execution.diagnostic = "CUDA race contact certification kernel completed";
    return execution;
}

}  // namespace cuda_race_contact_detail

CudaRaceContactExecution ExecuteCudaRaceContactOn(CudaTimelineDeviceApi& device, const CudaCandidateState& state,
                                                  const CudaSceneActor& actor) noexcept
{
    // Only the diagnostic texts allocate.
    return NeverThrowing([&] { return cuda_race_contact_detail::Execute(device, state, actor); });
}

}  // namespace vantorel::simulation
