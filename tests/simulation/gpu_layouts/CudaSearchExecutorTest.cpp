/*
 * Checks the parts of the CUDA search executor that need no working device: default settings,
 * fixed names and enum numbers, refusal of bad configurations, and the answers of an executor with
 * nothing behind it. Creation returns an optional and can explain a failure through a string the
 * caller supplies. In a CUDA build the configuration is checked before the device is used, so the
 * expected message depends on how far creation gets. An empty executor still answers each call
 * below with a status, zero or false.
 */
#include "simulation/gpu_layouts/CudaSearchExecutor.h"

#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cuda_search_executor_test {

using namespace vantorel::simulation;

TEST(CudaSearchExecutor, TheDefaultConfigurationIsOneFinishTimeCandidatePerBatch)
{
    const auto configuration = std::make_unique<CudaSearchExecutorConfiguration>();
    EXPECT_EQ(configuration->maximumBatchSize, 1u);
    EXPECT_EQ(configuration->tickDurationMs, 10u);
    EXPECT_TRUE(configuration->captureBestState);
    EXPECT_EQ(configuration->evaluator.kind, CudaSearchEvaluatorKind::FinishTime);
    EXPECT_FALSE(configuration->condition.has_value());
    EXPECT_FALSE(configuration->incumbent.has_value());
    // The same schema number that the state layout tests expect of a default candidate state, so
    // the two have to change together.
    EXPECT_EQ(configuration->branchState.schemaVersion, 11u);
    EXPECT_EQ(configuration->deviceScene, nullptr);
    EXPECT_EQ(configuration->sessionSpecialization, nullptr);
}

TEST(CudaSearchExecutor, StatusNamesAndNumbersAreFixed)
{
    // The position in the list is the status number, so a status inserted in the middle would
    // shift the names and fail here.
    const char* names[] = {"success",   "invalid_argument", "unsupported_configuration", "capacity_exceeded",
                           "cancelled", "device_failure",   "unsupported_physics_transition"};
    for (u32 value = 0; value < 7; ++value) {
        EXPECT_STREQ(CudaSearchStatusName(static_cast<CudaSearchStatus>(value)), names[value]);
    }
    // 7 is the first number after the last status; it gets a fallback name and not a null pointer.
    EXPECT_STREQ(CudaSearchStatusName(static_cast<CudaSearchStatus>(7)), "unknown");
    // Pins some of the numbers, mostly far into their lists, so that adding or removing an
    // enumerator before them is noticed.
    EXPECT_EQ(static_cast<u32>(CudaSearchModifierKind::InputDeletion), 4u);
    EXPECT_EQ(static_cast<u32>(CudaSearchEvaluatorKind::StuntPoints), 4u);
    EXPECT_EQ(static_cast<u32>(CudaSearchConditionOpcode::LogicalAnd), 16u);
    EXPECT_EQ(static_cast<u32>(CudaSearchConditionValue::Speed), 14u);
    EXPECT_EQ(static_cast<u32>(CudaSearchConditionValue::WheelSurface3), 37u);
    EXPECT_EQ(static_cast<u32>(CudaSearchConditionValue::CheckpointCount), 42u);
    const CudaSearchConditionInstruction instruction;
    EXPECT_EQ(instruction.opcode, CudaSearchConditionOpcode::Constant);
    EXPECT_EQ(instruction.value, CudaSearchConditionValue::Speed);
}

TEST(CudaSearchExecutor, NoExecutorIsBuiltAndADiagnosticIsWrittenOnlyWhenAsked)
{
    const auto configuration = std::make_unique<CudaSearchExecutorConfiguration>();
    // The diagnostic pointer is optional, and failing without one must not write through null.
    EXPECT_FALSE(CudaSearchExecutor::Create(*configuration).has_value());
    std::string diagnostic;
    EXPECT_FALSE(CudaSearchExecutor::Create(*configuration, &diagnostic).has_value());
#if VANTOREL_WITH_CUDA
    // The default configuration has no device scene and is turned down by the configuration check,
    // with or without a device in the machine.
    EXPECT_EQ(diagnostic, "invalid CUDA search executor configuration");
#else
    EXPECT_EQ(diagnostic, "CUDA search is unavailable in a CPU-only build");
#endif
}

