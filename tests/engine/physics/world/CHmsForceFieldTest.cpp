/*
 * Checks how force fields give a value at a point, how they attach to zones, and how a zone turns
 * them into force and torque on a body. The zone sums its fields, scales the sum by the body's
 * mass and force scale, adds damping from the speeds, and calls the item's force callback with the
 * step length. Kinematic and linear-only bodies take shorter paths with different rules for what
 * is cleared.
 */
#include "engine/physics/world/CHmsForceField.h"
#include "engine/physics/world/CHmsZone.h"

#include "support/math/GmBits.h"
#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace c_hms_force_field_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using physicstest::BodySpec;
using physicstest::DefaultBodySpec;
using physicstest::RigidBody;
using physicstest::RigidBodyScene;

// Keeps the step length of each call, so one comparison checks both how often it was called and
// with what.
struct CountingForces final : CHmsItem::CCallbackComputeForces {
    std::vector<float> durations;
    void ComputeForces(CHmsItem*, float dt) override { durations.push_back(dt); }
};

TEST(CHmsForceField, UniformFieldGivesItsValueOnlyWhenItHasOne)
{
    CHmsForceFieldUniform field;
    GmVec3 out{7.0f, 7.0f, 7.0f};
    EXPECT_EQ(field.GetValue({}, out), 0);
    ExpectSameBits(out, {7.0f, 7.0f, 7.0f});
    // A value is stored even while the field reports none. Comparing its bits would expose a
    // constant rounded in another way.
    EXPECT_EQ(Bits(field.Value().y), 0xC11CF5C3u);
    field.Configure(true, {0.0f, -10.0f, 0.0f});
    EXPECT_EQ(field.GetValue({100.0f, 0.0f, 0.0f}, out), 1);
    ExpectSameBits(out, {0.0f, -10.0f, 0.0f});
}

TEST(CHmsForceField, BallFieldPushesAwayInsideItsRadiusOnly)
{
    CHmsForceFieldBall ball;
    EXPECT_EQ(ball.Bounds().halfExtents.x, 2.0f);
    ball.Configure({1.0f, 0.0f, 0.0f}, 3.0f, 2.0f);
    // The box is centred on the ball itself, not on its position in the zone: the centre stays at
    // 0 although the ball was placed at x 1.
    EXPECT_EQ(ball.Bounds().halfExtents.z, 3.0f);
    EXPECT_EQ(ball.Bounds().center.x, 0.0f);

    GmVec3 out;
    // The point is exactly 3 from the centre, and the radius itself counts as outside. At the
    // centre there is no direction to push in, and the squared distance would be a zero divisor.
    EXPECT_EQ(ball.GetValue({4.0f, 0.0f, 0.0f}, out), 0) << "on the sphere";
    EXPECT_EQ(ball.GetValue({1.0f, 0.0f, 0.0f}, out), 0) << "at the centre";
    // The zero components times -0.5 give negative zero, which the expected value spells out as
    // products so that the sign bits agree.
    ASSERT_EQ(ball.GetValue({1.0f, 2.0f, 0.0f}, out), 1);
    // d = (0, -2, 0), |d|^2 = 4, k = -2 / 4.
    ExpectSameBits(out, {0.0f * -0.5f, 1.0f, 0.0f * -0.5f});
}

// Adding a field twice registers it once, and giving it another zone takes it off the first one's
// list. The field is destroyed while its zone is alive, so it can remove itself from that list.
TEST(CHmsForceField, ZonesKeepTheFieldsBackPointer)
{
    CHmsZone first;
    CHmsZone second;
    auto field = std::make_unique<CHmsForceFieldUniform>();
    first.AddField(field.get());
    first.AddField(field.get());
    EXPECT_EQ(first.ForceFields().size(), 1u);
    field->SetZone(&second, GmIso4{});
    EXPECT_TRUE(first.ForceFields().empty());
    EXPECT_EQ(field->OwningZone(), &second);
    field.reset();
    EXPECT_TRUE(second.ForceFields().empty());
}

