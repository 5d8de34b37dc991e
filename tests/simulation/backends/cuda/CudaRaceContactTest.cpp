#include "simulation/backends/cuda/CudaRaceContact.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/backends/cuda/StartedCertificationRun.h"
#include "simulation/gpu_kernels/PieceCertificationKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace cuda_race_contact_test {

using namespace vantorel::simulation;
using cudatest::HostTimelineDevice;

bool SameBytes(const CudaCandidateState& a, const CudaCandidateState& b)
{
    return std::memcmp(&a, &b, sizeof(CudaCandidateState)) == 0;
}

// Each actor of the circuit touched from the run's state: the race rules'
// step on the CPU gives the same state, a race line changes it and any
// other actor leaves it.
TEST(CudaRaceContact, OnTheHostDeviceEachActorOfTheCircuitGivesTheCpusState)
{
    dodo::simulation::DeterministicExecutionScope scope;
    cudatest::StartedCertificationRun run;
    const std::unique_ptr<CudaCandidateState> state = run.State();
    u32 lines = 0;
    for (const CudaSceneActor& actor : run.Actors()) {
        auto expected = std::make_unique<CudaCandidateState>(*state);
        gpu_kernels::JudgeRaceContact({expected.get(), &actor});
        HostTimelineDevice device;
        const auto execution = std::make_unique<CudaRaceContactExecution>(ExecuteCudaRaceContactOn(device, *state, actor));
        ASSERT_TRUE(execution->success) << execution->diagnostic;
        EXPECT_EQ(execution->diagnostic, "CUDA race contact certification kernel completed");
        EXPECT_TRUE(SameBytes(execution->finalState, *expected));
        EXPECT_EQ(SameBytes(execution->finalState, *state), actor.hasCheckpoint == 0);
        lines += actor.hasCheckpoint != 0 ? 1u : 0u;
        EXPECT_TRUE(device.live.empty());
    }
    EXPECT_GE(lines, 2u);
}

}  // namespace cuda_race_contact_test
