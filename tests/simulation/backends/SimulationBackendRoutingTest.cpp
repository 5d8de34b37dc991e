/*
 * Checks two things: the answers the routing functions give for each backend value, and how a
 * batch of elements is executed. The routing half is table driven, with one row holding a value
 * and its three expected answers. The batch half records the indices passed to the callback, so
 * order, an empty batch and an early stop all show in one vector.
 */
#include "simulation/backends/SimulationBackendRouting.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace simulation_backend_routing_test {

using vantorel::SimulationBackend;
using namespace vantorel::simulation;

struct RoutingCase {
    SimulationBackend backend;
    bool supported;
    SimulationBackend leaf;
    bool optimizedFoundation;
};

TEST(SimulationBackendRouting, RoutesEachBackend)
{
    // The last two rows cast integers that are expected to be unsupported. ResolveLeafBackend must
    // still answer Reference for them, so support has to be asked separately from the leaf.
    const RoutingCase cases[] = {
        {SimulationBackend::Reference, true, SimulationBackend::Reference, false},
        {SimulationBackend::OptimizedCpu, true, SimulationBackend::OptimizedCpu, true},
        {SimulationBackend::Batched, true, SimulationBackend::Reference, false},
        {SimulationBackend::SpeculativeTicking, true, SimulationBackend::SpeculativeTicking, true},
        {SimulationBackend::Cuda, true, SimulationBackend::Cuda, false},
        {static_cast<SimulationBackend>(5), false, SimulationBackend::Reference, false},
        {static_cast<SimulationBackend>(255), false, SimulationBackend::Reference, false},
    };
    for (const RoutingCase& routing : cases) {
        // The cast to int makes a failure print the backend as a number.
        SCOPED_TRACE(static_cast<int>(routing.backend));
        EXPECT_EQ(IsSimulationBackendSupported(routing.backend), routing.supported);
        EXPECT_EQ(ResolveLeafBackend(routing.backend), routing.leaf);
        EXPECT_EQ(UsesOptimizedCpuFoundation(routing.backend), routing.optimizedFoundation);
    }
}

TEST(SimulationBackendRouting, ExecutesABatchInIndexOrderAndPassesExceptionsOn)
{
    std::vector<std::size_t> seen;
    ExecuteBatched(0, [&](std::size_t index) { seen.push_back(index); });
    EXPECT_TRUE(seen.empty());

    // The empty batch left nothing in the vector, so no clear is needed before this call.
    ExecuteBatched(4, [&](std::size_t index) { seen.push_back(index); });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3}));

    seen.clear();
    EXPECT_THROW(ExecuteBatched(5,
                                [&](std::size_t index) {
                                    seen.push_back(index);
                                    if (index == 2) {
                                        throw std::runtime_error("element failed");
                                    }
                                }),
                 std::runtime_error);
    // Index 2 is recorded before it throws, so it appears here, while 3 and 4 are never reached.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace simulation_backend_routing_test
