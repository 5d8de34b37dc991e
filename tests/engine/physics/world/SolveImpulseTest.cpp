/*
 * Calls SolveImpulse directly on contacts built by hand, with no zone stepping around it. Each
 * test sets speeds, masses or materials, solves one FloorContact, then reads two separate results:
 * the position corrections left pending on the bodies and the linear or angular speeds changed by
 * the impulse. The contact records passed along are optional; when given, handlers can inspect and
 * alter them during the call.
 */
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "ContactFixtures.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace solve_impulse_test {

using contact_test::Collision;
using contact_test::ContactBody;
using contact_test::ContactLog;
using gm_test::ExpectSameBits;

// Dynamic against static, with impulses and both handlers.
const CHmsItem::SHmsCollisionGroupPair& ImpulseRule()
{
    // Picked by position, so the rule used here depends on the order of the default table.
    return CHmsItem::DefaultCollisionGroupPairs()[3];
}

// Body A resting on a floor below it (normal up), pushed 0.1 into it.
SHmsPhysicalCollision FloorContact(ContactBody& a, ContactBody& b)
{
    SHmsPhysicalCollision collision = Collision(a, b, ImpulseRule());
    collision.impulseNormal = {0.0f, 1.0f, 0.0f};
    // Points against the normal: side A is corrected by the negated separation, side B by the
    // separation itself.
    collision.separation = {0.0f, -0.1f, 0.0f};
    collision.contactPoint = {0.0f, -0.5f, 0.0f};
    return collision;
}

// Solving does not move a body; it queues corrections, and these are what the tests read.
std::vector<GmVec3> Pending(const ContactBody& body)
{
    return body.dyna.PendingCollisionReplacements();
}

TEST(SolveImpulse, TheBodyOfLowerPriorityTakesTheWholeCorrection)
{
    ContactBody car(CHmsItem::EDynamicType_Normal);
    ContactBody ground(CHmsItem::EDynamicType_Static, 1.0f, false);
    car.dyna.SetLinearSpeed({0.0f, -2.0f, 0.0f});
    const SHmsPhysicalCollision collision = FloorContact(car, ground);
    CHmsZoneDynamic::SolveImpulse(collision, nullptr, nullptr);
    ASSERT_EQ(Pending(car).size(), 1u);
    // The zero components of the separation are multiplied by a negative factor, hence -0. The
    // comparison is by bits and would reject +0.
    ExpectSameBits(Pending(car)[0], GmVec3{-0.0f, 0.1f, -0.0f});
    // Concrete on concrete: restitution 0.5 x 0.5.
    ExpectSameBits(car.dyna.GetLinearSpeed(), GmVec3{0.0f, 0.5f, 0.0f});

    ContactBody low(CHmsItem::EDynamicType_LowPriority);
    ContactBody high(CHmsItem::EDynamicType_HighPriority);
    CHmsZoneDynamic::SolveImpulse(FloorContact(low, high), nullptr, nullptr);
    ExpectSameBits(Pending(low)[0], GmVec3{0.0f, 0.0f, 0.0f});
    // The high-priority body takes all of it here. As side B it gets the separation unnegated,
    // while the other gets a zero entry.
    ExpectSameBits(Pending(high)[0], GmVec3{0.0f, -0.1f, 0.0f});
}

// Each share is the other body's mass over the sum: the body of mass 1 moves by 3/4 and the body
// of mass 3 by 1/4, in opposite directions.
TEST(SolveImpulse, EqualPrioritiesShareTheCorrectionByMass)
{
    ContactBody a(CHmsItem::EDynamicType_Normal, 1.0f);
    ContactBody b(CHmsItem::EDynamicType_Normal, 3.0f);
    SHmsPhysicalCollision collision = FloorContact(a, b);
    collision.separation = {0.1f, 0.2f, -0.3f};
    CHmsZoneDynamic::SolveImpulse(collision, nullptr, nullptr);
    const float inverse = 1.0f / (3.0f + 1.0f);
    const float scaleA = -3.0f * inverse;
    const float scaleB = 1.0f * inverse;
    EXPECT_EQ(scaleA, -0.75f);
    // The expected values repeat the solver's arithmetic instead of rounded decimals, since the
    // match must be exact.
    ExpectSameBits(Pending(a)[0], GmVec3{0.1f * scaleA, scaleA * 0.2f, scaleA * -0.3f});
    ExpectSameBits(Pending(b)[0], GmVec3{0.1f * scaleB, scaleB * 0.2f, scaleB * -0.3f});
    EXPECT_EQ(collision.separation.x, 0.1f) << "the caller's record is not changed";
}

