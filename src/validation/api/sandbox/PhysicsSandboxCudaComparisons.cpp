/*
 * Runs the session's CUDA test operations on the control ticks that follow a sandbox's cursor,
 * either the next tick alone or a range for a batch of candidates. Each entry point looks up the
 * Impl and its session, checks the request against the control plan and hands the ticks over,
 * returning the session's result as it comes. The plan and the cursor are only read here, so a
 * repeated call asks for the same ticks. Bad requests and exceptions become refused results,
 * because the entry points are noexcept.
 */
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include "engine/core/errors/AssignText.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/SandboxCudaComparison.h"

#include <new>
#include <vector>

// The test access's comparisons and candidate batches: checks of the
// sandbox, then the session's operations on the plan's ticks at the cursor.
namespace vantorel::experimental::cuda_test {

namespace physics_sandbox_cuda_comparisons_detail {

namespace sim = vantorel::simulation;

// The session when the sandbox is loaded and tickCount ticks follow the
// cursor (at least one); else null.
ReplaySimulationSession* CandidateBatchSession(PhysicsSandbox::Impl* impl, u32 tickCount) noexcept
{
    // impl may be null on the way in, so it is read only after a session has been found for it.
    ReplaySimulationSession* session = LoadedCudaTestSession(impl);
    if (session == nullptr || tickCount == 0 || !impl->controlPlan) {
        return nullptr;
    }
    const std::size_t size = impl->controlPlan->Size();
    // The cursor is compared first so that the subtraction cannot wrap. With 100 ticks in the plan
    // and the cursor at 95, five ticks pass and six are refused.
    return impl->cursor <= size && tickCount <= size - impl->cursor ? session : nullptr;
}

// Sets the status and the text only; the rest of the result keeps its defaults.
sim::CudaTimelineBatchResult RefusedBatch(sim::CudaTimelineStatus status, const char* diagnostic) noexcept
{
    sim::CudaTimelineBatchResult result;
    result.status = status;
    AssignText(result.diagnostic, diagnostic);
    return result;
}

}  // namespace physics_sandbox_cuda_comparisons_detail

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunNextTimelineTick(PhysicsSandbox& sandbox) noexcept
{
    PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    ReplaySimulationSession* session = LoadedCudaTestSession(impl);
    // A cursor equal to the size means that the plan has been run to its end, so there is no tick
    // to compare.
    if (session == nullptr || !impl->controlPlan || impl->cursor >= impl->controlPlan->Size()) {
        return RefusedCudaComparison("sandbox has no next CUDA timeline tick");
    }
    return CompareInDeterministicScope(
        [&] { return session->RunCudaTimelineTickDifferentialForTesting(impl->controlPlan->Tick(impl->cursor)); });
}

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(
    PhysicsSandbox& sandbox, u32 candidateCount, u32 tickCount, bool mutateControls) noexcept
{
    namespace d = physics_sandbox_cuda_comparisons_detail;
    PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    ReplaySimulationSession* session = d::CandidateBatchSession(impl, tickCount);
    if (session == nullptr) {
        return RefusedCudaComparison("sandbox CUDA candidate batch differential request is invalid");
    }
    return CompareInDeterministicScope(
        [&] {
            // Copied inside the lambda, so that an allocation failure here is met by the text
            // passed below.
            const std::vector<ReplayControlTick> ticks = impl->controlPlan->CopyRange(impl->cursor, tickCount);
            return session->RunCudaCandidateBatchDifferentialForTesting(ticks, candidateCount, mutateControls,
                                                                        impl->cursor);
        },
        "sandbox CUDA candidate batch differential allocation failed");
}

simulation::CudaTimelineBatchResult PhysicsSandboxCudaTestAccess::RunCandidateBatch(PhysicsSandbox& sandbox,
                                                                                    u32 candidateCount, u32 tickCount,
                                                                                    bool mutateControls,
                                                                                    bool cancellationRequested) noexcept
{
    namespace d = physics_sandbox_cuda_comparisons_detail;
    PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    ReplaySimulationSession* session = d::CandidateBatchSession(impl, tickCount);
    if (session == nullptr) {
        return d::RefusedBatch(d::sim::CudaTimelineStatus::InvalidArgument,
                               "sandbox CUDA candidate batch request is invalid");
    }
    // There is no comparison wrapper around this call, so exceptions are mapped here. Lack of host
    // memory becomes CapacityExceeded, which a caller can tell from a device failure.
    try {
        const std::vector<ReplayControlTick> ticks = impl->controlPlan->CopyRange(impl->cursor, tickCount);
        return session->ExecuteCudaCandidateBatchForTesting(ticks, candidateCount, mutateControls, impl->cursor,
                                                            cancellationRequested);
    } catch (const std::bad_alloc&) {
        return d::RefusedBatch(d::sim::CudaTimelineStatus::CapacityExceeded,
                               "sandbox CUDA candidate batch allocation failed");
    } catch (...) {
        // The door: any other escape refuses the batch as a device failure.
        return d::RefusedBatch(d::sim::CudaTimelineStatus::DeviceFailure,
                               "unexpected sandbox CUDA candidate batch failure");
    }
}

}  // namespace vantorel::experimental::cuda_test
