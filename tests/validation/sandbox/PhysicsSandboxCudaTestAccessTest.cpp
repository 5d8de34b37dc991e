#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include "validation/sandbox/LoadedSandboxSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace physics_sandbox_cuda_test_access_test {

using namespace sandboxtest;
using vantorel::experimental::cuda_test::PhysicsSandboxCudaSearchParts;
using vantorel::experimental::cuda_test::PhysicsSandboxCudaTestAccess;
namespace sim = vantorel::simulation;

using PhysicsSandboxCudaTestAccessTest = LoadedSandboxTest;

// Branch at 1000 ms of a 2000 ms horizon, random steering over the next
// 200 ms, scored at its end.
PhysicsSandboxCudaSearchConfiguration Search()
{
    PhysicsSandboxCudaSearchConfiguration configuration;
    configuration.maximumBatchSize = 8;
    configuration.earliestMutationTimeMs = 1010;
    configuration.evaluationStartTimeMs = 1200;
    configuration.evaluationEndTimeMs = 1200;
    configuration.modifiers = {PhysicsSandboxCudaRandomSteeringModifier{{1010, 1200, 3}}};
    return configuration;
}

template<typename Header>
Header HeaderOf(const std::vector<std::uint8_t>& block)
{
    Header header;
    EXPECT_GE(block.size(), sizeof header);
    std::memcpy(&header, block.data(), std::min(block.size(), sizeof header));
    return header;
}

TEST_F(PhysicsSandboxCudaTestAccessTest, ASandboxThatIsNotLoadedGivesNothing)
{
    PhysicsSandbox empty = Created(Canonical(2000), Installation());
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::CaptureCandidateState(empty).has_value());
    const auto parts = PhysicsSandboxCudaTestAccess::SearchSessionParts(empty, Search());
    ASSERT_FALSE(parts);
    EXPECT_EQ(parts.Error().diagnostic, "invalid CUDA search session request");
}

TEST_F(PhysicsSandboxCudaTestAccessTest, TheCapturedStateIsTheCurrentOneAtTheCursor)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    ASSERT_TRUE(sandbox.AdvanceTicks(40));
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    const auto state = std::make_unique<std::optional<sim::CudaCandidateState>>(
        PhysicsSandboxCudaTestAccess::CaptureCandidateState(sandbox));
    ASSERT_TRUE(state->has_value());
    EXPECT_EQ((*state)->candidateId, 0u);
    EXPECT_EQ((*state)->controlCursor, impl.cursor);
    EXPECT_EQ((*state)->validationSeed, impl.inputMetadata.validationSeed);
    EXPECT_EQ((*state)->body.current.position.z, ViewOf(sandbox.ReadState()).car.position.z);
}

// The session's own preparation on a CPU sandbox, with the branch at the
// cursor and the blocks the device copies would hold.
TEST_F(PhysicsSandboxCudaTestAccessTest, GivesWhatTheSessionWouldCreateItsExecutorFromOnAnyBackend)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    ASSERT_TRUE(sandbox.AdvanceTicks(100));
    PhysicsSandboxInputEvents inputs = sandbox.ReadInputs().Value();
    PhysicsSandboxInputEvent late;
    late.timeMs = 2001;
    late.action = PhysicsSandboxInputAction::Brake;
    late.value.kind = PhysicsSandboxInputValueKind::Switch;
    late.value.switchState = PhysicsSandboxSwitchState::Pressed;
    inputs.push_back(late);
    ASSERT_TRUE(sandbox.ReplaceInputs(inputs));
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);

    auto parts = PhysicsSandboxCudaTestAccess::SearchSessionParts(sandbox, Search());
    ASSERT_TRUE(parts) << parts.Error().diagnostic;
    const PhysicsSandboxCudaSearchParts& made = parts.Value();
    const sim::CudaSearchExecutorConfiguration& c = *made.configuration;
    EXPECT_EQ(c.branchTimeMs, 1000);
    EXPECT_EQ(c.maximumBatchSize, 8u);
    EXPECT_EQ(c.baselineTicks.size(), impl.prestartTicks + 120 - impl.cursor);
    EXPECT_EQ(c.baselineInputs.size(), inputs.size() - 1);
    EXPECT_EQ(c.lateInputCount, 1u);
    EXPECT_EQ(c.modifiers.size(), 1u);
    EXPECT_EQ(c.branchState.controlCursor, impl.cursor);
    EXPECT_EQ(c.branchState.candidateId, 0u);
    EXPECT_EQ(c.deviceScene, nullptr);
    EXPECT_EQ(HeaderOf<sim::CudaPackedSceneHeader>(made.packedScene).magic, sim::CudaPackedSceneHeader::Magic);
    EXPECT_EQ(HeaderOf<sim::CudaPackedStaticConfigurationHeader>(made.packedStaticConfiguration).magic,
              sim::CudaPackedStaticConfigurationHeader::Magic);
    ASSERT_NE(made.session, nullptr);
    EXPECT_FALSE(made.session->executor.has_value());
    ASSERT_EQ(made.session->lateInputs.size(), 1u);
    EXPECT_EQ(made.session->lateInputs[0].timeMs, 2001);
    EXPECT_EQ(made.session->prestartTicks, impl.prestartTicks);

    // The session's refusals come first.
    PhysicsSandboxCudaSearchConfiguration unaligned = Search();
    unaligned.earliestMutationTimeMs = 1000;
    const auto refused = PhysicsSandboxCudaTestAccess::SearchSessionParts(sandbox, unaligned);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().diagnostic, "CUDA search times are invalid or unaligned");
}

}  // namespace physics_sandbox_cuda_test_access_test
