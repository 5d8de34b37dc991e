/*
 * Checks how a search session configuration is translated into the sandbox library's own form, and
 * how a device built over a sandbox without GPU support refuses a session. The translation is
 * tested field by field with values that differ from each other, so that a swapped pair shows. The
 * refusal test is written to pass on machines with and without a usable CUDA device.
 */
#include "search/gpu/SandboxCudaSearchDevice.h"

#include "search/SearchGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace sandbox_cuda_search_device_test {

using namespace quenwick;
namespace vx = vantorel::experimental;

TEST(SandboxCudaSearchDevice, TheSessionConfigurationCrossesWithItsProgramTimesAndIncumbent)
{
    ConditionProgram program;
    // The leading values of each instruction are the opcode, the value and x, so the first gives 2
    // and 14, and the second gives 40.0 for x.
    program.instructions = {ConditionInstruction{2, 14, 1.0, 0.0, 0.0}, ConditionInstruction{0, 0, 40.0, 0.0, 0.0}};
    CudaSearchSessionConfiguration configuration;
    configuration.maximumBatchSize = 64;
    configuration.earliestMutationTimeMs = 1010;
    configuration.evaluationStartTimeMs = 1100;
    configuration.evaluationEndTimeMs = 1500;
    configuration.modifiers = {vx::PhysicsSandboxCudaRandomSteeringModifier{{1010, 1500, 2}}};
    configuration.evaluator = vx::PhysicsSandboxCudaStuntPointsEvaluator{};
    configuration.conditionProgram = &program;
    configuration.condition = CudaSearchConditionTimes{12.0, 3.0};
    configuration.useSessionSpecialization = true;
    configuration.captureBestState = false;
    // Filled by position, so the order of the members matters: 77 is the candidate id, 5 the
    // mutation count, and 4.5 the last detail.
    configuration.incumbent = CudaSearchIncumbent{true, 77, 5, 9, 1.5, 2.5, 3.5, 4.5, false};

    const vx::PhysicsSandboxCudaSearchConfiguration converted = ToSandboxCudaSearchConfiguration(configuration);
    EXPECT_EQ(converted.maximumBatchSize, 64u);
    EXPECT_EQ(converted.earliestMutationTimeMs, 1010);
    EXPECT_EQ(converted.evaluationEndTimeMs, 1500);
    EXPECT_EQ(converted.modifiers.size(), 1u);
    // The index is the evaluator's position in the variant, counted from 0, so reordering the
    // alternatives would change it.
    EXPECT_EQ(converted.evaluator.index(), 4u);
    ASSERT_TRUE(converted.condition.has_value());
    ASSERT_EQ(converted.condition->instructions.size(), 2u);
    EXPECT_EQ(converted.condition->instructions[0].opcode, 2u);
    EXPECT_EQ(converted.condition->instructions[0].value, 14u);
    EXPECT_EQ(converted.condition->instructions[1].x, 40.0);
    EXPECT_EQ(converted.condition->lastImprovementTimeSeconds, 12.0);
    EXPECT_EQ(converted.condition->lastRestartTimeSeconds, 3.0);
    EXPECT_TRUE(converted.useSessionSpecialization);
    EXPECT_FALSE(converted.captureBestState);
    ASSERT_TRUE(converted.incumbent.has_value());
    EXPECT_EQ(converted.incumbent->candidateId, 77u);
    EXPECT_EQ(converted.incumbent->mutationCount, 5u);
    EXPECT_EQ(converted.incumbent->detail1, 4.5);

    // The program decides whether there is a condition: the condition times are still set here,
    // yet without a program they are dropped.
    configuration.conditionProgram = nullptr;
    EXPECT_FALSE(ToSandboxCudaSearchConfiguration(configuration).condition.has_value());
}

TEST(SandboxCudaSearchDevice, ASandboxThatCannotBranchOnTheGpuSaysSoAtCreation)
{
    // A CPU sandbox: loaded, but not on the GPU backend.
    vx::PhysicsSandbox sandbox = test::LoadedSandbox(test::GameRequest());
    // Building the device succeeds even for this sandbox; the refusal comes from createSession, as
    // an empty value with a diagnostic and not as an exception.
    const CudaSearchDevice device = SandboxCudaSearchDevice(sandbox);
    CudaSearchSessionConfiguration configuration;
    configuration.maximumBatchSize = 1;
    configuration.modifiers = {vx::PhysicsSandboxCudaRandomSteeringModifier{}};
    const CudaSessionOutcome<std::unique_ptr<CudaSearchSession>> created = device.createSession(configuration);
    EXPECT_FALSE(created.value.has_value());
    EXPECT_EQ(created.diagnostic, "invalid CUDA search session request");
    // The limits are the machine's: a device's, or the runtime's refusal.
    try {
        EXPECT_GT(device.queryLimits().multiprocessorCount, 0u);
    } catch (const std::runtime_error& error) {
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and leaves the runtime's own reason open.
        EXPECT_EQ(std::string(error.what()).rfind("querying CUDA calibration safety limits failed: ", 0), 0u);
    }
}

}  // namespace sandbox_cuda_search_device_test
