/*
 * Runs many variants of one control sequence as a single device batch. The session's state is
 * captured once and encoded for each candidate, the ticks are varied and flattened per candidate,
 * and the whole set goes to the executor in one call. Problems found on the host come back as a
 * result with a status and a diagnostic, so callers have one place to look.
 */
#include "simulation/runtime/session/ReplayCudaCandidateBatch.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineExecutor.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace replay_cuda_candidate_batch_detail {

namespace sim = vantorel::simulation;

sim::CudaTimelineBatchResult Refused(sim::CudaTimelineStatus status, const char* diagnostic)
{
    sim::CudaTimelineBatchResult result;
    result.status = status;
    result.diagnostic = diagnostic;
    return result;
}

// Checks the prerequisites, captures, encodes and then executes, so a refusal in the earlier steps
// means that the device was never called. A candidateCount of 0 encodes nothing and still passes
// an empty batch to the executor.
sim::CudaTimelineBatchResult Execute(const ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
                                     std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls,
                                     u32 validationSeed, u64 initialControlCursor, bool cancellationRequested)
{
    if (session.Runtime() == nullptr || device.scene == nullptr || device.configuration == nullptr) {
        return Refused(sim::CudaTimelineStatus::InvalidArgument, "CUDA candidate batch prerequisites are not ready");
    }
    // One capture serves every candidate, which gives them all the same start, including the
    // random state passed to the encoder below.
    const std::shared_ptr<const ReplaySimulationInstanceClone> start = session.CaptureRuntimeClone();
    if (!start) {
        return Refused(sim::CudaTimelineStatus::InvalidArgument, "CUDA candidate batch state capture failed");
    }
    std::vector<sim::CudaCandidateTimelineInput> candidates(candidateCount);
    for (u32 c = 0; c < candidateCount; ++c) {
        sim::CudaCandidateTimelineInput& candidate = candidates[c];
        // A single candidate that cannot be encoded refuses the whole batch, as the results are
        // matched to candidates by position.
        if (sim::EncodeCudaCandidateState(*start, validationSeed, initialControlCursor, c, start->randomState,
                                          &candidate.initialState) != sim::CudaStateConversionResult::Success) {
            return Refused(sim::CudaTimelineStatus::InvalidArgument, "CUDA candidate batch state conversion failed");
        }
        candidate.ticks.reserve(ticks.size());
        for (const ReplayControlTick& tick : ticks) {
            candidate.ticks.push_back(sim::FlattenCudaControlTick(CandidateControlTick(tick, c, mutateControls)));
        }
    }
    return sim::ExecuteCudaTimelineBatchOn(device.device, device.scene, device.configuration, candidates,
                                           cancellationRequested);
}

}  // namespace replay_cuda_candidate_batch_detail

ReplayControlTick CandidateControlTick(const ReplayControlTick& tick, std::size_t candidateIndex,
                                       bool mutateControls) noexcept
{
    ReplayControlTick candidate = tick;
    if (mutateControls && candidateIndex != 0) {
        // The remainder becomes a signed int before 4 is subtracted, because an unsigned value
        // would wrap below zero. Index 1 gives -0.046875, index 4 gives 0 and so leaves the
        // steering unmoved, and index 8 gives 0.0625. The pattern repeats every nine candidates,
        // so index 10 steers like index 1.
        const float offset = static_cast<float>(static_cast<int>(candidateIndex % 9) - 4) * 0.015625f;
        // Near the ends of the range different candidates can meet: steering 1.0 stays 1.0 for
        // every positive offset.
        candidate.controls.steering = std::clamp(tick.controls.steering + offset, -1.0f, 1.0f);
    }
    return candidate;
}

vantorel::simulation::CudaTimelineBatchResult ExecuteReplayCudaCandidateBatch(
    const ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
    std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls, u32 validationSeed,
    u64 initialControlCursor, bool cancellationRequested) noexcept
{
    namespace d = replay_cuda_candidate_batch_detail;
    // Only the host's records allocate: a failure is a batch over capacity.
    return vantorel::NeverThrowing(
        [&] {
            return d::Execute(session, device, ticks, candidateCount, mutateControls, validationSeed,
                              initialControlCursor, cancellationRequested);
        },
        [] {
            d::sim::CudaTimelineBatchResult refused;
            // This status sets an allocation failure apart from the InvalidArgument that Execute
            // gives for missing prerequisites, a failed capture or a failed conversion.
            refused.status = d::sim::CudaTimelineStatus::CapacityExceeded;
            vantorel::AssignText(refused.diagnostic, "CUDA candidate batch host allocation failed");
            return refused;
        });
}
