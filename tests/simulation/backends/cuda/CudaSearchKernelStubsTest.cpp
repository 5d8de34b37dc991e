/*
 * Checks the table that maps a simulation variant, a handling specialisation and a launch bound to
 * the host stub of a registered kernel, and the device calls that rely on it. Several combinations
 * share one stub, since the state type and the bound decide the instance. A combination outside
 * the table yields null, which the device API turns into an error code instead of a launch.
 */
#include "simulation/backends/cuda/CudaSearchKernelStubs.h"

#include "simulation/backends/cuda/CudaSearchDeviceApi.h"

#include <cuda_runtime_api.h>

#include <gtest/gtest.h>

#include <set>

namespace cuda_search_kernel_stubs_test {

using namespace vantorel::simulation;
namespace k = cuda_search_detail;
using H = CudaHandlingSpecialization;
using S = CudaSimulationStateType;

TEST(CudaSearchKernelStubs, EachOfTheThirtySixSimulationVariantsHasTheInstanceOfItsStateAndBound)
{
    // The fields are state type, stunts and plain ticks. Three variants times three bounds times
    // four handlings give the thirty-six combinations.
    const CudaRegisteredSimulationVariant variants[] = {{S::Physics, false, true}, {S::Physics, false, false},
                                                        {S::Full, true, false}};
    std::set<const void*> stubs;
    for (const CudaRegisteredSimulationVariant& variant : variants) {
        for (u32 blocks : {CudaThroughputMinimumBlocks, CudaTailMinimumBlocks, CudaDenseTailMinimumBlocks}) {
            const void* instance = CudaRegisteredSimulationStub(variant, H::Generic, blocks);
            ASSERT_NE(instance, nullptr);
            // The two physics variants add the same pointers, so the set ends with two state types
            // times three bounds, six entries.
            stubs.insert(instance);
            // The kernel reads the handling and the tick encoding from its session.
            for (H handling : {H::Legacy, H::GearedDriveDry, H::GearedDriveWater}) {
                EXPECT_EQ(CudaRegisteredSimulationStub(variant, handling, blocks), instance);
            }
            // Flipping the tick encoding leaves a physics lookup on the same instance. For the
            // full state the flipped variant does not yield that instance, so the comparison must
            // come out false.
            EXPECT_EQ(CudaRegisteredSimulationStub({variant.state, variant.withStunts, !variant.plainTicks}, H::Generic,
                                                   blocks) == instance,
                      variant.state == S::Physics);
        }
        // Any other bound is the throughput variant's, as for a session's kernels.
        EXPECT_EQ(CudaRegisteredSimulationStub(variant, H::Legacy, 5),
                  CudaRegisteredSimulationStub(variant, H::Legacy, CudaThroughputMinimumBlocks));
    }
    // One instance per state type and launch bound.
    EXPECT_EQ(stubs.size(), 6u);
    // Full state without stunts and physics state with stunts are not registered pairs.
    EXPECT_EQ(CudaRegisteredSimulationStub({S::Full, false, false}, H::Generic, 16), nullptr);
    EXPECT_EQ(CudaRegisteredSimulationStub({S::Physics, true, false}, H::Generic, 16), nullptr);
}

TEST(CudaSearchKernelStubs, EveryKernelHasItsStub)
{
    // The parameter type alone selects the overload, so value-initialised parameters are enough.
    EXPECT_NE(CudaSearchKernelStub(k::SeedCandidateBestSamplesParameters{}), nullptr);
    EXPECT_NE(CudaSearchKernelStub(k::GenerateSearchCandidatesParameters{}), nullptr);
    EXPECT_NE(CudaSearchKernelStub(k::EncodeSearchCandidateEditsParameters{}), nullptr);
    EXPECT_NE(CudaSearchKernelStub(k::RefineSearchFinishTimesParameters{}), nullptr);
    EXPECT_NE(CudaSearchKernelStub(k::CaptureSearchWinnerStateParameters{}), nullptr);
    EXPECT_NE(CudaSearchKernelStub(k::FinalizeSearchBatchParameters{}), nullptr);
}

TEST(CudaSearchKernelStubs, ASimulationVariantOutsideTheTableFailsAsAMissingKernel)
{
    CudaSearchDeviceApi& device = CudaRuntimeSearchDeviceApi();
    CudaSimulationKernelArguments arguments;
    // The lookup for this variant gives null, so the call must report an error code rather than
    // launch.
    EXPECT_EQ(device.LaunchRegisteredSimulation({S::Full, false, false}, H::Generic, 16, 1, arguments),
              cudaErrorInvalidDeviceFunction);
    CudaKernelMetrics metrics;
    // Starts as null, so the text checked below must have been set by the failing call.
    const char* step = nullptr;
    EXPECT_EQ(device.RegisteredKernelMetrics({S::Full, false, false}, H::Generic, 16, &metrics, &step),
              cudaErrorInvalidDeviceFunction);
    EXPECT_STREQ(step, "querying CUDA simulation kernel attributes");
}

}  // namespace cuda_search_kernel_stubs_test
