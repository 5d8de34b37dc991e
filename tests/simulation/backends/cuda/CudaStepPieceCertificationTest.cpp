/*
 * Calls the certification entry points and looks at the diagnostic of the record each returns.
 * Requests that lack a block or have no positive time step must be called invalid. Well-formed
 * ones must get as far as the setup on the device and report the runtime's error there.
 */
#include "simulation/backends/cuda/CudaStepPieceCertification.h"

#include <cuda_runtime_api.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// The entry points over the process's device: the host's refusals, and the
// runtime's error where this machine has no device.
namespace cuda_step_piece_certification_test {

using namespace vantorel::simulation;

// Gives the requests an address that is not null; they end before a kernel could read the bytes.
const unsigned char Block[8] = {};

TEST(CudaStepPieceCertification, ARequestWithoutItsBlocksTouchesNoDevice)
{
    const auto state = std::make_unique<CudaCandidateState>();
    EXPECT_EQ(ExecuteCudaVehiclePrefixForCertification(nullptr, *state, 0.01f).diagnostic,
              "invalid CUDA vehicle prefix certification request");
    // The block is present here, so the time step of zero is the one reason to refuse.
    EXPECT_EQ(ExecuteCudaVehicleForceForCertification(Block, *state, 0.0f).diagnostic,
              "invalid CUDA vehicle force certification request");
    EXPECT_EQ(ExecuteCudaCollisionForCertification(nullptr, Block, *state).diagnostic,
              "invalid CUDA collision certification request");
    EXPECT_EQ(ExecuteCudaPhysicsStepForCertification(nullptr, Block, *state).diagnostic,
              "invalid CUDA physics step certification request");
}

TEST(CudaStepPieceCertification, WithoutADeviceTheSetupFailsWithTheRuntimeError)
{
    int devices = 0;
    if (cudaGetDeviceCount(&devices) == cudaSuccess && devices > 0) {
        GTEST_SKIP() << "a CUDA device is present";
    }
    const auto state = std::make_unique<CudaCandidateState>();
    const std::string texts[] = {
        ExecuteCudaVehicleForcePassForCertification(Block, *state, 0.01f).diagnostic,
        ExecuteCudaPreCollisionForCertification(Block, *state, 0.01f).diagnostic,
        ExecuteCudaCollisionSubstepForCertification(Block, Block, *state, 0.01f).diagnostic,
    };
    const char* steps[] = {"CUDA vehicle force pass setup failed: cudaError",
                           "CUDA pre-collision setup failed: cudaError",
                           "CUDA collision substep setup failed: cudaError"};
    for (int i = 0; i < 3; ++i) {
        // The step and the start of the error name are fixed, while the rest depends on the
        // machine. The closing parenthesis shows that the error's description was added.
        EXPECT_EQ(texts[i].rfind(steps[i], 0), 0u) << texts[i];
        EXPECT_EQ(texts[i].back(), ')');
    }
}

}  // namespace cuda_step_piece_certification_test
