/*
 * Compares BodyPreCollisionStep, which works on the encoded candidate record, with
 * CHmsDyna::DoPreCollisionDynamic on the same body. Each body is drawn as a runtime clone, then
 * encoded for the candidate and restored into a fresh CHmsDyna for the reference. After one step
 * the states must agree byte for byte, since a difference in the last bit would already be a
 * different simulation. Further tests cover the overflow array of replacements and speeds that are
 * infinite or NaN.
 */
#include "simulation/gpu_kernels/BodyIntegration.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace body_integration_test {

using namespace vantorel::simulation;
using vantorel::simulation::gpu_kernels::BodyPreCollisionStep;
using State = CHmsDyna::CHmsStateDyna;

using gpu_kernels_test::Draw;

// A body in any of its configurations: the three dynamic types, spins on
// both sides of the turning threshold, angular limits that bind or not.
CHmsDyna::RuntimeClone RandomBody(Draw& draw)
{
    CHmsDyna::RuntimeClone body;
    body.dynamicType = static_cast<CHmsDyna::EDynamicType>(std::uniform_int_distribution<u32>(0, 2)(draw.random));
    body.isDynamicActive = draw.Chance(0.5);
    // Left empty in half of the bodies, so the path without a limit is taken as well.
    if (draw.Chance(0.5)) {
        body.maxAngularSpeed = draw.Uniform(0.5f, 30.0f);
    }
    body.dynaParams.mass = draw.Uniform(1.0f, 2000.0f);
    body.dynaParams.bodyInertiaLike = draw.Matrix(1.0f);
    body.dynaParams.localCenterOfMass = draw.Vector(1.0f);
    State& s = body.currentState;
    // The quaternion is not normalised, and the rotation matrix is set from it, so the two agree
    // on entry to the step.
    s.rotationQuat = {draw.Uniform(-1, 1), draw.Uniform(-1, 1), draw.Uniform(-1, 1), draw.Uniform(-1, 1)};
    s.rotation.Set(s.rotationQuat);
    s.position = draw.Vector(1000.0f);
    s.linearSpeed = draw.Vector(100.0f);
    s.linearCorrectionSpeed = draw.Chance(0.3) ? draw.Vector(1.0f) : GmVec3{};
    // One body in ten barely spins. Components of at most 5.0e-6 give a squared length of at most
    // 3 * 2.5e-11 = 7.5e-11, below the 1.0e-10 from which the test counts a body as turning.
    s.angularSpeed = draw.Chance(0.1) ? draw.Vector(5.0e-6f) : draw.Vector(20.0f);
    s.force = draw.Vector(1.0e5f);
    s.torque = draw.Vector(1.0e4f);
    s.inverseInertiaWorld = draw.Matrix(1.0f);
    s.tweakedLinearSpeedValid = draw.Chance(0.5);
    s.tweakedLinearSpeed = draw.Vector(10.0f);
    // The write and temporary states differ from the current one in a single field, so a step that
    // reads or writes the wrong state shows up in the comparison.
    body.writeState = body.currentState;
    body.writeState.position = draw.Vector(10.0f);
    body.tempState = body.currentState;
    body.tempState.force = draw.Vector(10.0f);
    if (draw.Chance(0.5)) {
        body.pendingCollisionReplacements.push_back(draw.Vector(0.1f));
    }
    return body;
}

// Puts a clone into the candidate's record. Only the first pending replacement is carried over and
// the count is 0 or 1, which is enough for RandomBody; a test with more must fill the overflow
// itself.
CudaDynamicBodyState Encoded(const CHmsDyna::RuntimeClone& body)
{
    CudaDynamicBodyState state;
    EncodeCudaOptional(body.maxAngularSpeed, state.maxAngularSpeed);
    state.parameters = body.dynaParams;
    state.temporary = body.tempState;
    state.write = body.writeState;
    state.current = body.currentState;
    state.collisionReplacements.count = body.pendingCollisionReplacements.empty() ? 0u : 1u;
    if (!body.pendingCollisionReplacements.empty()) {
        state.collisionReplacements.values[0] = body.pendingCollisionReplacements[0];
    }
    state.dynamicActive = body.isDynamicActive;
    state.dynamicType = static_cast<u32>(body.dynamicType);
    return state;
}

