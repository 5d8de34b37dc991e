/*
 * Checks one collision substep on the device against the CPU runtime's reference for the same dt.
 * The two lambdas adapt the device call and the runtime call to the shared runner, which passes dt
 * to both as h and compares the resulting states.
 */
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferential.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"

ReplayCudaVehiclePrefixDifferential RunReplayCudaCollisionSubstepDifferential(ReplaySimulationSession& session,
                                                                              const ReplayCudaRunDevice& device,
                                                                              float dt, u32 validationSeed) noexcept
{
    namespace sim = vantorel::simulation;
    ReplayCudaStepPieceSides sides;
    sides.name = "collision substep";
    sides.subject = "collision substep state";
    sides.bitExact = "CUDA collision substep is bit-exact";
    sides.readsScene = true;
    sides.dt = dt;
    // Neither lambda fills the collision list, so the runner finds 0 contacts on both sides, and a
    // mismatch offset counts from the first byte of the state record.
    sides.device = [](const ReplayCudaRunDevice& on, const sim::CudaCandidateState& start, float h,
                      sim::CudaCandidateState& after, auto&, std::string& diagnostic) {
        return TakeCudaStepPieceExecution(
            sim::ExecuteCudaCollisionSubstepOn(on.device, on.scene, on.configuration, start, h), after, diagnostic);
    };
    sides.cpu = [](ReplaySimulationRuntime& runtime, float h, auto&) {
        return runtime.CaptureCollisionSubstepReferenceForTesting(h);
    };
    return RunReplayCudaStepPieceDifferential(session, device, validationSeed, sides);
}
