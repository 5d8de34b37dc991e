/*
 * Checks a physics item from the outside: which callback slot an object lands in, how its
 * properties settle, and how calls on the item reach the corpora, dynamics and solid attached to
 * it. Tests either use an item alone, attach corpora with SetItem, or take a ready body from the
 * rigid body support code. Values usually go in through the item and are read back on the dynamics
 * or the corpus, so both the forwarding and the change of axes are covered.
 */
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsItemOwner.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/solid/CPlugSolid.h"

#include "support/math/GmBits.h"
#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace c_hms_item_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;
using physicstest::DefaultBodySpec;
using physicstest::RigidBody;
using physicstest::RigidBodyScene;

// Overrides one handler only, so it stands for a callback of a single kind; the count shows
// whether the item ran it.
struct AfterContactsOnly final : CHmsItem::CCallbackAfterContacts {
    int calls = 0;
    void AfterContacts(CHmsItem*) override { ++calls; }
};

// Reads the item's callbacks during the notice, because the item is gone by the time the test can
// look. The pointers kept are for comparing addresses, not for use.
struct RecordingOwner final : CHmsItemOwner {
    std::vector<CHmsItem*> destroyed;
    bool itemHadCallbacks = false;
    void OnPhysicsItemDestroyed(CHmsItem& item) override
    {
        destroyed.push_back(&item);
        itemHadCallbacks = item.CallbackGet(CHmsItem::ECallback_AfterContacts) != nullptr;
    }
};

// Pose for axis checks: local +x points to world -z and local +z to world +x, so a vector left in
// the wrong axes shows at once.
GmIso4 QuarterTurnYAt(const GmVec3& position)
{
    GmIso4 pose;
    pose.rotation.SetRotateQuarterY(1);
    pose.translation = position;
    return pose;
}

TEST(CHmsItem, CallbacksGoOnlyToTheSlotOfTheirKind)
{
    CHmsItem item;
    AfterContactsOnly callback;
    // The object reports AfterContacts as its type, so the two mismatched sets must leave their
    // slots empty.
    item.CallbackSet(CHmsItem::ECallback_ComputeForces, &callback);
    item.CallbackSet(CHmsItem::ECallback_AbsorbContact, &callback);
    item.CallbackSet(CHmsItem::ECallback_AfterContacts, &callback);
    EXPECT_EQ(item.CallbackGet(CHmsItem::ECallback_ComputeForces), nullptr);
    EXPECT_EQ(item.CallbackGet(CHmsItem::ECallback_AbsorbContact), nullptr);
    EXPECT_EQ(item.CallbackGet(CHmsItem::ECallback_AfterContacts), &callback);
    EXPECT_EQ(item.CallbackGet(CHmsItem::ECallback_Count), nullptr);
    EXPECT_EQ(callback.GetType(), CHmsItem::ECallback_AfterContacts);

    // Running an empty slot does nothing, so the count of 1 comes from the AfterContacts run
    // alone. The absorb run answers 0 with a null contact because no handler is there to receive
    // it.
    item.RunComputeForcesCallback(0.01f);
    item.RunAfterContactsCallback();
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(item.WantsAbsorbContactCallback(), 0);
    EXPECT_EQ(item.RunAbsorbContactCallback(nullptr), 0);
}

TEST(CHmsItem, CorpusCategoryFromTheProperties)
{
    struct Case {
        bool active;
        bool visionStatic;
        EHmsCorpusCat expected;
    };
    const Case cases[] = {
        {true, false, EHmsCorpusCat_Dynamic},
        {true, true, EHmsCorpusCat_StaticVision},
        {false, false, EHmsCorpusCat_Dormant},
        {false, true, EHmsCorpusCat_Static},
    };
    for (const Case& c : cases) {
        CHmsItem item;
        CHmsItem::Properties properties;
        properties.active = c.active;
        properties.visionStatic = c.visionStatic;
        item.SetProperties(properties);
        EXPECT_EQ(item.GetCorpusCat(), c.expected);
    }

    // Background wins over the active and visionStatic choice, and SetProperties adjusts other
    // fields: a casted count of 3 with casting disabled comes back as 0 with the flag true, and
    // visionStatic comes back false. What is read back can therefore differ from what was set.
    CHmsItem background;
    CHmsItem::Properties properties;
    properties.background = true;
    properties.visionStatic = true;
    properties.shadowTexCastedCount = 3;
    properties.shadowTexCastedEnabled = false;
    background.SetProperties(properties);
    EXPECT_EQ(background.GetCorpusCat(), EHmsCorpusCat_Background);
    EXPECT_EQ(background.GetProperties().shadowTexCastedCount, 0u);
    EXPECT_TRUE(background.GetProperties().shadowTexCastedEnabled);
    EXPECT_FALSE(background.GetProperties().visionStatic);
}

