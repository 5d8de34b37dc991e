/*
 * Stages pieces of a step through the session and reads back what the sandbox and its session
 * record. The staging methods need a loaded session and report false without one. Diagnostic and
 * the transfer metrics need only a session, whether or not the sandbox counts as loaded, while the
 * timeline size and cursor need the loaded flag. None of these methods changes the cursor.
 */
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include "engine/core/errors/NeverThrowing.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/SandboxCudaComparison.h"

// The test access's staging and reading: the session's operations on a
// loaded sandbox, its records on any sandbox with a session.
namespace vantorel::experimental::cuda_test {

namespace physics_sandbox_cuda_test_reads_detail {

// Returns a borrowed pointer: the sandbox keeps ownership, so it must not be held past the
// session's lifetime.
const ReplaySimulationSession* SessionOf(const PhysicsSandbox& sandbox) noexcept
{
    const PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    return impl != nullptr ? impl->session.get() : nullptr;
}

const PhysicsSandbox::Impl* LoadedImpl(const PhysicsSandbox& sandbox) noexcept
{
    const PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    return impl != nullptr && impl->loaded ? impl : nullptr;
}

}  // namespace physics_sandbox_cuda_test_reads_detail

bool PhysicsSandboxCudaTestAccess::StageNextTimelinePrefix(PhysicsSandbox& sandbox) noexcept
{
    PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    ReplaySimulationSession* session = LoadedCudaTestSession(impl);
    return NeverThrowing([&] {
        // The order of the tests matters: the session guards the use of impl, and the bound guards
        // Tick. The cursor may equal the plan's size once the plan has run out, so with 500 ticks
        // a cursor of 499 stages the last tick and 500 gives false.
        return session != nullptr && impl->controlPlan && impl->cursor < impl->controlPlan->Size() &&
               session->StageCudaTimelinePrefixForTesting(impl->controlPlan->Tick(impl->cursor));
    });
}

bool PhysicsSandboxCudaTestAccess::StageCollisionSubstep(PhysicsSandbox& sandbox, float dt) noexcept
{
    ReplaySimulationSession* session = LoadedCudaTestSession(PhysicsSandboxAccess::Get(sandbox));
    return NeverThrowing([&] { return session != nullptr && session->StageCollisionSubstepForTesting(dt); });
}

bool PhysicsSandboxCudaTestAccess::StagePreCollision(PhysicsSandbox& sandbox, float dt) noexcept
{
    ReplaySimulationSession* session = LoadedCudaTestSession(PhysicsSandboxAccess::Get(sandbox));
    return NeverThrowing([&] { return session != nullptr && session->StageCudaPreCollisionForTesting(dt); });
}

// Not noexcept, unlike the other methods here, since building the returned string can throw.
std::string PhysicsSandboxCudaTestAccess::Diagnostic(const PhysicsSandbox& sandbox)
{
    const ReplaySimulationSession* session = physics_sandbox_cuda_test_reads_detail::SessionOf(sandbox);
    return session != nullptr ? session->CudaInitializationDiagnostic() : "sandbox has no simulation session";
}

std::optional<simulation::CudaSceneTransferMetrics> PhysicsSandboxCudaTestAccess::SceneTransfer(
    const PhysicsSandbox& sandbox) noexcept
{
    const ReplaySimulationSession* session = physics_sandbox_cuda_test_reads_detail::SessionOf(sandbox);
    // Without a session the result is nullopt, which keeps "no session" distinct from metrics that
    // are present but zero.
    return NeverThrowing(
        [&] { return session != nullptr ? session->CudaSceneTransferMetricsForTesting() : std::nullopt; });
}

std::optional<simulation::CudaStaticConfigurationTransferMetrics> PhysicsSandboxCudaTestAccess::ConfigurationTransfer(
    const PhysicsSandbox& sandbox) noexcept
{
    const ReplaySimulationSession* session = physics_sandbox_cuda_test_reads_detail::SessionOf(sandbox);
    return NeverThrowing([&] {
        return session != nullptr ? session->CudaStaticConfigurationTransferMetricsForTesting() : std::nullopt;
    });
}

std::size_t PhysicsSandboxCudaTestAccess::TimelineSize(const PhysicsSandbox& sandbox) noexcept
{
    const PhysicsSandbox::Impl* impl = physics_sandbox_cuda_test_reads_detail::LoadedImpl(sandbox);
    // Counts the whole plan, prestart ticks included: 100 prestart ticks and 500 race ticks give
    // 600.
    return impl != nullptr && impl->controlPlan ? impl->controlPlan->Size() : 0;
}

std::size_t PhysicsSandboxCudaTestAccess::Cursor(const PhysicsSandbox& sandbox) noexcept
{
    const PhysicsSandbox::Impl* impl = physics_sandbox_cuda_test_reads_detail::LoadedImpl(sandbox);
    // An index into the plan, not a race time: with 100 prestart ticks of 10 ms, cursor 250 is
    // race time 1500 ms. A 0 can also mean that the sandbox is not loaded.
    return impl != nullptr ? impl->cursor : 0;
}

}  // namespace vantorel::experimental::cuda_test
