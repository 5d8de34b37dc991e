/*
 * Steps small rigid-body scenes and checks how the zone divides a tick. StepLog gathers substep
 * notifications from the zone and, for bodies passed to Watch, their force and after-contacts
 * callbacks, all in one list whose order the tests compare. ObservedScene connects the log to the
 * zone, so substeps are recorded even for bodies nobody watches. The long test near the end runs
 * the engine next to the plain arithmetic reference and compares the two states after each tick.
 */
#include "engine/physics/world/CHmsCollisionSubstepObserver.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "FallingBodyReference.h"
#include "support/math/GmBits.h"
#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_step_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using physicstest::BodySpec;
using physicstest::DefaultBodySpec;
using physicstest::RigidBody;
using physicstest::RigidBodyScene;

constexpr float kTick = 0.0100000007f;

// Records the substeps and the owner callbacks of every body, in call order.
struct StepLog final : CHmsCollisionSubstepObserver,
                       CHmsItem::CCallbackComputeForces,
                       CHmsItem::CCallbackAfterContacts {
    struct Entry {
        std::string what;
        // Holds a corpus address for "before" and "after" but an item address for "forces" and
        // "contacts"; compare it with the matching member of the body.
        const void* who;
        float dt;
    };
    std::vector<Entry> entries;

    void BeforeCollisionSubstep(CHmsCorpus& corpus, float dt) override { entries.push_back({"before", &corpus, dt}); }
    void AfterCollisionSubstep(CHmsCorpus& corpus, float dt) override { entries.push_back({"after", &corpus, dt}); }
    void ComputeForces(CHmsItem* item, float dt) override { entries.push_back({"forces", item, dt}); }
    void AfterContacts(CHmsItem* item) override { entries.push_back({"contacts", item, 0.0f}); }

    // StepLog has three bases, so each cast picks the callback base that its slot stands for.
    void Watch(RigidBody& body)
    {
        body.item.CallbackSet(CHmsItem::ECallback_ComputeForces, static_cast<CHmsItem::CCallbackComputeForces*>(this));
        body.item.CallbackSet(CHmsItem::ECallback_AfterContacts, static_cast<CHmsItem::CCallbackAfterContacts*>(this));
    }
    std::vector<std::string> What() const
    {
        std::vector<std::string> what;
        for (const Entry& entry : entries) {
            what.push_back(entry.what);
        }
        return what;
    }
    // Counts each substep once by taking its "before" entry only. The durations of all bodies in
    // the scene run together, so this suits scenes with one body.
    std::vector<float> SubstepDurations() const
    {
        std::vector<float> durations;
        for (const Entry& entry : entries) {
            if (entry.what == "before") {
                durations.push_back(entry.dt);
            }
        }
        return durations;
    }
};

struct ObservedScene : RigidBodyScene {
    StepLog log;
    // The body of the constructor runs after log is built, so the zone is handed a finished
    // object.
    ObservedScene() { zone.SetCollisionSubstepObserver(&log); }
};

// With no speed the quotient is 0 and the count 1, so the one substep lasts exactly the tick.
TEST(PhysicsStep, ABodyAtRestGetsOneSubstepOfTheWholeTick)
{
    ObservedScene scene;
    RigidBody& body = scene.AddBody(DefaultBodySpec());
    scene.log.Watch(body);
    scene.Step();
    EXPECT_EQ(scene.log.What(), (std::vector<std::string>{"before", "forces", "after", "contacts"}));
    EXPECT_EQ(Bits(scene.log.entries[0].dt), 0x3C23D70Bu);
    EXPECT_EQ(scene.log.entries[0].who, &body.corpus);
    EXPECT_EQ(scene.log.entries[1].who, &body.item);
}

TEST(PhysicsStep, SplitSubstepsSubtractOneAtATime)
{
    ObservedScene scene;
    BodySpec spec = DefaultBodySpec();
    spec.params.maxStepDistance = 0.01f;
    // (2.5 * dt) / 0.01 truncates to 2: three substeps.
    spec.linearSpeed = {2.5f, 0.0f, 0.0f};
    scene.AddBody(spec);
    scene.Step();
    const float split = kTick / 3.0f;
    const std::vector<float> durations = scene.log.SubstepDurations();
    ASSERT_EQ(durations.size(), 3u);
    EXPECT_EQ(Bits(durations[0]), Bits(split));
    EXPECT_EQ(Bits(durations[1]), Bits(split));
    // Written as two subtractions because kTick - 2 * split may round differently.
    EXPECT_EQ(Bits(durations[2]), Bits((kTick - split) - split));
}

// The distance is 1000 * 0.01 = 10, ten million times the step distance, which leaves the cap to
// decide the count.
TEST(PhysicsStep, SubstepsAreCappedAtAThousand)
{
    ObservedScene scene;
    BodySpec spec = DefaultBodySpec();
    spec.params.maxStepDistance = 1.0e-6f;
    spec.linearSpeed = {1000.0f, 0.0f, 0.0f};
    scene.AddBody(spec);
    scene.Step();
    EXPECT_EQ(scene.log.SubstepDurations().size(), CHmsZoneDynamic_PhysicsStep2MaxSubsteps);
}

