/*
 * Checks a device batch against a CPU reference, byte for byte. The device batch runs first, then
 * each candidate is repeated on the CPU through the same session and compared at once, and the
 * winners are compared only when all candidates agree. The first difference ends the comparison
 * and becomes the diagnostic. The CPU runs work on the caller's session, so its start state is
 * captured beforehand and restored afterwards, also when an exception is thrown.
 */
#include "simulation/runtime/session/ReplayCudaCandidateBatchDifferential.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "simulation/runtime/session/ReplayCudaByteComparison.h"
#include "simulation/runtime/session/ReplayCudaCandidateBatch.h"
#include "simulation/runtime/session/ReplayCudaCpuCandidateRun.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <string>
#include <vector>

namespace replay_cuda_candidate_batch_differential_detail {

namespace sim = vantorel::simulation;

ReplayCudaVehiclePrefixDifferential Failed(std::string diagnostic)
{
    ReplayCudaVehiclePrefixDifferential record;
    record.diagnostic = std::move(diagnostic);
    return record;
}

std::string Where(std::size_t candidate)
{
    return " candidate=" + std::to_string(candidate);
}

// Reads the mismatch position and both byte values from the record, so it is meaningful only after
// CompareCudaBytes has found a differing byte.
std::string ByteMismatch(const char* what, std::size_t candidate, const ReplayCudaVehiclePrefixDifferential& record)
{
    return std::string("CUDA candidate batch ") + what + " differs" + Where(candidate) +
           " byte=" + std::to_string(record.firstMismatchByte) + " cpu=" + std::to_string(record.cpuByte) +
           " gpu=" + std::to_string(record.gpuByte);
}

std::string WinnerText(const std::optional<std::size_t>& winner)
{
    return winner ? std::to_string(*winner) : std::string("none");
}

// Compares candidate c of both sides into the record; false at a mismatch.
bool CompareCandidate(std::size_t c, sim::CudaCandidateTimelineOutput& cpu, sim::CudaCandidateTimelineOutput& gpu,
                      std::size_t& stream, ReplayCudaVehiclePrefixDifferential& record)
{
    // Has to precede the comparison, which covers the whole state, including array entries past
    // their count.
    ClearUnusedCudaStateSlots(gpu.finalState);
    if (!CompareCudaBytes(CudaBytesOf(cpu.finalState), CudaBytesOf(gpu.finalState), stream, record)) {
        record.diagnostic = ByteMismatch("final state", c, record);
        return false;
    }
    // Moves on only after a full match, so a mismatch is placed behind everything that agreed. A
    // difference at byte 3 of a candidate 0's second observation is reported at the size of one
    // state plus one observation plus 3.
    stream += sizeof(sim::CudaCandidateState);
    // Checked before the loop, which indexes both lists by the CPU's count. This failure has no
    // byte position, so the diagnostic gives the two counts instead.
    if (cpu.observations.size() != gpu.observations.size()) {
        record.diagnostic = "CUDA candidate batch observation count differs" + Where(c) +
                            " cpu=" + std::to_string(cpu.observations.size()) +
                            " gpu=" + std::to_string(gpu.observations.size());
        return false;
    }
    for (std::size_t o = 0; o < cpu.observations.size(); ++o) {
        if (!CompareCudaBytes(CudaBytesOf(cpu.observations[o]), CudaBytesOf(gpu.observations[o]), stream, record)) {
            record.diagnostic = ByteMismatch("observation", c, record) + " observation=" + std::to_string(o);
            return false;
        }
        stream += sizeof(sim::CudaTimelineObservation);
    }
    return true;
}

ReplayCudaVehiclePrefixDifferential Compare(ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
                                            const ReplaySimulationInstanceClone& start,
                                            std::span<const ReplayControlTick> ticks, u32 candidateCount,
                                            bool mutateControls, u32 validationSeed, u64 cursor)
{
    // Runs before any CPU candidate, because the batch captures the session's current state for
    // itself. After a CPU run that state could differ from start, and the two sides would begin
    // from different places.
    sim::CudaTimelineBatchResult gpu = ExecuteReplayCudaCandidateBatch(session, device, ticks, candidateCount,
                                                                       mutateControls, validationSeed, cursor, false);
    // Returning here needs no restoration: the batch takes the session as const, and no CPU
    // candidate has run yet. The size check also covers the indexing of gpu.candidates below.
    if (gpu.status != sim::CudaTimelineStatus::Success || gpu.candidates.size() != candidateCount) {
        return Failed(gpu.diagnostic);
    }
    ReplayCudaVehiclePrefixDifferential record;
    std::vector<sim::CudaCandidateTimelineOutput> cpu(candidateCount);
    // Copied once for its length; the loop below overwrites every tick for each candidate.
    std::vector<ReplayControlTick> candidateTicks(ticks.begin(), ticks.end());
    std::size_t stream = 0;
    bool same = true;
    for (u32 c = 0; c < candidateCount && same; ++c) {
        if (gpu.candidates[c].status != sim::CudaTimelineStatus::Success) {
            record.diagnostic = "CUDA candidate batch device candidate failed" + Where(c) +
                                " status=" + sim::CudaTimelineStatusName(gpu.candidates[c].status);
            same = false;
            break;
        }
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            // Derived from the original ticks, not from the previous candidate's, so the steering
            // offsets do not add up. The device batch uses the same function, which gives both
            // sides identical controls.
            candidateTicks[t] = CandidateControlTick(ticks[t], c, mutateControls);
        }
        std::string failure;
        // The candidates share one session and run in turn, each given the same start, seed and
        // cursor; only the index and the ticks change.
        if (!RunReplayCudaCpuCandidate(session, start, candidateTicks, validationSeed, cursor, c, cpu[c], failure)) {
            record.diagnostic = "CUDA candidate batch CPU reference failed" + Where(c) + ": " + failure;
            same = false;
            break;
        }
        same = CompareCandidate(c, cpu[c], gpu.candidates[c], stream, record);
    }
    if (same) {
        // Reached only when every candidate matched, so the cpu list is completely filled. Two
        // sides without a winner agree, while a winner on one side alone counts as a difference.
        const std::optional<std::size_t> winner = sim::SelectCudaTimelineWinner(cpu);
        if (winner != gpu.winnerCandidateIndex) {
            record.diagnostic = "CUDA candidate batch winner differs cpu=" + WinnerText(winner) +
                                " gpu=" + WinnerText(gpu.winnerCandidateIndex);
            same = false;
        }
    }
    // Runs after a mismatch as well as after a match. A failed restoration replaces any earlier
    // diagnostic, because the caller has to know that the session is no longer in its start state.
    if (!RestoreReplayCudaStartState(session, start)) {
        record.success = false;
        record.diagnostic = "CUDA candidate batch start state restoration failed";
        return record;
    }
    // Success is recorded only after the restoration, so it stands for both matching results and a
    // restored session.
    if (same) {
        record.success = true;
        record.diagnostic = "CUDA candidate batch states, observations, and winner are bit-exact";
    }
    return record;
}

}  // namespace replay_cuda_candidate_batch_differential_detail

