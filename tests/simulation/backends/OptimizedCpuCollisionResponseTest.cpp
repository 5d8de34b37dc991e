/*
 * Builds each case's two-body scene twice, gives one twin to CHmsZoneDynamic and the other to
 * ComputeCollisionResponseOptimizedCpu, and compares bodies and handler logs. A Case holds two
 * BodySpecs and an optional adjustment; Scene turns them into configured bodies and a buffer of
 * two records, one floor-like and one wall-like. Both responses change the bodies they work on, so
 * the twins share nothing but the case. The cases range over priorities, masses, missing handlers,
 * vetoes, a solid released midway and NaN input.
 */
#include "simulation/backends/optimized/OptimizedCpuCollisionResponse.h"

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "engine/physics/world/ContactFixtures.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// The optimized backend's collision response against the zone's own, on
// twin scenes: every speed, correction and contact a handler saw, bit for bit.
namespace optimized_cpu_collision_response_test {

using contact_test::Collision;
using contact_test::ContactBody;
using contact_test::ContactLog;
using gm_test::ExpectSameBits;

constexpr u32 MovingGroup = 3;
constexpr u32 SceneGroup = 4;
constexpr u32 SensorGroup = 1;

// Group pairs are unordered, so the rule is found whichever body comes first. An unknown pair
// fails the test without stopping it and falls back to the first rule, as a reference has to be
// returned.
const CHmsItem::SHmsCollisionGroupPair& RuleFor(u32 groupA, u32 groupB)
{
    for (const CHmsItem::SHmsCollisionGroupPair& rule : CHmsItem::DefaultCollisionGroupPairs()) {
        if ((rule.groupA == groupA && rule.groupB == groupB) || (rule.groupA == groupB && rule.groupB == groupA)) {
            return rule;
        }
    }
    ADD_FAILURE() << "no rule for groups " << groupA << " and " << groupB;
    return CHmsItem::DefaultCollisionGroupPairs()[0];
}

// The defaults describe a moving body of mass 1 at rest, with a handler and no spin, so a case
// names only what differs. Designated initializers must follow the order of declaration, which
// makes the order of these fields matter.
struct BodySpec {
    CHmsItem::EDynamicType priority = CHmsItem::EDynamicType_Normal;
    float mass = 1.0f;
    // Without dynamics the pose goes straight to the corpus, and the speeds, spins and inertia
    // settings are not applied.
    bool dynamics = true;
    u32 group = MovingGroup;
    bool spins = false;
    // A flag on the item, separate from spins, which picks the dyna's type. One case sets both: a
    // body able to turn whose item asks for linear impulses.
    bool linearOnly = false;
    bool handler = true;
    GmVec3 linearSpeed{};
    GmVec3 angularSpeed{};
};

struct Case {
    std::string name;
    BodySpec a;
    BodySpec b;
    // Changes the scene's records or handlers before the response.
    std::function<void(std::vector<SHmsPhysicalCollision>&, ContactLog&, ContactLog&)> adjust;
};

GmIso4 TiltedPose()
{
    GmIso4 pose;
    pose.SetIdentity();
    const float c = std::cos(0.3f);
    const float s = std::sin(0.3f);
    // A turn of 0.3 radians around the z axis, with cosine about 0.955 and sine about 0.296. Local
    // and world axes differ, so a rotation left out or applied the wrong way round changes the
    // values a handler sees.
    pose.rotation = GmMat3{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
    pose.translation = {0.5f, 1.25f, -2.0f};
    return pose;
}

void Configure(ContactBody& body, ContactLog& log, const BodySpec& spec)
{
    if (spec.dynamics) {
        body.dyna.SetDynamicType(spec.spins ? CHmsDyna::EDynamicType_FullAngularDynamics
                                            : CHmsDyna::EDynamicType_LinearOnly);
        body.dyna.Parameters().localCenterOfMass = {0.0f, 0.1f, 0.2f};
        body.dyna.Parameters().bodyInertiaLike = GmMat3{{0.5f, 0.1f, 0.0f}, {0.1f, 0.25f, 0.0f}, {0.0f, 0.0f, 0.75f}};
        body.dyna.SetLocation(TiltedPose());
        body.dyna.SetLinearSpeed(spec.linearSpeed);
        body.dyna.SetAngularSpeed(spec.angularSpeed);
    } else {
        body.corpus.SetLocation(TiltedPose());
    }
    body.item.SetContactInterest(CHmsItem::EContactInterest_Local);
    body.item.SetIsForcePointDynamicCollisionResponse(spec.linearOnly);
    // A body without a handler still declares its interest in contacts, but nothing is installed
    // to receive them and its log stays empty.
    if (spec.handler) {
        log.Watch(body);
    }
}

// One scene as the case builds it; the twins start out bit for bit alike.
struct Scene {
    ContactBody a;
    ContactBody b;
    ContactLog logA;
    ContactLog logB;
    CHmsCollisionBuffer buffer;

    explicit Scene(const Case& c)
        : a(c.a.priority, c.a.mass, c.a.dynamics, c.a.group), b(c.b.priority, c.b.mass, c.b.dynamics, c.b.group)
    {
        // Both bodies are set up before any record is made from them. Each record ties together
        // this scene's own bodies, so records cannot be shared between the twins.
        Configure(a, logA, c.a);
        Configure(b, logB, c.b);
        const CHmsItem::SHmsCollisionGroupPair& rule = RuleFor(c.a.group, c.b.group);
        std::vector<SHmsPhysicalCollision> records;
        SHmsPhysicalCollision floor = Collision(a, b, rule);
        floor.impulseNormal = {0.0f, 1.0f, 0.0f};
        floor.separation = {0.01f, -0.1f, 0.02f};
        floor.contactPoint = {0.3f, -0.5f, 0.1f};
        floor.materialB = EPlugSurfaceMaterialId_Grass;
        records.push_back(floor);
        SHmsPhysicalCollision wall = Collision(a, b, rule);
        // A unit normal, since 0.36 + 0.64 = 1, with no y part. The separation below is -0.05
        // times it, whereas the floor's separation also has small sideways parts.
        wall.impulseNormal = {-0.6f, 0.0f, 0.8f};
        wall.separation = {0.03f, 0.0f, -0.04f};
        wall.contactPoint = {1.0f, 0.2f, -0.4f};
        wall.materialA = EPlugSurfaceMaterialId_Metal;
        records.push_back(wall);
        // The adjustment runs while the records are still in the vector, since the buffer is
        // filled from it just below. It can also set a log's action, although the log was already
        // attached in Configure.
        if (c.adjust) {
            c.adjust(records, logA, logB);
        }
        for (const SHmsPhysicalCollision& record : records) {
            buffer.AddPhysicalCollision(record);
        }
    }
};

void ExpectSameContacts(const ContactLog& actual, const ContactLog& expected)
{
    // A handler called too often or not at all shows up here, before the loop indexes both logs.
    ASSERT_EQ(actual.received.size(), expected.received.size());
    for (std::size_t i = 0; i < actual.received.size(); ++i) {
        SCOPED_TRACE("contact " + std::to_string(i));
        const CHmsPhysicalContact& x = actual.received[i];
        const CHmsPhysicalContact& y = expected.received[i];
        ExpectSameBits(x.localImpulseNormal, y.localImpulseNormal);
        ExpectSameBits(x.localContactPoint, y.localContactPoint);
        ExpectSameBits(x.localRelativeSpeed, y.localRelativeSpeed);
        ExpectSameBits(x.replacement, y.replacement);
        EXPECT_EQ(x.accepted, y.accepted);
        EXPECT_EQ(x.peerMaterial, y.peerMaterial);
    }
}

void ExpectSameBody(const ContactBody& actual, const ContactBody& expected)
{
    ExpectSameBits(actual.dyna.GetLinearSpeed(), expected.dyna.GetLinearSpeed());
    ExpectSameBits(actual.dyna.GetAngularSpeed(), expected.dyna.GetAngularSpeed());
    EXPECT_EQ(actual.dyna.IsDynamicActive(), expected.dyna.IsDynamicActive());
    // The corrections are compared one by one and in order, so two that were swapped would fail
    // even if they added up to the same shift.
    const std::vector<GmVec3>& x = actual.dyna.PendingCollisionReplacements();
    const std::vector<GmVec3>& y = expected.dyna.PendingCollisionReplacements();
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        ExpectSameBits(x[i], y[i]);
    }
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The named specs are combined so that a case differs from a neighbour in one respect, such as a
// missing handler. heavy has three times the default mass, which makes a share given to the wrong
// body visible. The last case falls at only 5.0e-6, to cover contacts that are too slow for an
// impulse.
std::vector<Case> Cases()
{
    const BodySpec falling{.linearSpeed = {0.2f, -2.0f, 0.5f}};
    const BodySpec spinning{.spins = true, .linearSpeed = {0.2f, -2.0f, 0.5f}, .angularSpeed = {0.3f, -1.0f, 0.7f}};
    const BodySpec ground{.priority = CHmsItem::EDynamicType_Static, .dynamics = false, .group = SceneGroup};
    const BodySpec silentGround{.priority = CHmsItem::EDynamicType_Static,
                                .dynamics = false,
                                .group = SceneGroup,
                                .handler = false};
    const BodySpec heavy{.mass = 3.0f, .spins = true, .linearSpeed = {0.0f, 1.0f, -0.5f},
                         .angularSpeed = {-0.4f, 0.2f, 0.1f}};
    const BodySpec sensor{.dynamics = false, .group = SensorGroup};
    return {
        {"a body falling on static ground, both handlers", falling, ground, {}},
        {"a spinning body on ground without a handler", spinning, silentGround, {}},
        {"a spinning body whose item asks for linear impulses", {.spins = true, .linearOnly = true,
                                                                   .linearSpeed = {0.2f, -2.0f, 0.5f},
                                                                   .angularSpeed = {0.3f, -1.0f, 0.7f}},
         ground, {}},
        {"a body without a handler", {.handler = false, .linearSpeed = {0.2f, -2.0f, 0.5f}}, ground, {}},
        {"two moving bodies of one priority share by mass", spinning, heavy, {}},
        {"two moving bodies of different priorities",
         {.priority = CHmsItem::EDynamicType_LowPriority, .spins = true, .linearSpeed = {1.0f, -1.0f, 0.0f}},
         heavy, {}},
        {"a handler vetoes and rewrites its correction", spinning, ground,
         [](std::vector<SHmsPhysicalCollision>&, ContactLog& logA, ContactLog&) {
             logA.action = [](CHmsPhysicalContact& contact) {
                 // The handler refuses the contact and also overwrites its correction and relative
                 // speed. Both responses have to treat what it wrote in the same way, whether they
                 // use it or ignore it.
                 contact.accepted = false;
                 contact.replacement = {0.25f, 0.5f, -0.125f};
                 contact.localRelativeSpeed = {1.0f, 2.0f, 3.0f};
             };
         }},
        {"a handler vetoes against ground without a handler", spinning, silentGround,
         [](std::vector<SHmsPhysicalCollision>&, ContactLog& logA, ContactLog&) {
             logA.action = [](CHmsPhysicalContact& contact) {
                 contact.accepted = false;
                 contact.replacement.y = contact.replacement.y * 0.5f;
             };
         }},
        {"the peer's handler vetoes", spinning, heavy,
         [](std::vector<SHmsPhysicalCollision>&, ContactLog&, ContactLog& logB) {
             logB.action = [](CHmsPhysicalContact& contact) { contact.accepted = false; };
         }},
        {"a rule without impulses", falling, sensor, {}},
        {"a body whose solid is gone", spinning, heavy,
         [](std::vector<SHmsPhysicalCollision>&, ContactLog& logA, ContactLog&) {
             // Released by the handler of the first contact.
             logA.action = [](CHmsPhysicalContact& contact) { contact.self->Item()->SetSolid(nullptr); };
         }},
        {"a NaN separation and contact point", spinning, ground,
         [](std::vector<SHmsPhysicalCollision>& records, ContactLog&, ContactLog&) {
             // The two NaNs go into different records and fields: the floor's separation and the
             // wall's contact point. Results may then be NaN as well, which is why they are
             // compared by bits, as == would reject a NaN even against itself.
             records[0].separation.y = NaN;
             records[1].contactPoint.x = NaN;
         }},
        {"a NaN speed", {.spins = true, .linearSpeed = {NaN, -2.0f, 0.5f}}, ground, {}},
        {"too slow for an impulse", {.linearSpeed = {0.0f, -5.0e-6f, 0.0f}}, ground, {}},
    };
}

TEST(OptimizedCpuCollisionResponse, RespondsAsTheReferenceOnTheSameContacts)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each twin is built from the case by itself, and the same steps give the same starting
        // bits. Any later difference therefore comes from the response.
        Scene reference(c);
        Scene optimized(c);
        CHmsZoneDynamic zone;
        zone.ComputeCollisionResponse(reference.buffer);
        ComputeCollisionResponseOptimizedCpu(optimized.buffer);
        ExpectSameBody(optimized.a, reference.a);
        ExpectSameBody(optimized.b, reference.b);
        // The logs are compared as well as the bodies, because a handler could be shown a wrong
        // normal, point or speed without the final speeds giving it away.
        ExpectSameContacts(optimized.logA, reference.logA);
        ExpectSameContacts(optimized.logB, reference.logB);
    }
}

}  // namespace optimized_cpu_collision_response_test