#if VANTOREL_WITH_CUDA
// On a machine without a driver the first device step is the one that says so.
TEST(CudaSearchExecutor, TheFirstDeviceStepReportsTheRuntimeError)
{
    // With a device ready, creation would go on to use the made-up pointers below, so the test
    // must not run there.
    if (QueryCudaRuntimeDiagnostics().IsReady()) {
        GTEST_SKIP() << "a CUDA device is present";
    }
    const auto configuration = std::make_unique<CudaSearchExecutorConfiguration>();
    // Stands in for device memory. Only its address is used: without a driver the first read fails
    // in the runtime.
    const u64 placeholder = 0;
    configuration->deviceScene = &placeholder;
    configuration->deviceStaticConfiguration = &placeholder;
    // Together with the pointers, one tick, one modifier and a window from 10 to 10 ms get the
    // configuration past the check that refuses the default one.
    configuration->baselineTicks.resize(1);
    configuration->modifiers.resize(1);
    configuration->evaluationStartTimeMs = 10;
    configuration->evaluationEndTimeMs = 10;
    std::string diagnostic;
    EXPECT_FALSE(CudaSearchExecutor::Create(*configuration, &diagnostic).has_value());
    // Only the start and the closing bracket are compared, since the error name and its text
    // depend on the machine.
    EXPECT_EQ(diagnostic.rfind("reading CUDA static configuration failed: cudaError", 0), 0u) << diagnostic;
    EXPECT_EQ(diagnostic.back(), ')');
}
#endif

TEST(CudaSearchExecutor, AnExecutorWithoutImplementationAnswersEveryOperation)
{
    const CudaSearchStatus status = CudaSearchStatus::InvalidArgument;
    const std::string text = "CUDA search executor is invalid";
    CudaSearchExecutor executor;
    bool probed = false;
    // Notes whether it was called. With no batch to run, the executor has no reason to consult it.
    const auto probe = [&] {
        probed = true;
        return false;
    };
    // Runs both call forms, with and without the probe, through the same checks.
    for (const CudaSearchBatchExecution& baseline : {executor.EvaluateBaseline(), executor.EvaluateBaseline(probe)}) {
        EXPECT_EQ(baseline.status, status);
        EXPECT_EQ(baseline.diagnostic, text);
        EXPECT_FALSE(baseline.best.valid);
        EXPECT_EQ(baseline.mutationImprovementCount, 0u);
    }
    for (const CudaSearchBatchExecution& batch : {executor.RunBatch(5, 3, false), executor.RunBatch(5, 3, probe)}) {
        EXPECT_EQ(batch.status, status);
        // The requested first id and count are echoed even in a failure, while the evaluated count
        // shows that no candidate was run.
        EXPECT_EQ(batch.firstCandidateId, 5u);
        EXPECT_EQ(batch.candidateCount, 3u);
        EXPECT_EQ(batch.evaluatedCandidateCount, 0u);
        EXPECT_EQ(batch.diagnostic, text);
    }
    EXPECT_FALSE(probed);
    std::string diagnostic;
    EXPECT_FALSE(executor.ReserveBatchCapacity(4, &diagnostic));
    EXPECT_EQ(diagnostic, text);
    EXPECT_FALSE(executor.ReserveBatchCapacity(4));
    EXPECT_FALSE(executor.UpdateConditionTimes(1.0, 2.0));
    EXPECT_EQ(executor.BatchCapacity(), 0u);

    CudaSearchExecutor moved = std::move(executor);
    EXPECT_EQ(moved.BatchCapacity(), 0u);
    // The moved-from executor is used on purpose: it has to answer like an empty one and not
    // crash.
    EXPECT_EQ(executor.RunBatch(0, 1, false).status, status);
}

}  // namespace cuda_search_executor_test
