/*
 * Runs one piece of a physics step on the device and on the CPU from the same captured state and
 * reports the first byte that differs. The caller's description supplies both runs and the texts;
 * this code does the capture, encoding, comparison and restoration around them. The device works
 * on an encoded copy and goes first, so the CPU piece still finds the session's runtime at the
 * start state. Once captured, the start is restored whatever the comparison found, as the CPU
 * piece may leave the runtime anywhere.
 */
#include "simulation/runtime/session/ReplayCudaStepPieceDifferential.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "engine/core/func/GameRandomState.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplayCudaByteComparison.h"
#include "simulation/runtime/session/ReplayCudaCpuCandidateRun.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <string>

namespace replay_cuda_step_piece_differential_detail {

namespace sim = vantorel::simulation;
using sim::cuda::collision::CudaCollision;

std::string Text(const ReplayCudaStepPieceSides& sides, const char* rest)
{
    return std::string("CUDA ") + sides.name + " " + rest;
}

std::string Values(const ReplayCudaVehiclePrefixDifferential& record)
{
    return "byte=" + std::to_string(record.firstMismatchByte) + " cpu=" + std::to_string(record.cpuByte) +
           " gpu=" + std::to_string(record.gpuByte);
}

// Both sides' outcome of the piece.
struct Side {
    std::unique_ptr<sim::CudaCandidateState> state = std::make_unique<sim::CudaCandidateState>();
    std::vector<CudaCollision> collisions;
};

// The CPU's side from the start state: the piece on the session's runtime,
// whose result is encoded as the device's start was.
bool RunCpu(ReplaySimulationSession& session, const ReplaySimulationInstanceClone& start, u32 validationSeed,
            const ReplayCudaStepPieceSides& sides, Side& cpu)
{
    // The session owns its runtime as a mutable object; its interface only
    // hands it out for reading.
    auto& runtime = const_cast<ReplaySimulationRuntime&>(*session.Runtime());
    // Copied from the start because the CPU piece returns a runtime clone alone; what lies outside
    // the runtime, the random state included, keeps its start value.
    ReplaySimulationInstanceClone after = start;
    std::optional<ReplaySimulationRuntime::RuntimeClone> runtimeAfter;
    {
        // The block limits how long the random state stays installed: it covers the CPU piece and
        // ends before the result is encoded.
        const dodo::simulation::InstalledGameRandomState random(after.randomState);
        runtimeAfter = sides.cpu(runtime, sides.dt, cpu.collisions);
    }
    if (!runtimeAfter) {
        return false;
    }
    after.runtime = std::move(*runtimeAfter);
    // Cursor 0 and candidate id 0 match the encoding of the device's start. Other values here
    // could make the records differ although the physics agrees.
    return sim::EncodeCudaCandidateState(after, validationSeed, 0, 0, after.randomState, cpu.state.get()) ==
           sim::CudaStateConversionResult::Success;
}

void Compare(ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
             const ReplaySimulationInstanceClone& start, u32 validationSeed, const ReplayCudaStepPieceSides& sides,
             ReplayCudaVehiclePrefixDifferential& record)
{
    auto encoded = std::make_unique<sim::CudaCandidateState>();
    if (sim::EncodeCudaCandidateState(start, validationSeed, 0, 0, start.randomState, encoded.get()) !=
        sim::CudaStateConversionResult::Success) {
        record.diagnostic = Text(sides, "state conversion failed");
        return;
    }
    Side gpu;
    // The device side writes straight into the record's diagnostic, so on failure its own text is
    // what the caller sees. On success each later path overwrites it.
    if (!sides.device(device, *encoded, sides.dt, *gpu.state, gpu.collisions, record.diagnostic)) {
        return;
    }
    Side cpu;
    if (!RunCpu(session, start, validationSeed, sides, cpu)) {
        record.diagnostic = Text(sides, "CPU reference failed");
        return;
    }
    // The loop below indexes the device's list by the CPU's count, so unequal counts have to stop
    // here. With 3 contacts on the CPU and 2 on the device, the text ends in "cpu=3 gpu=2" and no
    // bytes are compared.
    if (cpu.collisions.size() != gpu.collisions.size()) {
        record.diagnostic = Text(sides, "count differs") + " cpu=" + std::to_string(cpu.collisions.size()) +
                            " gpu=" + std::to_string(gpu.collisions.size());
        return;
    }
    // Offsets run through the contacts and on into the state. With two contacts of S bytes each,
    // byte 5 of the second is reported as S + 5, and the first byte of the state as 2S.
    std::size_t offset = 0;
    for (std::size_t c = 0; c < cpu.collisions.size(); ++c, offset += sizeof(CudaCollision)) {
        if (!CompareCudaBytes(CudaBytesOf(cpu.collisions[c]), CudaBytesOf(gpu.collisions[c]), offset, record)) {
            record.diagnostic = Text(sides, "sequence differs") + " collision=" + std::to_string(c) + " " +
                                Values(record);
            return;
        }
    }
    // Both sides are cleared, since leftovers in slots that are not in use would otherwise show up
    // as differences.
    ClearUnusedCudaStateSlots(*cpu.state);
    ClearUnusedCudaStateSlots(*gpu.state);
    if (!CompareCudaBytes(CudaBytesOf(*cpu.state), CudaBytesOf(*gpu.state), offset, record)) {
        record.diagnostic = std::string("CUDA ") + sides.subject + " differs " + Values(record);
        return;
    }
    record.success = true;
    record.diagnostic = sides.bitExact;
    if (sides.countsCollisions) {
        record.diagnostic += " count=" + std::to_string(cpu.collisions.size());
    }
}

}  // namespace replay_cuda_step_piece_differential_detail

