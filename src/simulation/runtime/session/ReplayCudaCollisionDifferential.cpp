/*
 * Checks the contact list and the response on the device against the CPU runtime from one start
 * state. The entry function fills a description with two function pointers and hands it to the
 * shared comparison runner, which calls the device side, then the CPU side, and compares contacts
 * before states. Both sides turn their contacts into CudaCollision records, so the lists can be
 * compared byte by byte in response order.
 */
#include "engine/physics/collision/GmCollision.h"
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/runtime/gpu/CudaCollisionConversion.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferential.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"

#include <optional>
#include <vector>

namespace replay_cuda_collision_differential_detail {

namespace sim = vantorel::simulation;
using sim::cuda::collision::CudaCollision;

// Takes the record by value, so the execution's own list keeps its indices. The comparison covers
// the whole record, and an index known to the device alone would count as a difference even where
// the contact is the same.
CudaCollision WithoutDeviceIndices(CudaCollision collision)
{
    collision.movingShapeIndex = sim::cuda::collision::NoIndex;
    collision.staticSurfaceIndex = sim::cuda::collision::NoIndex;
    collision.staticActorIndex = sim::cuda::collision::NoIndex;
    return collision;
}

bool RunDevice(const ReplayCudaRunDevice& on, const sim::CudaCandidateState& start, float,
               sim::CudaCandidateState& after, std::vector<CudaCollision>& collisions, std::string& diagnostic)
{
    sim::CudaCollisionExecution execution = sim::ExecuteCudaCollisionOn(on.device, on.scene, on.configuration, start);
    // The contacts are copied out before the execution is moved into TakeCudaStepPieceExecution.
    // They are gathered even when the execution failed; the false result then ends the comparison
    // before the list is read.
    for (const CudaCollision& collision : execution.collisions) {
        collisions.push_back(WithoutDeviceIndices(collision));
    }
    return TakeCudaStepPieceExecution(std::move(execution), after, diagnostic);
}

// The detection leaves the runtime as it was; the response then changes it.
std::optional<ReplaySimulationRuntime::RuntimeClone> RunCpu(ReplaySimulationRuntime& runtime, float,
                                                            std::vector<CudaCollision>& collisions)
{
    const std::optional<std::vector<GmCollision>> contacts = runtime.CaptureCollisionReferenceForTesting();
    // The contacts have to be captured before the response, which changes the state they were
    // found in. If the capture gives none, the short circuit skips the response.
    if (!contacts || !runtime.ApplyCollisionResponseReferenceForTesting()) {
        return std::nullopt;
    }
    for (const GmCollision& contact : *contacts) {
        collisions.push_back(sim::CudaCollisionOf(contact));
    }
    return runtime.CaptureRuntimeClone();
}

}  // namespace replay_cuda_collision_differential_detail

ReplayCudaVehiclePrefixDifferential RunReplayCudaCollisionDifferential(ReplaySimulationSession& session,
                                                                       const ReplayCudaRunDevice& device,
                                                                       u32 validationSeed) noexcept
{
    namespace d = replay_cuda_collision_differential_detail;
    ReplayCudaStepPieceSides sides;
    sides.name = "collision";
    sides.subject = "collision response state";
    sides.bitExact = "CUDA collision sequence and response are bit-exact";
    sides.readsScene = true;
    sides.countsCollisions = true;
    sides.device = &d::RunDevice;
    sides.cpu = &d::RunCpu;
    return RunReplayCudaStepPieceDifferential(session, device, validationSeed, sides);
}
