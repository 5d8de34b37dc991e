/*
 * Checks how a rigid body keeps its pose, speeds, force and torque across a write, a current and a
 * temporary state. All tests but the first start from PlacedBody, a body of mass 2 that is turned,
 * moved and has its centre of mass off its origin, so mixing up body and world axes changes the
 * numbers. SetLocation reaches the write and current states, while the temporary one is filled by
 * CopyStateToTemp. Vectors and matrices are compared bit by bit, so expected values must come from
 * the same arithmetic.
 */
#include "engine/core/math/GmMath.h"
#include "engine/physics/dynamics/CHmsDyna.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_hms_dyna_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;

// A quarter turn about y: x goes to -z.
GmMat3 QuarterTurnY()
{
    GmMat3 r;
    r.SetRotateQuarterY(1);
    return r;
}

GmIso4 Pose(const GmMat3& rotation, const GmVec3& position)
{
    GmIso4 pose;
    pose.Set(rotation, position);
    return pose;
}

// The parameters go in before SetLocation, because placing the body derives the world inverse
// inertia from bodyInertiaLike and the rotation. The three diagonal entries differ, so a wrong
// axis shows up: the quarter turn swaps x and z, and (0.5, 0.25, 2) becomes (2, 0.25, 0.5) in
// world axes.
CHmsDyna PlacedBody(CHmsDyna::EDynamicType type)
{
    CHmsDyna dyna;
    dyna.Parameters().mass = 2.0f;
    dyna.Parameters().bodyInertiaLike.SetDiagonal(0.5f, 0.25f, 2.0f);
    dyna.Parameters().localCenterOfMass = {0.0f, 0.5f, 0.25f};
    dyna.SetDynamicType(type);
    dyna.SetLocation(Pose(QuarterTurnY(), {1.0f, 2.0f, 3.0f}));
    return dyna;
}

TEST(CHmsDyna, StartsInactiveLinearOnlyWithoutLimitOrParameters)
{
    const CHmsDyna dyna;
    EXPECT_FALSE(dyna.IsDynamicActive());
    EXPECT_EQ(dyna.DynamicType(), CHmsDyna::EDynamicType_LinearOnly);
    EXPECT_FALSE(dyna.AngularSpeedLimit().has_value());
    // Comparing the bits with 0 accepts positive zero only; -0.0f has its sign bit set and would
    // fail.
    EXPECT_EQ(Bits(dyna.Parameters().mass), 0u);
    EXPECT_TRUE(dyna.PendingCollisionReplacements().empty());
}

TEST(CHmsDyna, SetLocationPlacesWriteAndCurrentStatesOnly)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    // Set before the second placement to show that moving the body leaves its speed alone.
    dyna.SetLinearSpeed({4.0f, 5.0f, 6.0f});
    const GmIso4 pose = Pose(QuarterTurnY(), {7.0f, 8.0f, 9.0f});
    dyna.SetLocation(pose);

    GmQuat quat;
    quat.Set(pose.rotation);
    // The body's diagonal matrix is carried into world axes as rotation * inertia * transposed
    // rotation. The grouping matters, since the result is compared bit by bit.
    const GmMat3 inertia = GmMath::MultiplyByTranspose(GmMath::Compose(pose.rotation, dyna.Parameters().bodyInertiaLike),
                                                       pose.rotation);
    for (const CHmsDyna::CHmsStateDyna* state : {&dyna.WriteState(), &dyna.CurrentState()}) {
        EXPECT_EQ(Bits(state->rotationQuat.w), Bits(quat.w));
        EXPECT_EQ(Bits(state->rotationQuat.y), Bits(quat.y));
        ExpectSameBits(state->rotation, pose.rotation);
        ExpectSameBits(state->position, pose.translation);
        ExpectSameBits(state->inverseInertiaWorld, inertia);
    }
    ExpectSameBits(dyna.CurrentState().linearSpeed, {4.0f, 5.0f, 6.0f});
    // No CopyStateToTemp has run, so the temporary position is still zero.
    ExpectSameBits(dyna.TemporaryState().position, {});
}