// One step of the reference on a fresh CHmsDyna, so nothing carries over between bodies and the
// given clone stays unchanged. The prepare call must accept the clone before it is restored. It is
// checked with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
CHmsDyna::RuntimeClone ReferenceStep(const CHmsDyna::RuntimeClone& body, float dt)
{
    CHmsDyna dyna;
    EXPECT_TRUE(dyna.PrepareRuntimeCloneRestore(body));
    dyna.RestoreRuntimeClone(body);
    dyna.DoPreCollisionDynamic(dt);
    return dyna.CaptureRuntimeClone();
}

// Compares whole structs, so equal NaN bits match, zeros of different sign do not, and padding
// bytes, if there are any, count too.
bool SameBytes(const State& a, const State& b)
{
    return std::memcmp(&a, &b, sizeof(State)) == 0;
}

TEST(BodyIntegration, TheCandidateBodyStepEqualsTheReferenceDynamicsBitForBit)
{
    Draw draw{std::mt19937(59)};
    const std::array<float, 4> steps = {0.01f, 0.005f, 0.0025f, 0.01f / 3.0f};
    int turned = 0;
    int limited = 0;
    for (int i = 0; i < 4000; ++i) {
        const CHmsDyna::RuntimeClone body = RandomBody(draw);
        const float dt = steps[static_cast<std::size_t>(i) % steps.size()];
        const CHmsDyna::RuntimeClone expected = ReferenceStep(body, dt);
        // Encoded from the body as it was before the reference step, so both sides start from the
        // same input.
        CudaDynamicBodyState candidate = Encoded(body);
        BodyPreCollisionStep(candidate, dt);

        ASSERT_TRUE(SameBytes(candidate.current, expected.currentState)) << "body " << i;
        ASSERT_TRUE(SameBytes(candidate.write, expected.writeState)) << "body " << i;
        ASSERT_TRUE(SameBytes(candidate.temporary, expected.tempState)) << "body " << i;
        // Both sides must leave the step with no pending replacement, whether or not the body
        // started with one.
        ASSERT_EQ(candidate.collisionReplacements.count, 0u);
        ASSERT_TRUE(expected.pendingCollisionReplacements.empty());

        // Repeats the condition for turning outside the kernel, only to count how often the draw
        // meets it.
        const bool turns = body.dynamicType == CHmsDyna::EDynamicType_FullAngularDynamics &&
                           body.currentState.angularSpeed.LengthSquaredYXZ() > 1.0e-10f;
        turned += turns ? 1 : 0;
        // A limit below 10 against spins drawn with a range of 20 is a likely sign that the limit
        // binds, not proof, which is why the count is only asked to pass a low bound.
        limited += turns && body.maxAngularSpeed && *body.maxAngularSpeed < 10.0f ? 1 : 0;
    }
    // The draw reached the turning and the limiting branches.
    EXPECT_GT(turned, 500);
    EXPECT_GT(limited, 100);
}

TEST(BodyIntegration, ACandidateStateAlsoDropsItsOverflowReplacements)
{
    Draw draw{std::mt19937(5)};
    CHmsDyna::RuntimeClone body = RandomBody(draw);
    // Three replacements in all: Encoded keeps the first, and the overflow count of 2 stands for
    // the others. Both counts must be 0 after the step.
    body.pendingCollisionReplacements.assign(3, GmVec3{0.0f, 0.01f, 0.0f});
    auto state = std::make_unique<CudaCandidateState>();
    state->body = Encoded(body);
    state->collisionReplacementOverflow.count = 2;
    BodyPreCollisionStep(*state, 0.01f);
    EXPECT_EQ(state->body.collisionReplacements.count, 0u);
    EXPECT_EQ(state->collisionReplacementOverflow.count, 0u);
    EXPECT_TRUE(SameBytes(state->body.current, ReferenceStep(body, 0.01f).currentState));
}

// Non-finite speeds travel through the step as the reference lets them.
TEST(BodyIntegration, NonFiniteMotionGivesTheReferenceBits)
{
    Draw draw{std::mt19937(11)};
    for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        CHmsDyna::RuntimeClone body = RandomBody(draw);
        // Full angular dynamics and a limit of 1 send the bad spin through both turning and
        // limiting. The result is compared by bytes because a NaN would fail any test with ==.
        body.dynamicType = CHmsDyna::EDynamicType_FullAngularDynamics;
        body.maxAngularSpeed = 1.0f;
        body.currentState.angularSpeed.y = bad;
        body.currentState.linearSpeed.x = -bad;
        CudaDynamicBodyState candidate = Encoded(body);
        BodyPreCollisionStep(candidate, 0.01f);
        EXPECT_TRUE(SameBytes(candidate.current, ReferenceStep(body, 0.01f).currentState)) << bad;
    }
}

}  // namespace body_integration_test
