/*
 * Checks how a mobil connects to physics items through three callback slots: compute forces, after
 * contacts and absorb contact. A mobil has an item of its own, can take an external one as its
 * current item and can hold trigger items besides, while its flags decide which slots it fills.
 * Detaching or destroying the external item makes the own item current again. Further tests cover
 * taking back overwritten slots, a real physics step, and solids and properties on the current
 * item.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "engine/solid/CPlugSolid.h"

#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace c_scene_mobil_physics_test {

using physicstest::DefaultBodySpec;
using physicstest::RigidBodyScene;

// A mobil that records what the physics step tells it.
class RecordingMobil : public CSceneMobil {
public:
    // Keeps the time step of each call, so the size gives the number of calls and the entries
    // their argument.
    std::vector<float> forces;
    int afterContacts = 0;

protected:
    void HmsComputeForces(float dt) override { forces.push_back(dt); }
    void HmsAfterContacts() override { ++afterContacts; }
};

// Does nothing when called; the tests use its address to tell another owner's callback from the
// mobil's.
struct ForeignCallback final : CHmsItem::CCallbackComputeForces {
    void ComputeForces(CHmsItem*, float) override {}
};

struct ForeignAfterContacts final : CHmsItem::CCallbackAfterContacts {
    void AfterContacts(CHmsItem*) override {}
};

struct ForeignAbsorbContact final : CHmsItem::CCallbackAbsorbContact {
    void AbsorbContact(CHmsItem*, CHmsPhysicalContact&) override {}
};

bool Has(const CHmsItem& item, CHmsItem::ECallback type)
{
    return item.CallbackGet(type) != nullptr;
}

TEST(CSceneMobilPhysics, CallbackFlagsInstallTheirSlots)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    CHmsItem& own = *mobil->HmsItem();
    EXPECT_EQ(own.SceneMobilOwner(), mobil.Get());
    EXPECT_FALSE(Has(own, CHmsItem::ECallback_ComputeForces));
    EXPECT_FALSE(Has(own, CHmsItem::ECallback_AbsorbContact));

    // This flag fills the force and after-contact slots together, while the absorb slot has a
    // switch of its own.
    mobil->EnablePhysicsUpdates(1);
    EXPECT_TRUE(Has(own, CHmsItem::ECallback_ComputeForces));
    EXPECT_TRUE(Has(own, CHmsItem::ECallback_AfterContacts));
    EXPECT_FALSE(Has(own, CHmsItem::ECallback_AbsorbContact));
    mobil->EnableAbsorbContactCallback(1);
    EXPECT_TRUE(Has(own, CHmsItem::ECallback_AbsorbContact));
    EXPECT_EQ(mobil->IsAbsorbContactEnabled(), 1);
}

TEST(CSceneMobilPhysics, AttachedItemsTakeTheCallbacksAndGiveThemBack)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    CHmsItem& own = *mobil->HmsItem();
    mobil->EnablePhysicsUpdates(1);
    CHmsItem external;
    mobil->AttachPhysicsItem(external);
    EXPECT_EQ(mobil->HmsItem(), &external);
    EXPECT_EQ(external.SceneMobilOwner(), mobil.Get());
    // A mobil owns one current item at a time, so its own item loses the owner pointer while the
    // external one is attached.
    EXPECT_EQ(own.SceneMobilOwner(), nullptr);
    EXPECT_TRUE(Has(external, CHmsItem::ECallback_ComputeForces));

    // Another owner's callback survives the detach.
    ForeignCallback foreign;
    external.CallbackSet(CHmsItem::ECallback_ComputeForces, &foreign);
    // Detaching clears only slots that still hold the mobil's callbacks. The after-contact slot is
    // emptied, but the foreign force callback stays.
    mobil->DetachPhysicsItem();
    EXPECT_EQ(external.CallbackGet(CHmsItem::ECallback_ComputeForces), &foreign);
    EXPECT_FALSE(Has(external, CHmsItem::ECallback_AfterContacts));
    EXPECT_EQ(external.SceneMobilOwner(), nullptr);
    EXPECT_EQ(mobil->HmsItem(), &own);
    EXPECT_TRUE(Has(own, CHmsItem::ECallback_AfterContacts));
}

TEST(CSceneMobilPhysics, ItemsOfAnotherMobilAreRefused)
{
    const CMwNodRef<CSceneMobil> first = MakeMwNod<CSceneMobil>();
    const CMwNodRef<CSceneMobil> second = MakeMwNod<CSceneMobil>();
    CHmsItem shared;
    first->AttachTriggerPhysicsItem(shared);
    // Attaching the same trigger item to the same mobil again is accepted and does not list it
    // twice.
    first->AttachTriggerPhysicsItem(shared);
    EXPECT_EQ(first->TriggerPhysicsItems().size(), 1u);
    try {
        second->AttachPhysicsItem(shared);
        // Reached only if the call above did not throw, so a missing refusal fails the test.
        ADD_FAILURE() << "attached an item of another mobil";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "physics item already belongs to another mobil");
    }
    try {
        // The owner check also covers the item that a mobil has from the start, not just items
        // attached later.
        second->AttachTriggerPhysicsItem(*first->HmsItem());
        ADD_FAILURE() << "attached a trigger item of another mobil";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "trigger physics item already has another owner");
    }
    first->DetachTriggerPhysicsItem(shared);
    EXPECT_EQ(shared.SceneMobilOwner(), nullptr);
}

TEST(CSceneMobilPhysics, AnItemDestroyedWhileAttachedReturnsTheMobilToItsOwnItem)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    mobil->EnablePhysicsUpdates(1);
    auto attached = std::make_unique<CHmsItem>();
    auto trigger = std::make_unique<CHmsItem>();
    mobil->AttachPhysicsItem(*attached);
    mobil->AttachTriggerPhysicsItem(*trigger);
    // Destroys the item without a detach. The mobil must notice and return to its own item, or
    // HmsItem would point to freed memory.
    attached.reset();
    trigger.reset();
    EXPECT_EQ(mobil->HmsItem()->SceneMobilOwner(), mobil.Get());
    EXPECT_TRUE(Has(*mobil->HmsItem(), CHmsItem::ECallback_ComputeForces));
    // The destroyed trigger item must have left the list too, since its pointer is no longer
    // valid.
    EXPECT_TRUE(mobil->TriggerPhysicsItems().empty());
}

TEST(CSceneMobilPhysics, EnsureRewritesOnlyItemsThatDoNotMatch)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    CHmsItem& own = *mobil->HmsItem();
    ForeignCallback foreign;
    own.CallbackSet(CHmsItem::ECallback_ComputeForces, &foreign);
    // The first flag is for absorbing contacts and the second for physics updates. With 1 and 0
    // the foreign force callback is replaced by an empty slot and the absorb slot is filled.
    mobil->EnsurePhysicsCallbacks(1, 0);
    EXPECT_EQ(own.CallbackGet(CHmsItem::ECallback_ComputeForces), nullptr);
    EXPECT_TRUE(Has(own, CHmsItem::ECallback_AbsorbContact));

    CHmsItem trigger;
    mobil->AttachTriggerPhysicsItem(trigger);
    trigger.CallbackSet(CHmsItem::ECallback_ComputeForces, &foreign);
    // The own item matches; the trigger's foreign slot makes it rewritten.
    mobil->EnsurePhysicsCallbacks(1, 0);
    EXPECT_EQ(trigger.CallbackGet(CHmsItem::ECallback_ComputeForces), nullptr);
    mobil->DetachTriggerPhysicsItem(trigger);
}

// Each slot alone decides: a foreign callback in any one of the three, or
// a slot left empty that the flags fill, gets the item rewritten.
TEST(CSceneMobilPhysics, EnsureRewritesAnItemWhoseAnySlotDiffers)
{
    ForeignCallback forces;
    ForeignAfterContacts after;
    ForeignAbsorbContact absorb;
    // Three rows put a foreign callback in one slot and three empty one slot, so each row differs
    // from the expected state in a single place.
    const struct {
        CHmsItem::ECallback slot;
        CHmsItem::CCallback* foreign;
    } cases[] = {{CHmsItem::ECallback_ComputeForces, &forces},
                 {CHmsItem::ECallback_AfterContacts, &after},
                 {CHmsItem::ECallback_AbsorbContact, &absorb},
                 {CHmsItem::ECallback_ComputeForces, nullptr},
                 {CHmsItem::ECallback_AfterContacts, nullptr},
                 {CHmsItem::ECallback_AbsorbContact, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slot));
        const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
        mobil->EnsurePhysicsCallbacks(1, 1);
        CHmsItem& own = *mobil->HmsItem();
        // Remembers the mobil's own callback, so the last check can ask for that very object and
        // not just for a filled slot.
        const CHmsItem::CCallback* installed = own.CallbackGet(c.slot);
        ASSERT_NE(installed, nullptr);
        own.CallbackSet(c.slot, c.foreign);
        mobil->EnsurePhysicsCallbacks(1, 1);
        EXPECT_EQ(own.CallbackGet(c.slot), installed);
    }
}

// A restore whose flags the mobil already has still takes back a slot that
// something else overwrote, on its own item and on its trigger items.
TEST(CSceneMobilPhysics, RestoreTakesBackOverwrittenSlotsUnderUnchangedFlags)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    mobil->EnablePhysicsUpdates(1);
    CHmsItem& own = *mobil->HmsItem();
    CHmsItem trigger;
    mobil->AttachTriggerPhysicsItem(trigger);
    const CHmsItem::CCallback* ownForces = own.CallbackGet(CHmsItem::ECallback_ComputeForces);
    ASSERT_NE(ownForces, nullptr);
    // Captured before any slot is overwritten and while updates are on, so restoring it changes no
    // flag.
    const CSceneMobil::RuntimeClone clone = mobil->CaptureRuntimeClone();

    ForeignCallback foreign;
    // Overwrites one item at a time, so the other still matches and cannot be what triggers the
    // repair.
    for (CHmsItem* item : {&own, &trigger}) {
        item->CallbackSet(CHmsItem::ECallback_ComputeForces, &foreign);
        mobil->RestoreRuntimeClone(clone);
        // The trigger item is compared with the callback read from the own item, as the mobil puts
        // the same callback object on both.
        EXPECT_EQ(item->CallbackGet(CHmsItem::ECallback_ComputeForces), ownForces);
        EXPECT_TRUE(Has(*item, CHmsItem::ECallback_AfterContacts));
        EXPECT_FALSE(Has(*item, CHmsItem::ECallback_AbsorbContact));
    }
    mobil->DetachTriggerPhysicsItem(trigger);
}

TEST(CSceneMobilPhysics, TheStepReachesTheMobilThroughItsItem)
{
    RigidBodyScene scene;
    const CMwNodRef<RecordingMobil> mobil = MakeMwNod<RecordingMobil>();
    physicstest::RigidBody& body = scene.AddBody(DefaultBodySpec());
    // The item belongs to the scene's body, so the step reaches the mobil only through the
    // callbacks installed on that item.
    mobil->AttachPhysicsItem(body.item);
    mobil->EnablePhysicsUpdates(1);
    scene.Step();
    ASSERT_EQ(mobil->forces.size(), 1u);
    // The step is passed on as a float; 0.0100000007 is the single-precision value nearest to
    // 0.01, so an exact comparison works.
    EXPECT_EQ(mobil->forces[0], 0.0100000007f);
    EXPECT_EQ(mobil->afterContacts, 1);
    // The mobil is destroyed before the scene, so the body's item is handed back first.
    mobil->DetachPhysicsItem();
}

TEST(CSceneMobilPhysics, SolidsGoOnTheCurrentItem)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    EXPECT_EQ(mobil->ExistingSolid(), nullptr);
    EXPECT_EQ(mobil->GetTree(), nullptr);
    // Setting no solid still creates a tree, where there was none before, and that tree is
    // invisible.
    mobil->SetSolid(nullptr);
    ASSERT_NE(mobil->GetTree(), nullptr);
    EXPECT_FALSE(mobil->GetTree()->IsVisible());

    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    CHmsItem external;
    mobil->AttachPhysicsItem(external);
    // The solid goes to the attached external item, because that is the current one at this point.
    mobil->SetSolid(solid.Get());
    EXPECT_EQ(external.Solid(), solid.Get());
    EXPECT_EQ(mobil->ExistingSolid(), solid.Get());
    mobil->DetachPhysicsItem();
}

TEST(CSceneMobilPhysics, InitialPropertiesAreSetOnTheCurrentItem)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    CHmsItem::Properties properties;
    properties.zombie = true;
    properties.collisionGroup = CHmsItem::ECollisionGroup_Static;
    // The properties are kept on the mobil as its initial ones and also written to the current
    // item, and the checks below read both places.
    mobil->SetInitialItemProperties(properties);
    EXPECT_EQ(mobil->InitialItemProperties(), properties);
    EXPECT_EQ(mobil->HmsItem()->GetProperties(), properties);
    EXPECT_EQ(mobil->IsZombie(), 1);
}

}  // namespace c_scene_mobil_physics_test