TEST(CHmsDyna, RotateOfTurnsInTheBodysOwnAxes)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    // A quarter turn about z: x goes to y. Turned first, then the body's own
    // quarter turn about y leaves y where it is.
    const GmMat3 quarterZ{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    dyna.RotateOf(quarterZ);
    // The order shows in x: turned about z first it becomes y, which the turn about y keeps. The
    // other way round x would become -z, which the turn about z keeps, giving (0, 0, -1).
    ExpectSameBits(dyna.CurrentState().rotation.basisX, {0.0f, 1.0f, 0.0f});
    ExpectSameBits(dyna.WriteState().position, {1.0f, 2.0f, 3.0f});
}

TEST(CHmsDyna, SetDynamicTypeZeroesSpinAndTorqueEvenWhenUnchanged)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    dyna.SetAngularSpeed({1.0f, 2.0f, 3.0f});
    dyna.SetTorque({4.0f, 5.0f, 6.0f});
    dyna.ValidateDynamicState();
    // Copies the spin aside before the type is set again, so that the last check can tell that
    // SetDynamicType leaves the temporary state untouched.
    dyna.CopyStateToTemp();
    dyna.SetDynamicType(CHmsDyna::EDynamicType_FullAngularDynamics);
    ExpectSameBits(dyna.CurrentState().angularSpeed, {});
    ExpectSameBits(dyna.WriteState().torque, {});
    ExpectSameBits(dyna.TemporaryState().angularSpeed, {1.0f, 2.0f, 3.0f});
}

// Reset also undoes the choice of type: the body was set to full angular dynamics and comes back
// as linear only, so a caller that wants spin has to set the type again.
TEST(CHmsDyna, ResetKeepsThePoseAndClearsTheRest)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    dyna.SetLinearSpeed({1.0f, 0.0f, 0.0f});
    dyna.AddReplacement({0.5f, 0.0f, 0.0f});
    dyna.SetAngularSpeedLimit(100.0f);
    dyna.Reset();
    ExpectSameBits(dyna.CurrentState().position, {1.0f, 2.0f, 3.0f});
    ExpectSameBits(dyna.CurrentState().linearSpeed, {});
    EXPECT_TRUE(dyna.PendingCollisionReplacements().empty());
    EXPECT_FALSE(dyna.AngularSpeedLimit().has_value());
    EXPECT_FALSE(dyna.IsDynamicActive());
    EXPECT_EQ(dyna.DynamicType(), CHmsDyna::EDynamicType_LinearOnly);
}

TEST(CHmsDyna, ForceAtAPointAddsTheTorqueAboutTheCentreOfMass)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    const GmVec3 force{0.0f, 0.0f, 3.0f};
    const GmVec3 point{2.0f, 2.5f, 3.0f};
    dyna.AddForce(force, point);
    // The centre of mass (0, 0.5, 0.25) turned a quarter about y: (0.25, 0.5, 0).
    const GmVec3 arm = point - GmVec3{1.25f, 2.5f, 3.0f};
    ExpectSameBits(dyna.CurrentState().force, force);
    // The arm is (0.75, 0, 0), so the torque is (0.75, 0, 0) x (0, 0, 3) = (0, -2.25, 0). Measured
    // from the body's position instead, the arm would be (1, 0.5, 0) and the result would differ.
    ExpectSameBits(dyna.CurrentState().torque, GmMath::Cross(arm, force));
}

TEST(CHmsDyna, LocalOperationsUseTheBodyAxes)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    dyna.AddLocalForce({1.0f, 0.0f, 0.0f});
    // Under the quarter turn the body's x axis points along world -z and its z axis along world x.
    // The state holds world vectors, and the local getters turn them back.
    ExpectSameBits(dyna.CurrentState().force, {0.0f, 0.0f, -1.0f});
    ExpectSameBits(dyna.GetLocalForce(), {1.0f, 0.0f, 0.0f});
    dyna.SetLocalLinearSpeed({0.0f, 0.0f, 2.0f});
    ExpectSameBits(dyna.CurrentState().linearSpeed, {2.0f, 0.0f, 0.0f});
    ExpectSameBits(dyna.GetLocalLinearSpeed(), {0.0f, 0.0f, 2.0f});
}