ReplayCudaVehiclePrefixDifferential RunReplayCudaStepPieceDifferential(ReplaySimulationSession& session,
                                                                       const ReplayCudaRunDevice& device,
                                                                       u32 validationSeed,
                                                                       const ReplayCudaStepPieceSides& sides) noexcept
{
    namespace d = replay_cuda_step_piece_differential_detail;
    ReplayCudaVehiclePrefixDifferential record;
    std::shared_ptr<const ReplaySimulationInstanceClone> start;
    try {
        // The scene is required only when the piece reads it; the runtime and the configuration
        // are needed by every piece.
        if (session.Runtime() == nullptr || device.configuration == nullptr ||
            (sides.readsScene && device.scene == nullptr)) {
            record.diagnostic = d::Text(sides, "differential prerequisites are not ready");
            return record;
        }
        start = session.CaptureRuntimeClone();
        if (!start) {
            record.diagnostic = d::Text(sides, "state capture failed");
            return record;
        }
        d::Compare(session, device, *start, validationSeed, sides, record);
        // A failed restoration overrides even a bit-exact result, because the session is then no
        // longer where the caller left it. The mismatch fields from the comparison stay in the
        // record.
        if (!RestoreReplayCudaStartState(session, *start)) {
            record.success = false;
            record.diagnostic = d::Text(sides, "start state restoration failed");
        }
    } catch (...) {
        // The door: the host's records ran out mid-piece; the session goes back
        // to the start before the failure is told.
        record = {};
        // The start is null if the exception came before the capture finished; the CPU piece has
        // not run then, so there is nothing to undo. The restoration's result is dropped, as the
        // record reports a failure either way.
        if (start) {
            static_cast<void>(
                vantorel::NeverThrowing([&] { return RestoreReplayCudaStartState(session, *start); }));
        }
        // This handler lies outside the try block, and an exception that leaves a noexcept
        // function ends the program. The text is therefore not built by adding strings, as d::Text
        // does.
        vantorel::AssignText(record.diagnostic, "CUDA ", sides.name, " differential host allocation failed");
    }
    return record;
}