TEST(SolveImpulse, ABodyWhoseSolidIsGoneSharesNoCorrection)
{
    ContactBody a(CHmsItem::EDynamicType_Normal);
    ContactBody b(CHmsItem::EDynamicType_Normal);
    b.item.SetSolid(nullptr);
    a.dyna.SetLinearSpeed({0.0f, -2.0f, 0.0f});
    CHmsZoneDynamic::SolveImpulse(FloorContact(a, b), nullptr, nullptr);
    // A zero correction is still queued for each body, so the list has an entry to read.
    ExpectSameBits(Pending(a)[0], GmVec3{});
    ExpectSameBits(Pending(b)[0], GmVec3{});
    SCOPED_TRACE("the impulse still applies");
    ExpectSameBits(a.dyna.GetLinearSpeed(), GmVec3{0.0f, 0.5f, 0.0f});
}

TEST(SolveImpulse, NoImpulseWithoutSeparatingSpeedButTheCorrectionStays)
{
    ContactBody a(CHmsItem::EDynamicType_Normal);
    ContactBody ground(CHmsItem::EDynamicType_Static, 1.0f, false);
    // Below the 1e-5 length once reflected.
    a.dyna.SetLinearSpeed({0.0f, -5.0e-6f, 0.0f});
    // Reflection makes 5e-6 * 1.25 = 6.25e-6, too short for an impulse, so the speed keeps its
    // exact bits.
    CHmsZoneDynamic::SolveImpulse(FloorContact(a, ground), nullptr, nullptr);
    ExpectSameBits(a.dyna.GetLinearSpeed(), GmVec3{0.0f, -5.0e-6f, 0.0f});
    EXPECT_EQ(Pending(a).size(), 1u);
}

TEST(SolveImpulse, ASideAVetoStopsBothImpulsesButNotTheCorrectionsOrSideBsHandler)
{
    ContactBody a(CHmsItem::EDynamicType_Normal, 1.0f);
    ContactBody b(CHmsItem::EDynamicType_Normal, 1.0f);
    a.dyna.SetLinearSpeed({0.0f, -2.0f, 0.0f});
    b.dyna.SetLinearSpeed({0.0f, 1.0f, 0.0f});
    ContactLog logA;
    ContactLog logB;
    logA.Watch(a);
    logB.Watch(b);
    // Runs inside SolveImpulse, between the computing of the corrections and the impulse, which is
    // why it can still stop the latter.
    logA.action = [](CHmsPhysicalContact& contact) { contact.accepted = false; };
    const SHmsPhysicalCollision collision = FloorContact(a, b);
    CHmsPhysicalContact contactA;
    CHmsPhysicalContact contactB;
    // Both records are filled from the same collision before solving, each from its own side.
    contactA.InitForCollisionAResponse(collision);
    contactB.InitForCollisionBResponse(collision);
    CHmsZoneDynamic::SolveImpulse(collision, &contactA, &contactB);
    ASSERT_EQ(logA.received.size(), 1u);
    ASSERT_EQ(logB.received.size(), 1u);
    // The veto is not copied to side B's record: its handler still sees an accepted contact.
    EXPECT_TRUE(logB.received[0].accepted);
    // Each handler is shown its body's correction and the other's speed
    // relative to it, in its own frame.
    ExpectSameBits(logA.received[0].replacement, GmVec3{0.0f, 0.05f, 0.0f});
    ExpectSameBits(logA.received[0].localRelativeSpeed, GmVec3{-0.0f, -3.0f, -0.0f});
    ExpectSameBits(logB.received[0].localRelativeSpeed, GmVec3{0.0f, 3.0f, 0.0f});
    EXPECT_EQ(Pending(a).size(), 1u);
    EXPECT_EQ(Pending(b).size(), 1u);
    ExpectSameBits(a.dyna.GetLinearSpeed(), GmVec3{0.0f, -2.0f, 0.0f});
    ExpectSameBits(b.dyna.GetLinearSpeed(), GmVec3{0.0f, 1.0f, 0.0f});
}

TEST(SolveImpulse, AHandlerRewritesItsBodysCorrection)
{
    ContactBody a(CHmsItem::EDynamicType_Normal);
    ContactBody ground(CHmsItem::EDynamicType_Static, 1.0f, false);
    ContactLog log;
    log.Watch(a);
    // Stands in place of the computed (0, 0.1, 0). Changing the correction does not refuse the
    // contact, so accepted stays true.
    log.action = [](CHmsPhysicalContact& contact) { contact.replacement = {0.25f, 0.0f, 0.0f}; };
    const SHmsPhysicalCollision collision = FloorContact(a, ground);
    CHmsPhysicalContact contact;
    contact.InitForCollisionAResponse(collision);
    CHmsZoneDynamic::SolveImpulse(collision, &contact, nullptr);
    ExpectSameBits(Pending(a)[0], GmVec3{0.25f, 0.0f, 0.0f});
    EXPECT_TRUE(contact.accepted);
}

