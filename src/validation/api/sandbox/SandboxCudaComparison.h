#pragma once

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/errors/AssignText.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include <new>
#include <utility>

// How the sandbox's GPU test access runs a session comparison: only on a
// loaded sandbox, inside a deterministic execution scope opened for the
// call, reporting only through the comparison record.
namespace vantorel::experimental::cuda_test {

// The loaded sandbox's session; null unless the sandbox has an
// implementation, is loaded and has a session.
inline ReplaySimulationSession* LoadedCudaTestSession(PhysicsSandbox::Impl* impl) noexcept
{
    return impl != nullptr && impl->loaded && impl->session != nullptr ? impl->session.get() : nullptr;
}
inline const ReplaySimulationSession* LoadedCudaTestSession(const PhysicsSandbox::Impl* impl) noexcept
{
    return LoadedCudaTestSession(const_cast<PhysicsSandbox::Impl*>(impl));
}

// A default record with the text; an empty one when even that fails.
inline ReplayCudaVehiclePrefixDifferential RefusedCudaComparison(const char* diagnostic) noexcept
{
    ReplayCudaVehiclePrefixDifferential record;
    AssignText(record.diagnostic, diagnostic);
    return record;
}

// The comparison inside a scope of its own: refused when the scope is not
// established; a failed restoration makes the record unsuccessful with its
// own text, its other fields kept. Running out of memory in the call gives
// the allocation text, and the scope is still restored.
template <typename Compare>
ReplayCudaVehiclePrefixDifferential CompareInDeterministicScope(
    Compare&& compare, const char* allocationDiagnostic = "sandbox CUDA differential allocation failed") noexcept
{
    dodo::simulation::DeterministicExecutionScope scope;
    if (!scope.Established()) {
        return RefusedCudaComparison("deterministic execution mode is unavailable");
    }
    ReplayCudaVehiclePrefixDifferential record;
    try {
        record = std::forward<Compare>(compare)();
    } catch (const std::bad_alloc&) {
        record = RefusedCudaComparison(allocationDiagnostic);
    } catch (...) {
        // The door: any other escape refuses the comparison, and the scope is restored below.
        record = RefusedCudaComparison("unexpected sandbox CUDA differential failure");
    }
    if (!scope.Restore()) {
        record.success = false;
        record.diagnostic = std::move(RefusedCudaComparison("deterministic execution restoration failed").diagnostic);
    }
    return record;
}

// The session's comparison on a loaded sandbox, without a scope of its own;
// compare is called with the session.
template <typename Compare>
ReplayCudaVehiclePrefixDifferential CompareLoaded(PhysicsSandbox& sandbox, Compare&& compare) noexcept
{
    ReplaySimulationSession* session = LoadedCudaTestSession(PhysicsSandboxAccess::Get(sandbox));
    if (session == nullptr) {
        return RefusedCudaComparison("sandbox has no loaded CUDA simulation");
    }
    try {
        return std::forward<Compare>(compare)(*session);
    } catch (...) {
        // The door: any escape refuses the comparison.
        return RefusedCudaComparison("unexpected sandbox CUDA differential failure");
    }
}

// The session's comparison on a loaded sandbox, in a deterministic scope;
// compare is called with the session.
template <typename Compare>
ReplayCudaVehiclePrefixDifferential CompareLoadedInDeterministicScope(PhysicsSandbox& sandbox,
                                                                      Compare&& compare) noexcept
{
    ReplaySimulationSession* session = LoadedCudaTestSession(PhysicsSandboxAccess::Get(sandbox));
    if (session == nullptr) {
        return RefusedCudaComparison("sandbox has no loaded CUDA simulation");
    }
    return CompareInDeterministicScope([&] { return std::forward<Compare>(compare)(*session); });
}

}  // namespace vantorel::experimental::cuda_test