TEST(CHmsDyna, ImpulsesByDynamicType)
{
    const GmVec3 impulse{0.0f, 4.0f, 0.0f};
    // Lies off the centre of mass at (1.25, 2.5, 3), so the impulse would also spin a body that
    // can turn.
    const GmVec3 point{2.0f, 2.0f, 3.0f};

    CHmsDyna frozen = PlacedBody(CHmsDyna::EDynamicType_Frozen);
    frozen.SetLinearSpeed({1.0f, 1.0f, 1.0f});
    frozen.AddImpulse(impulse, point);
    EXPECT_FALSE(frozen.IsDynamicActive());
    ExpectSameBits(frozen.CurrentState().linearSpeed, {1.0f, 1.0f, 1.0f});
    // Filled with 9s so that the zero result proves GetSpeed writes its output for a frozen body
    // too, although that body still stores the speed (1, 1, 1).
    GmVec3 speed{9.0f, 9.0f, 9.0f};
    frozen.GetSpeed(point, speed);
    ExpectSameBits(speed, {});

    CHmsDyna linear = PlacedBody(CHmsDyna::EDynamicType_LinearOnly);
    linear.SetAngularSpeed({0.0f, 1.0f, 0.0f});
    linear.AddImpulse(impulse, point);
    EXPECT_TRUE(linear.IsDynamicActive());
    // Impulse over mass: 4 / 2 = 2 along y. The off-centre point adds no spin for this type, and
    // the spin set by hand stays as it was.
    ExpectSameBits(linear.CurrentState().linearSpeed, {0.0f, 2.0f, 0.0f});
    ExpectSameBits(linear.CurrentState().angularSpeed, {0.0f, 1.0f, 0.0f});

    CHmsDyna full = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    full.AddImpulse(impulse, point);
    const GmVec3 arm = point - GmVec3{1.25f, 2.5f, 3.0f};
    // The arm is (0.75, -0.5, 0) and its cross product with the impulse is (0, 0, 3). The world
    // inverse inertia has 0.5 on z, so the spin is (0, 0, 1.5).
    const GmVec3 spin = GmMath::TransformDirection(full.CurrentState().inverseInertiaWorld, GmMath::Cross(arm, impulse));
    ExpectSameBits(full.CurrentState().linearSpeed, {0.0f, 2.0f, 0.0f});
    ExpectSameBits(full.CurrentState().angularSpeed, spin);
    full.GetSpeed(point, speed);
    // The speed of a point is the linear speed plus spin x arm: (0, 2, 0) + (0.75, 1.125, 0) =
    // (0.75, 3.125, 0).
    ExpectSameBits(speed, GmMath::Add({0.0f, 2.0f, 0.0f}, GmMath::Cross(spin, arm)));
}

TEST(CHmsDyna, RuntimeCloneRestoresEveryField)
{
    CHmsDyna dyna = PlacedBody(CHmsDyna::EDynamicType_FullAngularDynamics);
    dyna.SetAngularSpeedLimit(100.0f);
    dyna.SetLinearSpeed({1.0f, 2.0f, 3.0f});
    // Copied after the speed is set, so the temporary state holds something a fresh body lacks and
    // its restoration can be seen.
    dyna.CopyStateToTemp();
    dyna.AddReplacement({0.0f, 0.5f, 0.0f});
    const CHmsDyna::RuntimeClone clone = dyna.CaptureRuntimeClone();

    CHmsDyna other;
    // The prepare step has to accept the clone before the restore runs, so a refusal ends the test
    // here.
    ASSERT_TRUE(other.PrepareRuntimeCloneRestore(clone));
    other.RestoreRuntimeClone(clone);
    EXPECT_EQ(other.AngularSpeedLimit(), std::optional<float>(100.0f));
    EXPECT_TRUE(other.IsDynamicActive());
    EXPECT_EQ(other.DynamicType(), CHmsDyna::EDynamicType_FullAngularDynamics);
    EXPECT_EQ(Bits(other.Parameters().mass), Bits(2.0f));
    ExpectSameBits(other.TemporaryState().linearSpeed, {1.0f, 2.0f, 3.0f});
    ExpectSameBits(other.WriteState().inverseInertiaWorld, dyna.WriteState().inverseInertiaWorld);
    ASSERT_EQ(other.PendingCollisionReplacements().size(), 1u);
    ExpectSameBits(other.PendingCollisionReplacements()[0], {0.0f, 0.5f, 0.0f});
}

}  // namespace c_hms_dyna_test
