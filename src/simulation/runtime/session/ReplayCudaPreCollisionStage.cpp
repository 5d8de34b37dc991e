/*
 * Moves the session forward through the pre-collision piece using the device's result instead of
 * the CPU's. The session's clone is encoded, run on the device and decoded into a new clone, which
 * replaces the session's state as the last act. Unlike the comparisons, it has no CPU side and
 * does not put the start state back.
 */
#include "simulation/runtime/session/ReplayCudaPreCollisionStage.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/gpu_kernels/PhysicsSubsteps.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <utility>

bool StageReplayCudaPreCollision(ReplaySimulationSession& session, const ReplayCudaRunDevice& device, float dt,
                                 u32 validationSeed) noexcept
{
    namespace sim = vantorel::simulation;
    // Only the clones and the device's record allocate; the session is left as it was.
    return vantorel::NeverThrowing([&]() -> bool {
        if (session.Runtime() == nullptr || device.configuration == nullptr) {
            return false;
        }
        // The clone is a snapshot, so the device works from an encoded copy and the session is
        // untouched until the restore.
        const std::shared_ptr<const ReplaySimulationInstanceClone> start = session.CaptureRuntimeClone();
        auto state = std::make_unique<sim::CudaCandidateState>();
        if (!start || sim::EncodeCudaCandidateState(*start, validationSeed, 0, 0, start->randomState, state.get()) !=
                          sim::CudaStateConversionResult::Success) {
            return false;
        }
        // The tick period as the device's own clock reads it.
        const float h = dt == 0.0f ? sim::gpu_kernels::PhysicsTickSeconds(state->world.schemePeriodMs) : dt;
        const auto execution = std::make_unique<sim::CudaPhysicsStepExecution>(
            sim::ExecuteCudaPreCollisionOn(device.device, device.configuration, *state, h));
        ReplaySimulationInstanceClone after;
        // The order matters: the final state is decoded only if the device succeeded, and the
        // session is asked to accept the clone only if it decoded. Any failure returns before the
        // session's state is replaced.
        if (!execution->success ||
            sim::DecodeCudaCandidateState(execution->finalState, &after) != sim::CudaStateConversionResult::Success ||
            !session.PrepareRuntimeCloneRestore(after)) {
            return false;
        }
        // The clone can be moved here because the prepare step has already looked at it and
        // nothing reads it afterwards.
        session.RestoreRuntimeClone(std::move(after));
        return true;
    });
}
