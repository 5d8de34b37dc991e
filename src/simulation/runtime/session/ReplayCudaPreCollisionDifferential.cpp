/*
 * Checks the state reached just before collision handling on the device against the CPU runtime's
 * reference, both over the same dt. The shared runner supplies the start state, calls the two
 * lambdas and compares what they return.
 */
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferential.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"

ReplayCudaVehiclePrefixDifferential RunReplayCudaPreCollisionDifferential(ReplaySimulationSession& session,
                                                                          const ReplayCudaRunDevice& device, float dt,
                                                                          u32 validationSeed) noexcept
{
    namespace sim = vantorel::simulation;
    ReplayCudaStepPieceSides sides;
    sides.name = "pre-collision";
    sides.subject = "pre-collision state";
    sides.bitExact = "CUDA pre-collision state is bit-exact";
    sides.dt = dt;
    // The device call takes no scene, and readsScene keeps its default of false, so this
    // comparison can run with a null scene where the collision ones refuse. No contacts are listed
    // either, so the states alone decide the result.
    sides.device = [](const ReplayCudaRunDevice& on, const sim::CudaCandidateState& start, float h,
                      sim::CudaCandidateState& after, auto&, std::string& diagnostic) {
        return TakeCudaStepPieceExecution(sim::ExecuteCudaPreCollisionOn(on.device, on.configuration, start, h), after,
                                          diagnostic);
    };
    sides.cpu = [](ReplaySimulationRuntime& runtime, float h, auto&) {
        return runtime.CapturePreCollisionReferenceForTesting(h);
    };
    return RunReplayCudaStepPieceDifferential(session, device, validationSeed, sides);
}
