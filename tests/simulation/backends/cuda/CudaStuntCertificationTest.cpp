/*
 * Checks the text built for CUDA runtime errors and how the stunt certification entry point fails
 * when no kernel can run. The error text puts the step first, then the error's name, then its
 * description in brackets. The setup failure test leans on that shape, as the error a host without
 * a device reports is not fixed.
 */
#include "simulation/backends/cuda/CudaRuntimeErrorText.h"
#include "simulation/backends/cuda/CudaStuntCertification.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cuda_stunt_certification_test {

using namespace vantorel::simulation;

TEST(CudaRuntimeErrorText, NamesTheStepTheErrorAndItsDescription)
{
    EXPECT_EQ(CudaRuntimeErrorText("CUDA timeline launch", cudaErrorInvalidValue),
              "CUDA timeline launch failed: cudaErrorInvalidValue (invalid argument)");
}

TEST(CudaStuntCertification, AnEmptyCommandListTouchesNoDevice)
{
    const auto state = std::make_unique<CudaRaceState>();
    const CudaStuntExecution execution = ExecuteCudaStuntCommandsForCertification(*state, {});
    EXPECT_FALSE(execution.success);
    EXPECT_EQ(execution.failureCommand, 0xFFFFFFFFu);
    EXPECT_EQ(execution.failureDetail, 0u);
    EXPECT_EQ(execution.diagnostic, "invalid CUDA stunt certification request");
}

TEST(CudaStuntCertification, WithoutADeviceTheSetupFailsWithTheRuntimeError)
{
    int devices = 0;
    // A failed count call and a count of zero both mean there is no usable device, so either lets
    // the test go on.
    if (cudaGetDeviceCount(&devices) == cudaSuccess && devices > 0) {
        GTEST_SKIP() << "a CUDA device is present";
    }
    const auto state = std::make_unique<CudaRaceState>();
    const std::vector<CudaStuntCommand> commands{{CudaStuntCommandKind::TimePenalty, 1500, {}}};
    const CudaStuntExecution execution = ExecuteCudaStuntCommandsForCertification(*state, commands);
    EXPECT_FALSE(execution.success);
    EXPECT_EQ(execution.failureCommand, 0xFFFFFFFFu);
    // Searching backwards from position 0 makes this a prefix test: the result is 0 when the text
    // starts so and npos otherwise.
    EXPECT_EQ(execution.diagnostic.rfind("CUDA stunt setup failed: cudaError", 0), 0u) << execution.diagnostic;
    EXPECT_EQ(execution.diagnostic.back(), ')');
}

}  // namespace cuda_stunt_certification_test