ReplayCudaVehiclePrefixDifferential RunReplayCudaCandidateBatchDifferential(
    ReplaySimulationSession& session, const ReplayCudaRunDevice& device, std::span<const ReplayControlTick> ticks,
    u32 candidateCount, bool mutateControls, u32 validationSeed, u64 initialControlCursor) noexcept
{
    namespace d = replay_cuda_candidate_batch_differential_detail;
    // Declared outside the try block so that the handler can still reach it. While it is null, no
    // candidate has run and there is nothing to put back.
    std::shared_ptr<const ReplaySimulationInstanceClone> start;
    try {
        if (session.Runtime() == nullptr || device.scene == nullptr || device.configuration == nullptr) {
            return d::Failed("CUDA candidate batch differential prerequisites are not ready");
        }
        start = session.CaptureRuntimeClone();
        if (!start) {
            return d::Failed("CUDA candidate batch state capture failed");
        }
        return d::Compare(session, device, *start, ticks, candidateCount, mutateControls, validationSeed,
                          initialControlCursor);
    } catch (...) {
        // The door: the host's records ran out and the session may be
        // mid-candidate, so it goes back to the start before the failure is told.
        ReplayCudaVehiclePrefixDifferential record;
        // The restoration could fail in turn, so it is wrapped to keep an exception from leaving
        // this noexcept function. Its result is dropped, and the record reports the failure that
        // led here.
        if (start) {
            static_cast<void>(
                vantorel::NeverThrowing([&] { return RestoreReplayCudaStartState(session, *start); }));
        }
        vantorel::AssignText(record.diagnostic, "CUDA candidate batch differential host allocation failed");
        return record;
    }
}
