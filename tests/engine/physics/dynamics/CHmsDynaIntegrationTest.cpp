/*
 * Checks one step of CHmsDyna::DoPreCollisionDynamic against formulas written out in the tests. A
 * helper builds the same moving body each time, and its dynamic type decides how much is
 * integrated: nothing, the linear part, or rotation and spin as well. Results are mostly compared
 * bit for bit, so the expected expressions must keep their order of operations. An algebraically
 * equal rewrite can round differently and fail.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/dynamics/CHmsDyna.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>


namespace c_hms_dyna_integration_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;

// This is the next float above 0.01f, not 0.01f itself, so shortening the literal would change the
// step.
constexpr float kDt = 0.0100000007f;

// Mass 2 turns the force -19.62 into an acceleration of -9.81. The diagonal values multiply the
// torque directly when the spin is updated, so they act as an inverse inertia.
CHmsDyna SpinningBody(CHmsDyna::EDynamicType type, const GmVec3& angularSpeed)
{
    CHmsDyna dyna;
    dyna.Parameters().mass = 2.0f;
    dyna.Parameters().bodyInertiaLike.SetDiagonal(0.5f, 0.25f, 2.0f);
    dyna.SetDynamicType(type);
    GmIso4 pose;
    pose.SetIdentity();
    pose.translation = {1.0f, 2.0f, 3.0f};
    dyna.SetLocation(pose);
    dyna.SetLinearSpeed({1.0f, -2.0f, 0.5f});
    dyna.SetAngularSpeed(angularSpeed);
    dyna.SetForce({0.0f, -19.62f, 0.0f});
    dyna.SetTorque({0.25f, 0.0f, -0.5f});
    return dyna;
}

// A speed whose (y*y + x*x) + z*z is exactly the binary32 1.0e-10 (found
// by a search: no single component squares to it).
GmVec3 SpinAtTheThreshold()
{
    const GmVec3 spin{gm_test::FromBits(0x3716FEB5u), gm_test::FromBits(0x369242A7u), 0.0f};
    // Confirms the sum inside the helper, so a changed order of additions in LengthSquaredYXZ is
    // noticed here and not as a puzzling failure in the test that uses it.
    EXPECT_EQ(Bits(spin.LengthSquaredYXZ()), Bits(1.0e-10f));
    return spin;
}

// Force, torque and both speeds are non-zero, so any integration at all would show up.
TEST(CHmsDynaIntegration, FrozenCopiesTheWholeState)
{
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_Frozen, {1.0f, 0.0f, 0.0f});
    const CHmsDyna::CHmsStateDyna before = dyna.CurrentState();
    dyna.DoPreCollisionDynamic(kDt);
    ExpectSameBits(dyna.CurrentState().position, before.position);
    ExpectSameBits(dyna.CurrentState().linearSpeed, before.linearSpeed);
    ExpectSameBits(dyna.CurrentState().angularSpeed, before.angularSpeed);
}

TEST(CHmsDynaIntegration, LinearOnlyMovesWithTheOldSpeedAndKeepsTheOrientation)
{
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_LinearOnly, {});
    // Values an angular integration would overwrite.
    dyna.SetAngularSpeed({3.0f, 0.0f, 0.0f});
    const CHmsDyna::CHmsStateDyna before = dyna.CurrentState();
    dyna.DoPreCollisionDynamic(kDt);
    const CHmsDyna::CHmsStateDyna& after = dyna.CurrentState();
    // The position advances with the speed from before the step. Using the updated speed would
    // give a different y, since gravity acts on that axis.
    ExpectSameBits(after.position, {1.0f + 1.0f * kDt, 2.0f + -2.0f * kDt, 3.0f + 0.5f * kDt});
    ExpectSameBits(after.linearSpeed, {1.0f, -2.0f + (-19.62f * 0.5f) * kDt, 0.5f});
    ExpectSameBits(after.angularSpeed, before.angularSpeed);
    EXPECT_EQ(Bits(after.rotationQuat.w), Bits(before.rotationQuat.w));
    ExpectSameBits(after.inverseInertiaWorld, before.inverseInertiaWorld);
    // The step reads the force but does not clear it.
    ExpectSameBits(after.force, before.force);
}

TEST(CHmsDynaIntegration, CorrectionSpeedIsAppliedOnceAndCleared)
{
    // The correction speed has no setter: it only arrives through a restored
    // clone.
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_LinearOnly, {});
    CHmsDyna::RuntimeClone clone = dyna.CaptureRuntimeClone();
    clone.currentState.linearCorrectionSpeed = {0.0f, 0.0f, 100.0f};
    dyna.RestoreRuntimeClone(clone);
    dyna.DoPreCollisionDynamic(kDt);
    // The correction is added after the normal movement, as a second rounded addition. At 100
    // units per second it shifts z by about 1.
    EXPECT_EQ(Bits(dyna.CurrentState().position.z), Bits((3.0f + 0.5f * kDt) + 100.0f * kDt));
    ExpectSameBits(dyna.CurrentState().linearCorrectionSpeed, {});
}

// The squared spin equals the threshold without exceeding it, so the rotation is skipped. The
// torque is still applied: x gains 0.5 * 0.25 = 0.125 times the step, and z gains 2 * -0.5 = -1
// times the step.
TEST(CHmsDynaIntegration, SpinAtTheThresholdKeepsTheOrientationButTakesTheTorque)
{
    const GmVec3 spin = SpinAtTheThreshold();
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_FullAngularDynamics, spin);
    const CHmsDyna::CHmsStateDyna before = dyna.CurrentState();
    dyna.DoPreCollisionDynamic(kDt);
    const CHmsDyna::CHmsStateDyna& after = dyna.CurrentState();
    ExpectSameBits(after.rotation, before.rotation);
    EXPECT_EQ(Bits(after.rotationQuat.w), Bits(before.rotationQuat.w));
    // Identity rotation: the world inverse inertia is the body's.
    EXPECT_EQ(Bits(after.angularSpeed.x), Bits(spin.x + (0.5f * 0.25f) * kDt));
    EXPECT_EQ(Bits(after.angularSpeed.z), Bits(0.0f + (2.0f * -0.5f) * kDt));
}

TEST(CHmsDynaIntegration, SpinAboveTheThresholdTurnsTheBody)
{
    const GmVec3 spin{0.0f, 2.0f, 0.0f};
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_FullAngularDynamics, spin);
    dyna.DoPreCollisionDynamic(kDt);
    const CHmsDyna::CHmsStateDyna& after = dyna.CurrentState();
    // q = (1, 0, 0, 0): dw = 0, dy = (2 * 1) * 0.5 = 1.
    const float y = 0.0f + 1.0f * kDt;
    const float w = 1.0f + 0.0f * kDt;
    // Normalises the advanced quaternion. The zero terms stand for the x and z parts, and the
    // grouping follows the order in which the squares are added.
    const float k = 1.0f / CIsqrt(((0.0f + w * w) + y * y) + 0.0f);
    EXPECT_EQ(Bits(after.rotationQuat.w), Bits(w * k));
    EXPECT_EQ(Bits(after.rotationQuat.y), Bits(y * k));
    GmMat3 expected;
    // The matrix has to come from the normalised quaternion, so that both forms describe the same
    // orientation.
    expected.Set(after.rotationQuat);
    ExpectSameBits(after.rotation, expected);
    // Zero centre of mass: no correction of the position.
    EXPECT_EQ(Bits(after.position.x), Bits(1.0f + 1.0f * kDt));
}

// The centre of mass follows the linear speed while the body turns about it, so the origin shifts
// by the opposite of R * com - com. With com = (1, 0, 0), R * com is simply the basis vector X.
TEST(CHmsDynaIntegration, TurningAboutAnOffsetCentreOfMassMovesTheOrigin)
{
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_FullAngularDynamics, {0.0f, 2.0f, 0.0f});
    dyna.Parameters().localCenterOfMass = {1.0f, 0.0f, 0.0f};
    dyna.DoPreCollisionDynamic(kDt);
    const GmMat3& r = dyna.CurrentState().rotation;
    // Old rotation is the identity: delta = R * com - com.
    EXPECT_EQ(Bits(dyna.CurrentState().position.x), Bits((1.0f + 1.0f * kDt) - (r.basisX.x - 1.0f)));
    EXPECT_EQ(Bits(dyna.CurrentState().position.z), Bits((3.0f + 0.5f * kDt) - r.basisX.z));
}

// The spin (0, 3, 4) has length exactly 5. A limit of 5 leaves it alone, while a limit of 4 scales
// it by 4 / 5 to about (0, 2.4, 3.2). The torque is cleared so that it adds nothing to these
// values.
TEST(CHmsDynaIntegration, AngularLimitIsStrict)
{
    const GmVec3 spin{0.0f, 3.0f, 4.0f};
    for (const float limit : {5.0f, 4.0f}) {
        CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_FullAngularDynamics, spin);
        dyna.SetTorque({});
        dyna.SetAngularSpeedLimit(limit);
        dyna.DoPreCollisionDynamic(kDt);
        const float k = limit == 5.0f ? 1.0f : 4.0f / CIsqrt(25.0f);
        SCOPED_TRACE(limit);
        EXPECT_EQ(Bits(dyna.CurrentState().angularSpeed.y), Bits(limit == 5.0f ? 3.0f : 3.0f * k));
        EXPECT_EQ(Bits(dyna.CurrentState().angularSpeed.z), Bits(limit == 5.0f ? 4.0f : 4.0f * k));
    }
}

// Replacements queued before the step are dropped, so those meant for the post-collision step must
// be added after this call.
TEST(CHmsDynaIntegration, PreCollisionClearsThePendingReplacements)
{
    CHmsDyna dyna = SpinningBody(CHmsDyna::EDynamicType_LinearOnly, {});
    dyna.AddReplacement({1.0f, 0.0f, 0.0f});
    dyna.DoPreCollisionDynamic(kDt);
    EXPECT_TRUE(dyna.PendingCollisionReplacements().empty());
}

}  // namespace c_hms_dyna_integration_test