// A body outside the collision groups is integrated without observer notifications: the log shows
// its own callbacks and no "before" or "after".
TEST(PhysicsStep, UngroupedBodiesAreIntegratedOnceWithTheWholeTick)
{
    ObservedScene scene;
    BodySpec spec = DefaultBodySpec();
    spec.collisionGroup = CHmsItem::ECollisionGroup_None;
    spec.linearSpeed = {100.0f, 0.0f, 0.0f};
    RigidBody& body = scene.AddBody(spec);
    scene.log.Watch(body);
    scene.Step();
    EXPECT_EQ(scene.log.What(), (std::vector<std::string>{"forces", "contacts"}));
    EXPECT_EQ(Bits(scene.log.entries[0].dt), 0x3C23D70Bu);
    EXPECT_EQ(Bits(body.dyna.CurrentState().position.x), Bits(0.0f + 100.0f * kTick));
    // Not copied back: the write state is from before the integration.
    EXPECT_EQ(body.dyna.WriteState().position.x, 0.0f);
}

TEST(PhysicsStep, BodiesTheGroupsSkipStillHearAfterContacts)
{
    ObservedScene scene;
    BodySpec inactiveSpec = DefaultBodySpec();
    // Both bodies are given a speed so that an integration by mistake would show as a changed
    // position.
    inactiveSpec.linearSpeed = {1.0f, 0.0f, 0.0f};
    RigidBody& inactive = scene.AddBody(inactiveSpec);
    inactive.dyna.SetDynamicActive(false);
    BodySpec staticSpec = inactiveSpec;
    staticSpec.collisionGroup = CHmsItem::ECollisionGroup_Static;
    RigidBody& inStaticGroup = scene.AddBody(staticSpec);
    scene.log.Watch(inactive);
    scene.log.Watch(inStaticGroup);
    scene.Step();
    EXPECT_EQ(scene.log.What(), (std::vector<std::string>{"contacts", "contacts"}));
    EXPECT_EQ(inactive.dyna.CurrentState().position.x, 0.0f);
    EXPECT_EQ(inStaticGroup.dyna.CurrentState().position.x, 0.0f);
}

TEST(PhysicsStep, StaticCorporaInAGroupGetNoSubsteps)
{
    ObservedScene scene;
    CHmsItem item;
    CHmsItem::Properties properties;
    properties.collisionGroup = CHmsItem::ECollisionGroup_Dynamic;
    item.SetProperties(properties);
    CHmsCorpus corpus;
    corpus.SetItem(&item);
    scene.zone.AddCorpus(&corpus);
    // Makes sure the corpus did land in its group; otherwise the empty log would prove nothing.
    // Group numbers start at 1 and indices at 0, so index 2 is group 3.
    ASSERT_EQ(scene.collisionZone.GroupAtOrNull(2)->NonStaticCorpusCount(), 1u);
    scene.Step();
    EXPECT_TRUE(scene.log.entries.empty());
}

// The body in the lower group is added last, which tells group order apart from the order of
// adding. Nobody is watched, so each body leaves two entries and the second body begins at index
// 2.
TEST(PhysicsStep, LaterBodiesStartFromWhatEarlierOnesReached)
{
    ObservedScene scene;
    RigidBody& first = scene.AddBody(DefaultBodySpec());
    BodySpec spec = DefaultBodySpec();
    spec.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(1);
    RigidBody& lowerGroup = scene.AddBody(spec);
    scene.Step();
    // Group 1 (index 0) runs before group 3 (index 2).
    ASSERT_EQ(scene.log.entries.size(), 4u);
    EXPECT_EQ(scene.log.entries[0].who, &lowerGroup.corpus);
    EXPECT_EQ(scene.log.entries[2].who, &first.corpus);
}

TEST(PhysicsStep, ACallbackThatShortensTheListDoesNotReadPastItsEnd)
{
    struct RemoveOther final : CHmsItem::CCallbackAfterContacts {
        CHmsZoneDynamic* zone = nullptr;
        CHmsCorpus* other = nullptr;
        int calls = 0;
        void AfterContacts(CHmsItem*) override
        {
            ++calls;
            // Takes b out of the zone while the step is still going through its bodies. The
            // callback is set on both, so a count of 1 shows that b was not visited after its
            // removal.
            zone->RemoveCorpus(other);
        }
    };
    RigidBodyScene scene;
    RigidBody& a = scene.AddBody(DefaultBodySpec());
    RigidBody& b = scene.AddBody(DefaultBodySpec());
    RemoveOther remover;
    remover.zone = &scene.zone;
    remover.other = &b.corpus;
    a.item.CallbackSet(CHmsItem::ECallback_AfterContacts, &remover);
    b.item.CallbackSet(CHmsItem::ECallback_AfterContacts, &remover);
    scene.Step();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(b.corpus.OwningZone(), nullptr);
}

