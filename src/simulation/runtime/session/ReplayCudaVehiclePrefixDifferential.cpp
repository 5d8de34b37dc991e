/*
 * Describes one piece of a step, with its names, its step length and how each side computes it,
 * and hands that to the shared step-piece differential, whose outcome is returned unchanged.
 */
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferential.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"

ReplayCudaVehiclePrefixDifferential RunReplayCudaVehiclePrefixDifferential(ReplaySimulationSession& session,
                                                                           const ReplayCudaRunDevice& device, float dt,
                                                                           u32 validationSeed) noexcept
{
    namespace sim = vantorel::simulation;
    ReplayCudaStepPieceSides sides;
    sides.name = "vehicle prefix";
    sides.subject = "vehicle-prefix state";
    sides.bitExact = "CUDA vehicle-prefix state is bit-exact";
    sides.dt = dt;
    // The launch takes the device, the static configuration and the start state, not the scene;
    // the unnamed argument is ignored.
    sides.device = [](const ReplayCudaRunDevice& on, const sim::CudaCandidateState& start, float h,
                      sim::CudaCandidateState& after, auto&, std::string& diagnostic) {
        return TakeCudaStepPieceExecution(sim::ExecuteCudaVehiclePrefixOn(on.device, on.configuration, start, h),
                                          after, diagnostic);
    };
    // The CPU side is the runtime's own reference capture for the same piece, given its step
    // length as an argument just like the device side.
    sides.cpu = [](ReplaySimulationRuntime& runtime, float h, auto&) {
        return runtime.CaptureVehiclePrefixReferenceForTesting(h);
    };
    return RunReplayCudaStepPieceDifferential(session, device, validationSeed, sides);
}
