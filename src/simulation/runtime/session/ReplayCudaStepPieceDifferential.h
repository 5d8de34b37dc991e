#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ReplaySimulationSession;

// What a comparison of one piece of a physics step runs on either side
// from the session's state. Collisions, where a piece lists them, are
// compared without the device's own indices, which the CPU has no
// counterpart of.
struct ReplayCudaStepPieceSides {
    // Names the comparison in its refusals and failures ("pre-collision").
    const char* name = "";
    // The state compared, before "differs" ("pre-collision state").
    const char* subject = "";
    // The success text.
    const char* bitExact = "";
    bool readsScene = false;
    // The success text ends in the number of collisions.
    bool countsCollisions = false;
    // The piece's time step; 0 for those without one.
    float dt = 0.0f;
    // The device's run from the encoded start; false with its diagnostic.
    bool (*device)(const ReplayCudaRunDevice& device, const vantorel::simulation::CudaCandidateState& start, float dt,
                   vantorel::simulation::CudaCandidateState& after,
                   std::vector<vantorel::simulation::cuda::collision::CudaCollision>& collisions,
                   std::string& diagnostic) = nullptr;
    // The CPU's run from the runtime at the start state, with the game's
    // random state installed; none when the runtime refuses. The runtime may
    // be left anywhere.
    std::optional<ReplaySimulationRuntime::RuntimeClone> (*cpu)(
        ReplaySimulationRuntime& runtime, float dt,
        std::vector<vantorel::simulation::cuda::collision::CudaCollision>& collisions) = nullptr;
};

// Both sides from the session's state, then the collisions and the states
// (encoded with the seed, control cursor 0 and candidate id 0, unused slots
// cleared) compared byte by byte in that order; the session is put back.
// Callers that want reproducible bits hold a deterministic scope.
ReplayCudaVehiclePrefixDifferential RunReplayCudaStepPieceDifferential(ReplaySimulationSession& session,
                                                                       const ReplayCudaRunDevice& device,
                                                                       u32 validationSeed,
                                                                       const ReplayCudaStepPieceSides& sides) noexcept;

// A device execution record's outcome as the device side reports it.
template <typename Execution>
bool TakeCudaStepPieceExecution(Execution&& execution, vantorel::simulation::CudaCandidateState& after,
                                std::string& diagnostic)
{
    after = execution.finalState;
    diagnostic = std::move(execution.diagnostic);
    return execution.success;
}