TEST(PhysicsStep, WithoutAClockNothingMoves)
{
    RigidBodyScene scene;
    BodySpec spec = DefaultBodySpec();
    spec.linearSpeed = {1.0f, 0.0f, 0.0f};
    RigidBody& body = scene.AddBody(spec);
    // Drops the current command core once the scene is set up. With the clock in place, a speed of
    // 1 would have carried the body 0.01 along x.
    CMwCmdBufferCore::RestoreCurrent(nullptr);
    scene.Step();
    EXPECT_EQ(body.dyna.CurrentState().position.x, 0.0f);
}

TEST(PhysicsStep, AFallingBodyMatchesTheReferenceBitForBitForAHundredTicks)
{
    namespace ref = falling_body_reference;
    ObservedScene scene;
    BodySpec spec = DefaultBodySpec();
    spec.params.mass = 2.0f;
    // The same diagonal goes into the model as its inverse inertia: despite the name, the
    // parameter is not inverted on the way.
    spec.params.bodyInertiaLike.SetDiagonal(0.4f, 0.5f, 0.6f);
    spec.params.maxStepDistance = 0.02f;
    spec.params.localCenterOfMass = {0.1f, -0.2f, 0.05f};
    spec.location.translation = {1.0f, 10.0f, -4.0f};
    spec.linearSpeed = {3.0f, 1.0f, -2.0f};
    spec.angularSpeed = {0.5f, 1.0f, -0.3f};
    RigidBody& body = scene.AddBody(spec);
    // The starting angular speed is about 1.16, above this limit, so the clamp is exercised from
    // the start.
    body.dyna.SetAngularSpeedLimit(1.1f);

    ref::Body model;
    model.mass = 2.0f;
    model.bodyInverseInertia = {{0.4f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.6f}};
    // Copied from the spec so that model and body stay alike if the defaults change.
    model.linearDampingScale = spec.params.linearDampingScale;
    model.angularDampingScale = spec.params.angularDampingScale;
    model.maxStepDistance = 0.02f;
    model.forceScale = 1.0f;
    model.centerOfMass = {0.1f, -0.2f, 0.05f};
    model.angularLimit = 1.1f;
    ref::State start;
    start.p = {1.0f, 10.0f, -4.0f};
    start.v = {3.0f, 1.0f, -2.0f};
    start.w = {0.5f, 1.0f, -0.3f};
    // The start rotation is the identity, so the world inverse inertia equals the body's. Left at
    // zero, it would make the first substep ignore the torque.
    start.inertia = model.bodyInverseInertia;
    ref::Simulation reference(model, start, {0.0f, -9.81f, 0.0f}, 1.0f, 1.0f);

    const auto toGm = [](const ref::Vec& v) { return GmVec3{v.x, v.y, v.z}; };
    std::size_t substepsSeen = 0;
    std::vector<u32> counts;
    for (int tick = 1; tick <= 100; ++tick) {
        SCOPED_TRACE(tick);
        scene.Step();
        const u32 substeps = reference.Tick(10);
        counts.push_back(substeps);
        // The log is never cleared, so this total grows over the run and the tick's own count is
        // the difference from the last total.
        const std::size_t seen = scene.log.SubstepDurations().size();
        ASSERT_EQ(seen - substepsSeen, substeps);
        substepsSeen = seen;

        const CHmsDyna::CHmsStateDyna& state = body.dyna.CurrentState();
        const ref::State& expected = reference.Current();
        ExpectSameBits(state.position, toGm(expected.p));
        ExpectSameBits(state.linearSpeed, toGm(expected.v));
        ExpectSameBits(state.angularSpeed, toGm(expected.w));
        EXPECT_EQ(Bits(state.rotationQuat.w), Bits(expected.q.w));
        EXPECT_EQ(Bits(state.rotationQuat.x), Bits(expected.q.x));
        EXPECT_EQ(Bits(state.rotationQuat.y), Bits(expected.q.y));
        EXPECT_EQ(Bits(state.rotationQuat.z), Bits(expected.q.z));
        ExpectSameBits(state.rotation, {toGm(expected.r.c0), toGm(expected.r.c1), toGm(expected.r.c2)});
        ExpectSameBits(state.inverseInertiaWorld,
                       {toGm(expected.inertia.c0), toGm(expected.inertia.c1), toGm(expected.inertia.c2)});
        // The reported location is the pose from before the tick.
        ExpectSameBits(body.corpus.GetLocation()->translation, toGm(reference.Written().p));
        // The comparisons above do not stop the test, so the first bad tick reports all its
        // differing fields; later ticks would only carry the same error on.
        if (HasFailure()) {
            break;
        }
    }
    // The fall speeds up the substepping: the run saw more than one count.
    EXPECT_LT(counts.front(), counts.back());
}

}  // namespace physics_step_test