TEST(CHmsItem, ShadowCasterMaskIsMaskedAndKeptNonZeroWhileCasting)
{
    CHmsItem item;
    // Bit 12 lies outside the caster mask, so 0x1000 is cut to 0. That stands while the casted
    // count is 0; once the count is 2, an empty mask is raised to 1, both when the count is set
    // and when a later mask is cut to 0.
    item.SetShadowCasterGroupMask(0x1000);
    EXPECT_EQ(item.GetProperties().shadowCasterGroupMask, 0u);
    item.SetCountShadowTexCasted(2, true);
    EXPECT_EQ(item.GetProperties().shadowCasterGroupMask, 1u);
    item.SetShadowCasterGroupMask(0x1000);
    EXPECT_EQ(item.GetProperties().shadowCasterGroupMask, 1u);
    // The receiver mask is wider: all 20 bits set here survive, bit 12 among them.
    item.SetShadowReceiverGroupMask(0xFFFFF);
    EXPECT_EQ(item.GetProperties().shadowReceiverGroupMask, 0xFFFFFu);
}

TEST(CHmsItem, BlockMobilDefaults)
{
    CHmsItem item;
    item.ApplyBlockMobilDefaults();
    const CHmsItem::Properties& p = item.GetProperties();
    EXPECT_TRUE(p.lightEmitter);
    EXPECT_TRUE(p.collisionStatic);
    EXPECT_TRUE(p.visionStatic);
    EXPECT_EQ(p.collisionGroup, CHmsItem::ECollisionGroup_Static);
    EXPECT_EQ(p.shadowTexCastedCount, 0u);
    EXPECT_TRUE(p.shadowTexCastedEnabled);
    // The casted count is 0, so this 2 comes from the defaults themselves and not from the
    // non-zero rule for casting items, which gives 1.
    EXPECT_EQ(p.shadowCasterGroupMask, 2u);
}

TEST(CHmsItem, ForceOperationsAreInTheBodysLocalAxes)
{
    RigidBodyScene scene;
    physicstest::BodySpec spec = DefaultBodySpec();
    spec.location = QuarterTurnYAt({});
    RigidBody& body = scene.AddBody(spec);
    // Local (1, 0, 0) under the quarter turn is world (0, 0, -1), which is what the dynamics hold;
    // GetForce turns it back. The speed goes the same way: local (0, 0, 3) is held as world (3, 0,
    // 0).
    body.item.AddForce({1.0f, 0.0f, 0.0f});
    ExpectSameBits(body.dyna.CurrentState().force, {0.0f, 0.0f, -1.0f});
    ExpectSameBits(body.item.GetForce(), {1.0f, 0.0f, 0.0f});
    body.item.SetLinearSpeed({0.0f, 0.0f, 3.0f});
    ExpectSameBits(body.dyna.CurrentState().linearSpeed, {3.0f, 0.0f, 0.0f});
    ExpectSameBits(body.item.GetLinearSpeed(), {0.0f, 0.0f, 3.0f});

    // With no corpus there are no dynamics to ask, so the speed reads as zero.
    CHmsItem alone;
    ExpectSameBits(alone.GetLinearSpeed(), {});
    EXPECT_EQ(alone.FirstDyna(), nullptr);
}

TEST(CHmsItem, LocationQueriesReadTheWriteAndTheCurrentState)
{
    RigidBodyScene scene;
    RigidBody& body = scene.AddBody(DefaultBodySpec());
    body.dyna.SetTranslation({0.0f, 5.0f, 0.0f});
    body.dyna.ValidateDynamicState();
    body.dyna.SetLinearSpeed({1.0f, 0.0f, 0.0f});
    body.dyna.DoPreCollisionDynamic(1.0f);
    // A step of 1 at speed 1 moves the body to x = 1. The two queries read different states, so
    // right after the step GetLocation still gives 0 while LocationIso gives 1; code must not mix
    // them within a step.
    EXPECT_EQ(body.corpus.GetLocation()->translation.x, 0.0f);
    EXPECT_EQ(body.corpus.LocationIso().translation.x, 1.0f);

    CHmsItem item;
    CHmsCorpus corpus;
    corpus.SetItem(&item);
    corpus.SetLocation(QuarterTurnYAt({2.0f, 0.0f, 0.0f}));
    // Without dynamics the answer is the corpus's own stored location, and comparing pointers
    // shows it is that very object and not a copy.
    EXPECT_EQ(corpus.GetLocation(), &corpus.LocalLocation());
    EXPECT_EQ(corpus.CollisionTree(), nullptr);
}

