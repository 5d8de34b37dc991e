/*
 * Runs one complete control tick through the device's timeline executor and through the session's
 * CPU step, then compares the two final states byte by byte. The captured start state is encoded
 * into a batch of one candidate with one tick; the CPU candidate run takes the same start, tick,
 * seed, cursor and id. The comparison covers the final states, not the observations or the counts.
 * Once the start is captured, the session is put back to it after the comparison, and also when an
 * exception cuts the work short.
 */
#include "simulation/runtime/session/ReplayCudaTimelineTickDifferential.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineExecutor.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplayCudaByteComparison.h"
#include "simulation/runtime/session/ReplayCudaCpuCandidateRun.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <string>

namespace replay_cuda_timeline_tick_differential_detail {

namespace sim = vantorel::simulation;

void Compare(ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
             const ReplaySimulationInstanceClone& start, const ReplayControlTick& tick, u32 validationSeed,
             ReplayCudaVehiclePrefixDifferential& record)
{
    auto candidate = std::make_unique<sim::CudaCandidateTimelineInput>();
    if (sim::EncodeCudaCandidateState(start, validationSeed, 0, 0, start.randomState, &candidate->initialState) !=
        sim::CudaStateConversionResult::Success) {
        record.diagnostic = "CUDA timeline tick state conversion failed";
        return;
    }
    // The device takes the tick in flattened form, while the CPU run below gets the original, so
    // both sides depend on the flattening keeping what the step reads.
    candidate->ticks.push_back(sim::FlattenCudaControlTick(tick));
    sim::CudaTimelineBatchResult gpu = sim::ExecuteCudaTimelineBatchOn(device.device, device.scene,
                                                                       device.configuration,
                                                                       std::span(candidate.get(), 1), false);
    // The batch has a status of its own, apart from its candidate's. The size is checked as well,
    // because front() on an empty list would be undefined.
    if (gpu.status != sim::CudaTimelineStatus::Success || gpu.candidates.size() != 1) {
        record.diagnostic = gpu.diagnostic;
        return;
    }
    sim::CudaCandidateTimelineOutput& deviceOutput = gpu.candidates.front();
    // A batch can succeed while its candidate does not, so the candidate's status is checked
    // before its final state is used.
    if (deviceOutput.status != sim::CudaTimelineStatus::Success) {
        record.diagnostic = std::string("CUDA timeline tick device candidate failed status=") +
                            sim::CudaTimelineStatusName(deviceOutput.status);
        return;
    }
    auto cpu = std::make_unique<sim::CudaCandidateTimelineOutput>();
    std::string failure;
    // Cursor 0 and id 0 repeat the values in the device's initial state. The CPU run encodes its
    // final state with cursor 0 + 1 = 1, so the device's record must also hold 1 after the tick
    // for the bytes to match.
    if (!RunReplayCudaCpuCandidate(session, start, std::span(&tick, 1), validationSeed, 0, 0, *cpu, failure)) {
        record.diagnostic = "CUDA timeline tick CPU reference failed: " + failure;
        return;
    }
    // Only the device's state needs clearing here, as the CPU run has already cleared its own
    // before returning.
    ClearUnusedCudaStateSlots(deviceOutput.finalState);
    // No contacts come before the state in this comparison, so the offset starts at 0 and a
    // reported byte is a position in the state record itself.
    if (!CompareCudaBytes(CudaBytesOf(cpu->finalState), CudaBytesOf(deviceOutput.finalState), 0, record)) {
        record.diagnostic = "CUDA complete timeline tick differs byte=" + std::to_string(record.firstMismatchByte) +
                            " cpu=" + std::to_string(record.cpuByte) + " gpu=" + std::to_string(record.gpuByte);
        return;
    }
    record.success = true;
    record.diagnostic = "CUDA complete timeline tick is bit-exact";
}

}  // namespace replay_cuda_timeline_tick_differential_detail

ReplayCudaVehiclePrefixDifferential RunReplayCudaTimelineTickDifferential(ReplaySimulationSession& session,
                                                                          const ReplayCudaRunDevice& device,
                                                                          const ReplayControlTick& tick,
                                                                          u32 validationSeed) noexcept
{
    namespace d = replay_cuda_timeline_tick_differential_detail;
    ReplayCudaVehiclePrefixDifferential record;
    std::shared_ptr<const ReplaySimulationInstanceClone> start;
    try {
        // The scene is required without condition, since a full tick passes it to the executor
        // along with the configuration.
        if (session.Runtime() == nullptr || device.scene == nullptr || device.configuration == nullptr) {
            record.diagnostic = "CUDA timeline tick differential prerequisites are not ready";
            return record;
        }
        start = session.CaptureRuntimeClone();
        if (!start) {
            record.diagnostic = "CUDA timeline tick state capture failed";
            return record;
        }
        d::Compare(session, device, *start, tick, validationSeed, record);
        // The CPU run leaves the session one tick on, or part of the way after a failure, so the
        // start is restored whatever the comparison said. If that fails, the record turns into a
        // failure even when the states matched.
        if (!RestoreReplayCudaStartState(session, *start)) {
            record.success = false;
            record.diagnostic = "CUDA timeline tick start state restoration failed";
        }
    } catch (...) {
        // The door: the host's records ran out mid-tick; the session goes back
        // to the start before the failure is told.
        record = {};
        // With no captured start the CPU run has not begun, so the session needs no restoring.
        // Otherwise it is put back under NeverThrowing, since a second exception here would leave
        // a noexcept function.
        if (start) {
            static_cast<void>(
                vantorel::NeverThrowing([&] { return RestoreReplayCudaStartState(session, *start); }));
        }
        vantorel::AssignText(record.diagnostic, "CUDA timeline tick differential host allocation failed");
    }
    return record;
}