TEST(CHmsForceField, CorpusForcesAreGravityScaledByMassPlusDamping)
{
    RigidBodyScene scene;
    scene.zone.ResetForceFields(2.0f, 4.0f);
    scene.zone.AddField(&scene.gravity);
    BodySpec spec = DefaultBodySpec();
    spec.params.mass = 3.0f;
    spec.params.forceScale = 0.5f;
    spec.linearSpeed = {1.0f, 2.0f, 0.0f};
    spec.angularSpeed = {0.0f, 1.0f, 0.0f};
    RigidBody& body = scene.AddBody(spec);
    CountingForces owner;
    body.item.CallbackSet(CHmsItem::ECallback_ComputeForces, &owner);
    // A leftover force that must be gone afterwards: the computation starts afresh and does not
    // add to the old value.
    body.dyna.SetForce({100.0f, 0.0f, 0.0f});

    scene.zone.ComputeCorpusForces(body.corpus, 0.25f);
    // The scale is 0.5 * 3 = 1.5, so gravity gives about -14.715 in y. Damping adds 2 * -0.2 =
    // -0.4, about -15.115 in total. The expected value repeats the operations in the same order to
    // get the same rounding.
    const float k = 0.5f * 3.0f;
    const float damping = -2.0f * 0.1f;
    ExpectSameBits(body.dyna.CurrentState().force,
                   {1.0f * damping + 0.0f * k, 2.0f * damping + -9.81f * k, 0.0f * damping + 0.0f * k});
    const float angularDamping = -4.0f * 0.3f;
    ExpectSameBits(body.dyna.CurrentState().torque,
                   {0.0f * angularDamping, 1.0f * angularDamping, 0.0f * angularDamping});
    EXPECT_EQ(owner.durations, (std::vector<float>{0.25f}));
    // Computing forces must not advance the body, so the speed is still the one it started with.
    ExpectSameBits(body.dyna.WriteState().linearSpeed, spec.linearSpeed);
}

TEST(CHmsForceField, FieldOrderIsTheSummationOrder)
{
    // ((1 + tiny) - 1) loses tiny; ((1 - 1) + tiny) keeps it.
    const float tiny = gm_test::kTiny;
    const float orders[2][3] = {{1.0f, tiny, -1.0f}, {1.0f, -1.0f, tiny}};
    float results[2] = {};
    for (int order = 0; order < 2; ++order) {
        RigidBodyScene scene;
        // Zero damping keeps the body's speed out of a sum that is compared exactly.
        scene.zone.ResetForceFields(0.0f, 0.0f);
        // Declared after the scene, the fields are destroyed first and can still detach from its
        // zone.
        CHmsForceFieldUniform fields[3];
        for (int i = 0; i < 3; ++i) {
            fields[i].Configure(true, {orders[order][i], 0.0f, 0.0f});
            scene.zone.AddField(&fields[i]);
        }
        RigidBody& body = scene.AddBody(DefaultBodySpec());
        scene.zone.ComputeCorpusForces(body.corpus, 0.01f);
        results[order] = body.dyna.CurrentState().force.x;
    }
    EXPECT_EQ(results[0], 0.0f);
    EXPECT_EQ(results[1], tiny);
}

TEST(CHmsForceField, KinematicBodiesGetNoForceAndNoCallback)
{
    RigidBodyScene scene;
    RigidBody& body = scene.AddBody(DefaultBodySpec());
    // Reads the whole property set and writes it back with one change, so the other properties
    // keep their values.
    CHmsItem::Properties properties = body.item.GetProperties();
    properties.kinematicOnly = true;
    body.item.SetProperties(properties);
    CountingForces owner;
    body.item.CallbackSet(CHmsItem::ECallback_ComputeForces, &owner);
    body.dyna.SetForce({1.0f, 1.0f, 1.0f});
    body.dyna.SetTorque({1.0f, 1.0f, 1.0f});
    scene.zone.ComputeCorpusForces(body.corpus, 0.01f);
    // The preset force and torque are cleared, not merely ignored, so nothing is left over for a
    // later step.
    ExpectSameBits(body.dyna.CurrentState().force, {});
    ExpectSameBits(body.dyna.CurrentState().torque, {});
    EXPECT_TRUE(owner.durations.empty());
}

// A linear-only body gets no torque computed, and the old value stays, whereas a kinematic body
// has it set to zero.
TEST(CHmsForceField, TorqueOfALinearBodyIsLeftAsItWas)
{
    RigidBodyScene scene;
    BodySpec spec = DefaultBodySpec();
    spec.dynamicType = CHmsDyna::EDynamicType_LinearOnly;
    RigidBody& body = scene.AddBody(spec);
    body.dyna.SetTorque({0.0f, 5.0f, 0.0f});
    scene.zone.ComputeCorpusForces(body.corpus, 0.01f);
    ExpectSameBits(body.dyna.CurrentState().torque, {0.0f, 5.0f, 0.0f});
}

}  // namespace c_hms_force_field_test
