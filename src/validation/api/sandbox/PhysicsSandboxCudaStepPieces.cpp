/*
 * Compares single pieces of a physics step on the GPU with the CPU reference, starting from the
 * sandbox's current state. Each method wraps one session call in a lambda, hands it to a shared
 * comparison helper together with the sandbox, and returns the resulting differential unchanged.
 * The methods keep nothing between calls. They differ in the session method they call, in whether
 * the caller gives a step length, and in the helper that runs the lambda.
 */
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include "validation/api/sandbox/SandboxCudaComparison.h"

// The test access's comparisons of single step pieces: the session's, on a
// loaded sandbox.
namespace vantorel::experimental::cuda_test {

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunVehiclePrefix(PhysicsSandbox& sandbox,
                                                                                   float dt) noexcept
{
    // The lambda gets its session by reference and checks nothing itself, so CompareLoaded has to
    // establish that there is a loaded session before calling it.
    return CompareLoaded(sandbox, [dt](ReplaySimulationSession& session) {
        return session.RunCudaVehiclePrefixDifferentialForTesting(dt);
    });
}

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunVehicleForce(PhysicsSandbox& sandbox,
                                                                                  float dt) noexcept
{
    return CompareLoadedInDeterministicScope(sandbox, [dt](ReplaySimulationSession& session) {
        return session.RunCudaVehicleForceDifferentialForTesting(dt);
    });
}

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunCollision(PhysicsSandbox& sandbox) noexcept
{
    // Nothing is captured because collision takes no step length from the caller, unlike the
    // collision substep below.
    return CompareLoadedInDeterministicScope(
        sandbox, [](ReplaySimulationSession& session) { return session.RunCudaCollisionDifferentialForTesting(); });
}

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunPhysicsStep(PhysicsSandbox& sandbox) noexcept
{
    return CompareLoadedInDeterministicScope(
        sandbox, [](ReplaySimulationSession& session) { return session.RunCudaPhysicsStepDifferentialForTesting(); });
}

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunCollisionSubstep(PhysicsSandbox& sandbox,
                                                                                      float dt) noexcept
{
    return CompareLoadedInDeterministicScope(sandbox, [dt](ReplaySimulationSession& session) {
        return session.RunCudaCollisionSubstepDifferentialForTesting(dt);
    });
}

ReplayCudaVehiclePrefixDifferential PhysicsSandboxCudaTestAccess::RunPreCollision(PhysicsSandbox& sandbox,
                                                                                  float dt) noexcept
{
    return CompareLoadedInDeterministicScope(sandbox, [dt](ReplaySimulationSession& session) {
        return session.RunCudaPreCollisionDifferentialForTesting(dt);
    });
}

}  // namespace vantorel::experimental::cuda_test