TEST(CHmsItem, SetLocationMovesEveryCorpusRigidly)
{
    CHmsZone zoneA;
    CHmsZone zoneB;
    CHmsItem item;
    CHmsCorpus primary;
    CHmsCorpus follower;
    primary.SetItem(&item);
    follower.SetItem(&item);
    GmIso4 start;
    start.SetIdentity();
    primary.SetLocation(start);
    start.translation = {0.0f, 1.0f, 0.0f};
    follower.SetLocation(start);
    zoneA.AddCorpus(&primary);
    zoneB.AddCorpus(&follower);

    GmIso4 target;
    target.SetIdentity();
    target.translation = {5.0f, 0.0f, 0.0f};
    // The zone picks the corpus that is to land on the target. The primary goes from the origin to
    // x = 5, and the same motion takes the follower from (0, 1, 0) to (5, 1, 0), although it is in
    // another zone.
    item.SetLocation(target, &zoneA);
    ExpectSameBits(primary.LocalLocation().translation, {5.0f, 0.0f, 0.0f});
    ExpectSameBits(follower.LocalLocation().translation, {5.0f, 1.0f, 0.0f});

    // A zone none of the corpora is in moves nothing.
    CHmsZone elsewhere;
    item.SetLocation(start, &elsewhere);
    ExpectSameBits(primary.LocalLocation().translation, {5.0f, 0.0f, 0.0f});
    EXPECT_EQ(item.GetCorpusIndex(&elsewhere), InvalidEngineIndex);
    EXPECT_EQ(item.GetCorpus(&zoneB), &follower);
    // The follower was attached second, so its zone is at index 1; index 2 is past the end and
    // gives null from both queries.
    EXPECT_EQ(item.GetZone(1), &zoneB);
    EXPECT_EQ(item.CorpusAt(2), nullptr);
    EXPECT_EQ(item.GetZone(2), nullptr);
}

TEST(CHmsItem, RefreshCopiesTheSolidsParametersIntoTheDynamics)
{
    RigidBody body;
    CPlugPhysicalParameters& physical = body.item.Solid()->Physical().Parameters();
    physical.mass = 3.0f;
    physical.localCenterOfMass = {0.0f, 0.25f, 0.0f};
    body.item.RefreshCorpusesFromSolid();
    const CHmsDynaParams& params = body.dyna.Parameters();
    EXPECT_EQ(params.mass, 3.0f);
    // Comparing bit patterns leaves no tolerance: a result one unit off in the last place fails.
    EXPECT_EQ(Bits(params.bodyInertiaLike.basisX.x), 0x3E747645u);
    EXPECT_EQ(Bits(params.linearDampingScale), 0x3DCCCCCDu);
    EXPECT_EQ(Bits(params.angularDampingScale), 0x3E99999Au);
    EXPECT_EQ(Bits(params.maxStepDistance), 0x3E99999Au);
    EXPECT_EQ(params.forceScale, 1.0f);
    EXPECT_EQ(params.localCenterOfMass.y, 0.25f);
}

TEST(CHmsItem, DestructionTellsTheOwnerAndDetachesEveryCorpus)
{
    RigidBodyScene scene;
    RecordingOwner owner;
    AfterContactsOnly callback;
    CHmsCorpus corpus;
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    CHmsItem* raw = nullptr;
    {
        // The inner scope destroys the item while the owner, callback, corpus and zone are still
        // alive, so they can be inspected afterwards.
        auto item = std::make_unique<CHmsItem>();
        raw = item.get();
        item->SetSceneMobilOwner(&owner);
        item->CallbackSet(CHmsItem::ECallback_AfterContacts, &callback);
        item->SetSolid(solid.Get());
        corpus.SetItem(item.get());
        scene.zone.AddCorpus(&corpus);
        // One reference is the local one, the other the item's; the count must fall back to 1 when
        // the item goes.
        EXPECT_EQ(solid->RefCount(), 2u);
    }
    // The filled list proves that the notice came, which gives meaning to the false flag below:
    // the callbacks were already cleared when the owner was told.
    EXPECT_EQ(owner.destroyed, (std::vector<CHmsItem*>{raw}));
    EXPECT_FALSE(owner.itemHadCallbacks);
    EXPECT_EQ(corpus.Item(), nullptr);
    EXPECT_EQ(corpus.OwningZone(), nullptr);
    EXPECT_EQ(corpus.RegisteredCollisionManagerZone(), nullptr);
    EXPECT_EQ(solid->RefCount(), 1u);
}

}  // namespace c_hms_item_test