// One row: side A's material, its speed before the contact and the speed expected after it.
struct MaterialCase {
    const char* name;
    EPlugSurfaceMaterialId material;
    GmVec3 speed;
    GmVec3 expected;
    // Exact in binary32; otherwise within rounding of the square root.
    bool exact;
};

TEST(SolveImpulse, FrictionAndRestitutionComeFromTheTwoMaterials)
{
    const MaterialCase cases[] = {
        // Friction 1 x 1 keeps the tangent within the cone: (3, -1) has
        // its tangent cut to 1, then everything is reflected 1.25 times.
        {"concrete", EPlugSurfaceMaterialId_Concrete, {3.0f, -1.0f, 0.0f}, {1.75f, 0.25f, 0.0f}, false},
        // Friction 0: the tangential part is not touched; restitution 0.
        {"ice", EPlugSurfaceMaterialId_Ice, {3.0f, -1.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, true},
        // Restitution -0.5: the impulse is half the speed.
        {"sliding rubber", EPlugSurfaceMaterialId_SlidingRubber, {0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, true},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContactBody a(CHmsItem::EDynamicType_Normal);
        ContactBody ground(CHmsItem::EDynamicType_Static, 1.0f, false);
        a.dyna.SetLinearSpeed(c.speed);
        SHmsPhysicalCollision collision = FloorContact(a, ground);
        // Only side A changes; the ground keeps the material the fixture gave it. For concrete the
        // cut speed (1, -1) times 1.25 gives an impulse of (-1.25, 1.25), and (3, -1) becomes
        // (1.75, 0.25). For sliding rubber, 1 - 0.5 leaves half of 2, so -2 becomes -1.
        collision.materialA = c.material;
        CHmsZoneDynamic::SolveImpulse(collision, nullptr, nullptr);
        const GmVec3 speed = a.dyna.GetLinearSpeed();
        if (c.exact) {
            ExpectSameBits(speed, c.expected);
        } else {
            EXPECT_NEAR(speed.x, c.expected.x, 1.0e-6f);
            EXPECT_NEAR(speed.y, c.expected.y, 1.0e-6f);
            // Neither the normal nor the tangent has a z part, so z must come through exactly.
            EXPECT_EQ(speed.z, c.expected.z);
        }
    }
}

// The same off-centre hit is solved twice, and only the item's force-point flag differs between
// the runs.
TEST(SolveImpulse, APointImpulseTurnsAFullBodyUnlessItForcesLinearResponse)
{
    for (const bool linearOnly : {false, true}) {
        SCOPED_TRACE(linearOnly ? "linear only" : "at the point");
        ContactBody a(CHmsItem::EDynamicType_Normal, 2.0f);
        ContactBody ground(CHmsItem::EDynamicType_Static, 1.0f, false);
        a.dyna.SetDynamicType(CHmsDyna::EDynamicType_FullAngularDynamics);
        a.dyna.Parameters().bodyInertiaLike.SetDiagonal(0.5f, 0.5f, 0.5f);
        GmIso4 origin;
        origin.SetIdentity();
        a.dyna.SetLocation(origin);
        a.item.SetIsForcePointDynamicCollisionResponse(linearOnly);
        a.dyna.SetLinearSpeed({0.0f, -2.0f, 0.0f});
        SHmsPhysicalCollision collision = FloorContact(a, ground);
        // Half a unit to the +x side: the lever (0.5, -0.5, 0) crossed with the normal (0, 1, 0)
        // is +0.5 about z, which gives the turn its sign.
        collision.contactPoint = {0.5f, -0.5f, 0.0f};
        CHmsZoneDynamic::SolveImpulse(collision, nullptr, nullptr);
        if (linearOnly) {
            // Denominator 1/2: the impulse is 2 x 1.25 x 2.
            ExpectSameBits(a.dyna.GetLinearSpeed(), GmVec3{0.0f, 0.5f, 0.0f});
            ExpectSameBits(a.dyna.GetAngularSpeed(), GmVec3{});
        } else {
            const float effective = a.dyna.AngularEffectiveMassTermForSolveImpulse(collision.contactPoint,
                                                                                     {0.0f, 1.0f, 0.0f}, 0);
            // The lever adds to the inverse mass in the denominator. The impulse shrinks, so the
            // body leaves more slowly than the 0.5 of the linear case.
            EXPECT_GT(effective, a.dyna.InverseMass());
            EXPECT_LT(a.dyna.GetLinearSpeed().y, 0.5f);
            EXPECT_GT(a.dyna.GetAngularSpeed().z, 0.0f) << "pushed up on its +x side, it turns about +z";
        }
    }
}

}  // namespace solve_impulse_test
