/*
 * Checks what a search request holds when it is built from just a packs directory and a replay
 * path, and how search backends map to the backends of the simulation library. The component
 * defaults come from the registries, so reordering a registry changes what a plain request runs.
 */
#include "search/records/SearchRequest.h"

#include "search/records/SearchCancelled.h"
#include "search/registry/SearchRegistries.h"

#include <gtest/gtest.h>

namespace quenwick::test {
namespace search_request_test {

TEST(SearchRequest, TwoPathsAreEnoughToRunTheFirstRegisteredComponents)
{
    const SearchRequest request("packs", "replay");
    EXPECT_EQ(request.packsDirectory, "packs");
    EXPECT_EQ(request.replayPath, "replay");
    EXPECT_EQ(request.backend, SearchBackend::Reference);
    EXPECT_EQ(request.concurrency, 1u);
    EXPECT_EQ(request.simulationHorizonMs, 6000u);
    EXPECT_EQ(request.searchAlgorithm.id, "basic-brute-force");
    ASSERT_EQ(request.modifierPasses.size(), 1u);
    EXPECT_EQ(request.modifierPasses[0].id, "random-steering");
    // Compared with the registry itself, so a changed default value needs no edit here, but a new
    // first entry does.
    EXPECT_EQ(request.modifierPasses[0].settings, InputMutatorRegistry().front().defaultSettings);
    EXPECT_EQ(request.evaluationTarget.id, "velocity");
    EXPECT_TRUE(request.cudaSessionSpecializationEnabled);
    EXPECT_FALSE(request.cudaCalibrationEnabled);
    EXPECT_FALSE(request.conditionProgram);
    EXPECT_TRUE(request.baseScriptEvents.empty());
}

TEST(SearchBackend, TheSearchsBackendsRunOnTheLibrarysOwn)
{
    using vantorel::SimulationBackend;
    EXPECT_EQ(SandboxBackendFor(SearchBackend::Reference), SimulationBackend::Reference);
    EXPECT_EQ(SandboxBackendFor(SearchBackend::OptimizedCpu), SimulationBackend::OptimizedCpu);
    // Two search backends share one library backend, so the mapping cannot be turned back.
    EXPECT_EQ(SandboxBackendFor(SearchBackend::MultiThreadedCpu), SimulationBackend::OptimizedCpu);
    EXPECT_EQ(SandboxBackendFor(SearchBackend::Cuda), SimulationBackend::Cuda);
    // The cast number 4 falls back to Reference instead of throwing.
    EXPECT_EQ(SandboxBackendFor(static_cast<SearchBackend>(4)), SimulationBackend::Reference);
    EXPECT_STREQ(SearchCancelled().what(), "search cancelled");
}

}  // namespace search_request_test
}  // namespace quenwick::test
