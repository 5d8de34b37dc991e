/*
 * Checks how building a session module fails on a machine without a CUDA device, and that a failed
 * build leaves nothing usable behind. Both tests skip themselves where a device is present. The
 * configuration decides how far Build gets: with shapes listed it stops at reading them back,
 * without any it goes on to the device query.
 */
#include "simulation/backends/cuda/CudaSessionModule.h"

#include <cuda_runtime_api.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cuda_session_module_test {

using namespace vantorel::simulation;

bool DeviceMissing()
{
    int count = 0;
    // A failing call counts as no device too, whatever it left in the count.
    return cudaGetDeviceCount(&count) != cudaSuccess || count == 0;
}

void ExpectEmpty(const CudaSessionModule& module)
{
    EXPECT_FALSE(module.Ready());
    for (u32 blocks : {16u, 17u, 24u}) {
        EXPECT_EQ(module.Kernel(blocks), nullptr);
        EXPECT_EQ(module.Metrics(blocks).registersPerThread, 0u);
    }
}

TEST(CudaSessionModule, WithoutADeviceTheShapesCannotBeReadBack)
{
    if (!DeviceMissing()) {
        GTEST_SKIP() << "a CUDA device is present";
    }
    const auto configuration = std::make_unique<CudaPackedStaticConfigurationHeader>();
    configuration->collisionShapes = {256, 2, sizeof(CudaVehicleCollisionShape)};
    CudaSessionModule module;
    std::string diagnostic;
    EXPECT_FALSE(module.Build(*configuration, 0x1000, CudaPackedSceneHeader{}, 0x2000, &diagnostic));
    // rfind from position 0 tests for a prefix; the runtime's error text follows it.
    EXPECT_EQ(diagnostic.rfind("reading exact CUDA collision-shape facts: ", 0), 0u) << diagnostic;
    ExpectEmpty(module);
}

TEST(CudaSessionModule, WithoutADeviceTheFactsCompileAndTheDeviceQueryFails)
{
    if (!DeviceMissing()) {
        GTEST_SKIP() << "a CUDA device is present";
    }
    const auto configuration = std::make_unique<CudaPackedStaticConfigurationHeader>();
    CudaSessionModule module;
    std::string diagnostic;
    EXPECT_FALSE(module.Build(*configuration, 0, CudaPackedSceneHeader{}, 0, &diagnostic));
    EXPECT_EQ(diagnostic, "querying CUDA device for session specialization");
    ExpectEmpty(module);
    // Without a diagnostic string the answer is the same.
    EXPECT_FALSE(module.Build(*configuration, 0, CudaPackedSceneHeader{}, 0));
}

}  // namespace cuda_session_module_test
