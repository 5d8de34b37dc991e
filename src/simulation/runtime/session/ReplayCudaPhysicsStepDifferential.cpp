/*
 * Checks one whole physics step on the device against the CPU runtime's reference step. The device
 * lambda reads the clock from the encoded start state, while the CPU lambda has to build a control
 * tick with the same clock before it can step. The shared runner calls both and compares the
 * states they return.
 */
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferential.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"

#include <optional>

// Both sides step at the clock the state holds, so the step repeats the
// period the last tick set rather than asking for a tick.
ReplayCudaVehiclePrefixDifferential RunReplayCudaPhysicsStepDifferential(ReplaySimulationSession& session,
                                                                         const ReplayCudaRunDevice& device,
                                                                         u32 validationSeed) noexcept
{
    namespace sim = vantorel::simulation;
    ReplayCudaStepPieceSides sides;
    sides.name = "physics step";
    sides.subject = "physics step state";
    sides.bitExact = "CUDA complete physics step is bit-exact";
    sides.readsScene = true;
    sides.device = [](const ReplayCudaRunDevice& on, const sim::CudaCandidateState& start, float,
                      sim::CudaCandidateState& after, auto&, std::string& diagnostic) {
        return TakeCudaStepPieceExecution(sim::ExecuteCudaPhysicsStepOn(on.device, on.scene, on.configuration, start),
                                          after, diagnostic);
    };
    sides.cpu = [](ReplaySimulationRuntime& runtime, float,
                   auto&) -> std::optional<ReplaySimulationRuntime::RuntimeClone> {
        // This first clone serves to read the clock; the result is a second clone taken after the
        // step.
        const std::optional<ReplaySimulationRuntime::RuntimeClone> before = runtime.CaptureRuntimeClone();
        if (!before) {
            return std::nullopt;
        }
        // Period and time are the two fields set here, and the rest of the tick keeps its
        // defaults, so no control input is taken from a caller. A different period would make the
        // CPU step over another time than the device.
        ReplayControlTick tick;
        tick.periodMs = before->world.schemePeriodMs;
        tick.timeMs = before->world.tickTimeMs;
        if (!runtime.StepPhysicsKernelReferenceForTesting(tick)) {
            return std::nullopt;
        }
        return runtime.CaptureRuntimeClone();
    };
    return RunReplayCudaStepPieceDifferential(session, device, validationSeed, sides);
}
