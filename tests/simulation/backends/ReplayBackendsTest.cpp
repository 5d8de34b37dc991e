/*
 * Checks what the backend object made for each requested backend reports about itself: the leaf it
 * resolves to, whether it refuses host runs or steps, and which physics steps it uses. A table
 * holds the expected answers, and a second test compares the physics step objects by address.
 */
#include "simulation/backends/ReplayBackends.h"

#include <gtest/gtest.h>

#include <string_view>

namespace replay_backends_test {

using vantorel::SimulationBackend;
using vantorel::simulation::MakeReplayBackend;

// The expected answers for one request; requested and leaf differ where a backend resolves to
// another one, as Batched does to Reference.
struct BackendCase {
    SimulationBackend requested;
    SimulationBackend leaf;
    ReplaySimulationRunResult runRefusal;
    ReplaySimulationRunResult stepRefusal;
    bool clearsFreewheel;
    bool refusesHostCalls;
};

TEST(ReplayBackends, EachBackendObjectSaysWhatItsSessionDoes)
{
    using R = ReplaySimulationRunResult;
    // Cuda is the row whose refusals differ: a host run gives Success, a host step
    // CudaExecutionFailed. The value 9 matches no named row and must still yield a usable object,
    // with Reference as its leaf.
    const BackendCase cases[] = {
        {SimulationBackend::Reference, SimulationBackend::Reference, R::Success, R::Success, true, false},
        {SimulationBackend::Batched, SimulationBackend::Reference, R::Success, R::Success, true, false},
        {SimulationBackend::OptimizedCpu, SimulationBackend::OptimizedCpu, R::Success, R::Success, true, false},
        {SimulationBackend::SpeculativeTicking, SimulationBackend::SpeculativeTicking, R::Success, R::Success, false,
         false},
        {SimulationBackend::Cuda, SimulationBackend::Cuda, R::Success, R::CudaExecutionFailed, true, true},
        {static_cast<SimulationBackend>(9), SimulationBackend::Reference, R::Success, R::Success, true, false},
    };
    for (const BackendCase& expected : cases) {
        SCOPED_TRACE(static_cast<int>(expected.requested));
        const auto backend = MakeReplayBackend(expected.requested);
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->Leaf(), expected.leaf);
        EXPECT_EQ(backend->HostRunRefusal(), expected.runRefusal);
        EXPECT_EQ(backend->HostStepRefusal(), expected.stepRefusal);
        EXPECT_EQ(backend->ClearsCurrentTransformCheckpointFreewheel(), expected.clearsFreewheel);
        // A diagnostic text must be present exactly for the backends that refuse host calls.
        EXPECT_EQ(!backend->HostCallDiagnostic().empty(), expected.refusesHostCalls);
        EXPECT_NE(backend->SelectStep(), nullptr);
    }
}

TEST(ReplayBackends, BothOptimizedBackendsStepOnTheOptimizedPhysics)
{
    const auto optimized = MakeReplayBackend(SimulationBackend::OptimizedCpu);
    const auto speculative = MakeReplayBackend(SimulationBackend::SpeculativeTicking);
    // Equal addresses show that both share one physics object, not merely two of the same type.
    EXPECT_EQ(&optimized->PhysicsSteps(), &speculative->PhysicsSteps());
    EXPECT_EQ(&MakeReplayBackend(SimulationBackend::Reference)->PhysicsSteps(), &ReferencePhysicsSteps());
}

}  // namespace replay_backends_test
