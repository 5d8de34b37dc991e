/*
 * Compares the pre-collision body step in three forms: the shared kernel function called directly,
 * the engine's own dynamics, and the certification run on a host device. The first test ties the
 * kernel function to the engine on a fixed set of samples. The second expects the certification to
 * find no difference on those samples, and the third corrupts two results to see that the report
 * names the first. The sample set must be the same on every call, since the tests rebuild it to
 * learn its size.
 */
#include "simulation/backends/cuda/CudaPreCollisionDynamics.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "simulation/backends/cuda/CudaPreCollisionDynamicsSamples.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/BodyIntegration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cuda_pre_collision_dynamics_test {

using namespace vantorel::simulation;
using cudatest::HostTimelineDevice;

// All bits set, which no sample index reaches; the certification returns it when no state differs.
constexpr u64 NoState = ~u64{0};
// The body record's fields as the certification compares them.
constexpr u64 FieldsPerBody = 20;

// The sample as the engine's dynamics hold a body.
CHmsDyna::RuntimeClone ReferenceBody(const CudaDynamicBodyState& body)
{
    CHmsDyna::RuntimeClone clone;
    // The clone's limit stays empty when the sample has none, so no limit remains distinct from a
    // limit of zero.
    if (body.maxAngularSpeed.present != 0) {
        clone.maxAngularSpeed = body.maxAngularSpeed.value;
    }
    clone.dynaParams = body.parameters;
    clone.tempState = body.temporary;
    clone.writeState = body.write;
    clone.currentState = body.current;
    // Only the first count entries of the fixed array are in use; the clone's list takes just
    // those.
    for (u32 i = 0; i < body.collisionReplacements.count; ++i) {
        clone.pendingCollisionReplacements.push_back(body.collisionReplacements.values[i]);
    }
    clone.isDynamicActive = body.dynamicActive != 0;
    clone.dynamicType = static_cast<CHmsDyna::EDynamicType>(body.dynamicType);
    return clone;
}

// Compares bits rather than values: +0 and -0 differ, while two NaNs with the same bits match.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What the host compares the device with is the engine's own step on every
// sample, and the samples reach the turning and the limiting branches.
TEST(CudaPreCollisionDynamics, TheSamplesStepAsTheEnginesDynamicsStepThem)
{
    const CudaPreCollisionDynamicsSamples samples = MakeCudaPreCollisionDynamicsSamples();
    // Bodies and steps are paired by index, so unequal lengths would make the loop below read past
    // the end.
    ASSERT_EQ(samples.bodies.size(), samples.steps.size());
    u32 turned = 0;
    u32 limited = 0;
    for (std::size_t i = 0; i < samples.bodies.size(); ++i) {
        // Steps a copy, because the untouched sample is also the engine's starting point.
        CudaDynamicBodyState stepped = samples.bodies[i];
        gpu_kernels::BodyPreCollisionStep(stepped, samples.steps[i]);
        CHmsDyna dyna;
        const CHmsDyna::RuntimeClone body = ReferenceBody(samples.bodies[i]);
        // The restore goes ahead only if the engine accepts the clone, so a rejected sample ends
        // the test here.
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(body));
        dyna.RestoreRuntimeClone(body);
        dyna.DoPreCollisionDynamic(samples.steps[i]);
        const CHmsDyna::RuntimeClone expected = dyna.CaptureRuntimeClone();
        EXPECT_TRUE(SameBytes(stepped.current, expected.currentState)) << "sample " << i;
        EXPECT_TRUE(SameBytes(stepped.write, expected.writeState)) << "sample " << i;
        EXPECT_TRUE(SameBytes(stepped.temporary, expected.tempState)) << "sample " << i;
        EXPECT_EQ(stepped.collisionReplacements.count, expected.pendingCollisionReplacements.size()) << "sample " << i;
        // Judged on the body before the step: it needs full angular dynamics and a squared spin
        // above the kernel's own threshold.
        const bool turns = body.dynamicType == CHmsDyna::EDynamicType_FullAngularDynamics &&
                           body.currentState.angularSpeed.LengthSquaredYXZ() > gpu_kernels::BodySpinSquaredEpsilon;
        turned += turns ? 1u : 0u;
        // Counts only turning bodies that have a limit below 1. A body with such a limit that does
        // not turn adds nothing.
        limited += turns && body.maxAngularSpeed && *body.maxAngularSpeed < 1.0f ? 1u : 0u;
    }
    // Exact counts, so a change to the samples that loses coverage of a branch fails here; they
    // have to be updated along with the samples.
    EXPECT_EQ(turned, 12u);
    EXPECT_EQ(limited, 4u);
    // The same samples on every call.
    const CudaPreCollisionDynamicsSamples again = MakeCudaPreCollisionDynamicsSamples();
    EXPECT_EQ(std::memcmp(again.bodies.data(), samples.bodies.data(), samples.bodies.size() * sizeof(CudaDynamicBodyState)),
              0);
}

TEST(CudaPreCollisionDynamics, OnTheHostDeviceEverySampleIsTheCpusBitForBit)
{
    HostTimelineDevice device;
    const CudaDynamicsCertificationResult result = CertifyCudaPreCollisionDynamicsOn(device);
    const u64 count = MakeCudaPreCollisionDynamicsSamples().bodies.size();
    EXPECT_TRUE(result.success) << result.diagnostic;
    EXPECT_EQ(result.diagnostic, "CUDA pre-collision dynamics are bit-exact");
    EXPECT_EQ(result.checkedStates, count);
    // With 20 fields per body, 10 samples would give 200 checked fields.
    EXPECT_EQ(result.checkedFields, count * FieldsPerBody);
    EXPECT_EQ(result.firstMismatchState, NoState);
    EXPECT_EQ(device.launched, "D");
    EXPECT_TRUE(device.live.empty());
}

// A device that gets one field of two samples wrong: every state is still
// checked, the first one named with its field.
TEST(CudaPreCollisionDynamics, ADifferingDeviceFieldNamesItsStateAndField)
{
    HostTimelineDevice device;
    // The capture copies the original step before the assignment replaces it, so the wrapper calls
    // the real one and not itself.
    device.preCollisionDynamics = [body = device.preCollisionDynamics](
                                      cuda_timeline_detail::IntegratePreCollisionDynamicsParameters& p) {
        body(p);
        // Flips a single bit after the correct step has run, the smallest error a bit-exact
        // comparison has to notice.
        reinterpret_cast<u8*>(&p.bodies[9].current.angularSpeed)[4] ^= 0x01u;
        // A second error in a later sample, which must not displace sample 9 as the one reported.
        p.bodies[30].dynamicActive ^= 1u;
    };
    const CudaDynamicsCertificationResult result = CertifyCudaPreCollisionDynamicsOn(device);
    const u64 count = MakeCudaPreCollisionDynamicsSamples().bodies.size();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.firstMismatchState, 9u);
    // The count is the full one even though the first mismatch came at state 9, so the comparison
    // does not stop there.
    EXPECT_EQ(result.checkedStates, count);
    EXPECT_EQ(result.checkedFields, count * FieldsPerBody);
    EXPECT_EQ(result.diagnostic, "CUDA pre-collision dynamics differ state=9 field=current.angularSpeed");
}

}  // namespace cuda_pre_collision_dynamics_test
