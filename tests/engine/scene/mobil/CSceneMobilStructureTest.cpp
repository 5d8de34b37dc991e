/*
 * Checks how a mobil keeps its child links, its solid and trees, its physics item and its
 * callbacks in step, and how a sound source chooses what it plays through. The tests hold their
 * nodes in CMwNodRef, so an object stays alive, and can still be inspected, after a link or a
 * mobil has let go of it. Scene changes and motion stops are observed through a journal and a
 * counter that belong to the test and are written to by pointer, so both are declared before the
 * nodes that use them.
 */
#include "engine/physics/world/CHmsZoneElem.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "engine/scene/mobil/CSceneSoundSource.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/sound/CPlugSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c_scene_mobil_structure_test {

// Scenes are opaque: a distinct address stands for each one.
alignas(8) char g_sceneStorage[2];
// The pointers serve only as identities. Behind each lies a single byte of the array, so nothing
// may read or write a scene through them.
CScene* const kSceneA = reinterpret_cast<CScene*>(&g_sceneStorage[0]);
CScene* const kSceneB = reinterpret_cast<CScene*>(&g_sceneStorage[1]);

// An object that records its scene entries and exits.
class RecordingObject : public CSceneObject {
public:
    // Keeps the pointer without owning it, so the journal has to outlive the object.
    explicit RecordingObject(std::vector<std::string>* journal) : journal_(journal) {}
    // The hooks only write to the journal and don't call the base class, so the scene that the
    // tests read through Scene() doesn't depend on them.
    void OnEnterScene() override { journal_->push_back("enter"); }
    void OnLeaveScene() override { journal_->push_back("leave"); }

private:
    std::vector<std::string>* journal_;
};

// Counts the calls to Stop in an int owned by the test, so the count can still be read once the
// mobil that stopped the motion is gone.
class RecordingMotion : public CMotion {
public:
    explicit RecordingMotion(int* stops) : stops_(stops) {}
    void Stop() override { ++*stops_; }

private:
    int* stops_;
};

// AddObject takes the link by reference: given null, the mobil makes a link and hands it back
// through the variable. Wrapping it in a reference at once keeps it valid after the mobil drops
// it. The result is null if the child was refused.
CMwNodRef<CSceneObjectLink> AddChild(CSceneMobil& parent, CSceneObject& child)
{
    CSceneObjectLink* link = nullptr;
    parent.AddObject(&child, link);
    return CMwNodRef<CSceneObjectLink>(link);
}

GmIso4 Translation(float x)
{
    GmIso4 iso;
    // Has to come before the translation is set, since it would reset it. The rotation stays the
    // identity.
    iso.SetIdentity();
    iso.translation = {x, 0.0f, 0.0f};
    return iso;
}

TEST(CSceneMobilLinks, IndicesOfLinksAndChildren)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    const CMwNodRef<CSceneObjectLink> loose = MakeMwNod<CSceneObjectLink>();
    EXPECT_EQ(mobil->LinkFind(loose.Get()), InvalidEngineIndex);
    EXPECT_EQ(mobil->LinkAdd(loose.Get()), 0u);

    const CMwNodRef<CSceneObject> child = MakeMwNod<CSceneObject>();
    child->id = CMwId::CreateFromLocalName("TriggerCheckpoint");
    const CMwNodRef<CSceneObjectLink> link = AddChild(*mobil, *child);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->IsActive());
    EXPECT_EQ(link->Mobil(), mobil.Get());
    EXPECT_TRUE(child->IsOwnedBySceneMobilLink());
    EXPECT_EQ(mobil->LinkFind(link.Get()), 1u);
    // The search by id has to cope with link 0, to which no object was given, and still return 1
    // for the child.
    EXPECT_EQ(mobil->LinkFindFromObjectId(child->id), 1u);
    EXPECT_EQ(mobil->LinkFindFromObjectId(CMwId::CreateFromLocalName("Other")), InvalidEngineIndex);

    // Neither the mobil itself nor a null child becomes a link.
    CSceneObjectLink* none = nullptr;
    mobil->AddObject(mobil.Get(), none);
    mobil->AddObject(nullptr, none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(mobil->Links().size(), 2u);

    // Index 7 is past the end of the two links and is ignored. Removing index 0 then moves the
    // remaining link from 1 down to 0.
    mobil->LinkRemove(7);
    mobil->LinkRemove(0);
    EXPECT_EQ(mobil->LinkFind(link.Get()), 0u);
}

TEST(CSceneMobilLinks, AGivenLinkKeepsItsActiveFlag)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    const CMwNodRef<CSceneObject> child = MakeMwNod<CSceneObject>();
    const CMwNodRef<CSceneObjectLink> given = MakeMwNod<CSceneObjectLink>();
    CSceneObjectLink* link = given.Get();
    // A link passed in is used as it is: the variable still points to it, its object is filled in,
    // and it isn't switched on. A link that AddObject makes itself starts active.
    mobil->AddObject(child.Get(), link);
    EXPECT_EQ(link, given.Get());
    EXPECT_FALSE(given->IsActive());
    EXPECT_EQ(given->Object(), child.Get());
    EXPECT_EQ(mobil->LinkFind(given.Get()), 0u);
}

TEST(CSceneMobilLinks, ChildrenFollowTheMobilIntoAndOutOfScenes)
{
    std::vector<std::string> journal;
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    mobil->SetScene(kSceneA);
    const CMwNodRef<RecordingObject> stranger = MakeMwNod<RecordingObject>(&journal);
    stranger->SetScene(kSceneB);

    const CMwNodRef<CSceneObjectLink> link = AddChild(*mobil, *stranger);
    // The child was in scene B and the mobil in scene A, so adding it means leaving first and
    // entering second. Nothing else is in the journal, which shows that SetScene alone doesn't
    // call the hooks.
    EXPECT_EQ(journal, (std::vector<std::string>{"leave", "enter"}));
    EXPECT_EQ(stranger->Scene(), kSceneA);
    EXPECT_EQ(link->Scene(), kSceneA);

    // No SetScene is called between the leave and the enter, so scene A has to be remembered for
    // the link to get it back.
    mobil->OnLeaveScene();
    EXPECT_EQ(link->Scene(), nullptr);
    mobil->OnEnterScene();
    EXPECT_EQ(link->Scene(), kSceneA);

    // Removing the link takes the child out of its scene and releases it.
    mobil->LinkRemove(0);
    // Only the last entry is compared, because the leave and enter above may have added entries of
    // their own.
    EXPECT_EQ(journal.back(), "leave");
    EXPECT_EQ(stranger->Scene(), nullptr);
    EXPECT_EQ(link->Object(), nullptr);
    EXPECT_EQ(link->Scene(), nullptr);
    EXPECT_TRUE(mobil->Links().empty());
}

TEST(CSceneMobilLinks, ModelInstancesCopyTheMobilAndItsMobilChildren)
{
    const CMwNodRef<CSceneMobil> model = MakeMwNod<CSceneMobil>();
    model->id = CMwId::CreateFromNumber(9);
    model->SetReplayMotionChangesLocations(1);
    model->SetReplayCollisionUsesInitialTransform(1);
    CHmsItem::Properties properties;
    properties.collisionGroup = CHmsItem::ECollisionGroup_Static;
    model->SetInitialItemProperties(properties);
    // Even a null argument gives the model a solid, which the instance's solid is later expected
    // to name as its model.
    model->SetSolid(nullptr);
    model->EnablePhysicsUpdates(1);

    const CMwNodRef<CSceneMobil> first = MakeMwNod<CSceneMobil>();
    const CMwNodRef<CSceneMobil> second = MakeMwNod<CSceneMobil>();
    // Not a mobil, and placed between the two that are: it is left out of the instance, so three
    // links become two and the copy of the second mobil moves up to index 1.
    const CMwNodRef<CSceneObject> plain = MakeMwNod<CSceneObject>();
    const CMwNodRef<CSceneObjectLink> firstLink = AddChild(*model, *first);
    firstLink->SetRelativeLocation(Translation(4.0f));
    firstLink->SetMobilTreeId(CMwId::CreateFromNumber(3));
    AddChild(*model, *plain);
    const CMwNodRef<CSceneObjectLink> secondLink = AddChild(*model, *second);
    // Switched off to show that the copy takes over the flag instead of starting active as a new
    // link does.
    secondLink->SetIsActive(0);

    const CMwNodRef<CSceneMobil> instance = model->CreateModelInstance();

    EXPECT_EQ(instance->GetModel(), model.Get());
    EXPECT_EQ(instance->id, model->id);
    EXPECT_EQ(instance->DoesMotionChangeLocations(), 1);
    EXPECT_EQ(instance->ReplayCollisionUsesInitialTransform(), 1);
    EXPECT_EQ(instance->InitialItemProperties(), properties);
    EXPECT_EQ(instance->HmsItem()->GetProperties(), properties);
    // Not copied: the model has physics updates enabled, but an instance starts with them off.
    EXPECT_EQ(instance->ArePhysicsUpdatesEnabled(), 0);
    ASSERT_NE(instance->ExistingSolid(), nullptr);
    EXPECT_EQ(instance->ExistingSolid()->Model(), model->ExistingSolid());

    ASSERT_EQ(instance->Links().size(), 2u);
    const CSceneObjectLink& firstCopy = *instance->Links()[0];
    const CSceneObjectLink& secondCopy = *instance->Links()[1];
    auto* firstChild = dynamic_cast<CSceneMobil*>(firstCopy.Object());
    ASSERT_NE(firstChild, nullptr);
    EXPECT_EQ(firstChild->GetModel(), first.Get());
    EXPECT_EQ(firstCopy.RelativeLocation().translation.x, 4.0f);
    EXPECT_EQ(firstCopy.TreeId(), CMwId::CreateFromNumber(3));
    EXPECT_TRUE(firstCopy.IsActive());
    EXPECT_NE(secondCopy.Object(), second.Get());
    EXPECT_FALSE(secondCopy.IsActive());

    instance->DisconnectFromModel();
    EXPECT_EQ(instance->GetModel(), nullptr);

    // The own item's properties even while another item is attached; the
    // solid is the current item's, which the external one lacks.
    CHmsItem external;
    model->AttachPhysicsItem(external);
    const CMwNodRef<CSceneMobil> whileAttached = model->CreateModelInstance();
    // The external item is declared after the model and so destroyed before it, hence the detach
    // as soon as the instance is made.
    model->DetachPhysicsItem();
    EXPECT_EQ(whileAttached->HmsItem()->GetProperties(), properties);
    EXPECT_EQ(whileAttached->ExistingSolid(), nullptr);
}

TEST(CSceneMobilTree, TreesAreBuiltOnTheCurrentItemsSolid)
{
    const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    const CMwId wheelId = CMwId::CreateFromNumber(2);
    // Nothing has given the mobil a solid, so the first lookup has to provide the solid and its
    // root as well as the wheel. The second lookup returns the same wheel.
    CPlugTree* wheel = mobil->FindOrAddNewTreeWithId(wheelId);
    ASSERT_NE(mobil->ExistingSolid(), nullptr);
    EXPECT_EQ(mobil->FindOrAddNewTreeWithId(wheelId), wheel);
    EXPECT_EQ(wheel->ParentTree(), mobil->GetTree());

    CPlugTree* added = mobil->AddVisual(nullptr, nullptr, nullptr);
    EXPECT_EQ(added->ParentTree(), mobil->GetTree());

    // AddVisual hangs a new tree below the root, whereas SetVisual works on the root itself and
    // leaves it without children. The pointers to the former children aren't used after this.
    CPlugTree* replaced = mobil->SetVisual(nullptr, nullptr, nullptr);
    EXPECT_EQ(replaced, mobil->GetTree());
    EXPECT_EQ(replaced->GetChildCount(), 0u);

    mobil->SetIsVisible(0);
    EXPECT_EQ(mobil->GetIsVisible(), 0);
    mobil->SetIsVisible(1);
    EXPECT_EQ(mobil->GetIsVisible(), 1);
}

TEST(CSceneMobilClone, RestoringReinstallsTheCallbacksWhatTheItemsHeld)
{
    const CMwNodRef<CSceneMobil> source = MakeMwNod<CSceneMobil>();
    source->EnablePhysicsUpdates(1);
    const CSceneMobil::RuntimeClone clone = source->CaptureRuntimeClone();
    EXPECT_TRUE(clone.physicsUpdatesEnabled);
    EXPECT_FALSE(clone.absorbContactEnabled);

    const CMwNodRef<CSceneMobil> target = MakeMwNod<CSceneMobil>();
    // The target starts with the opposite of what the clone holds, so the restore has to remove
    // one callback and install another. Both the flags and the item's callback slots are checked,
    // since restoring the flags alone would leave the slots as they were.
    target->EnableAbsorbContactCallback(1);
    target->RestoreRuntimeClone(clone);
    EXPECT_EQ(target->ArePhysicsUpdatesEnabled(), 1);
    EXPECT_EQ(target->IsAbsorbContactEnabled(), 0);
    EXPECT_NE(target->HmsItem()->CallbackGet(CHmsItem::ECallback_ComputeForces), nullptr);
    EXPECT_EQ(target->HmsItem()->CallbackGet(CHmsItem::ECallback_AbsorbContact), nullptr);
}

TEST(CSceneMobilLifecycle, DestructionStopsTheVisibilityMotionAndOrphansTheLinks)
{
    int stops = 0;
    const CMwNodRef<RecordingMotion> motion = MakeMwNod<RecordingMotion>(&stops);
    // Declared outside the block to outlive the mobil. Destroying the mobil clears only the link's
    // way back to it: the link still holds the child, unlike after LinkRemove, which clears the
    // object too.
    CMwNodRef<CSceneObjectLink> link;
    {
        const CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
        mobil->SetVisibilityMotion(motion.Get());
        const CMwNodRef<CSceneObject> child = MakeMwNod<CSceneObject>();
        link = AddChild(*mobil, *child);
    }
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(link->Mobil(), nullptr);
    EXPECT_NE(link->Object(), nullptr);
}

TEST(CSceneSoundSource, PlaysThroughItsOwnOrASharedSource)
{
    const CMwNodRef<CSceneSoundSource> source = MakeMwNod<CSceneSoundSource>();
    ASSERT_NE(source->Sound(), nullptr);
    source->Play();
    EXPECT_TRUE(source->Sound()->playing);

    const CMwNodRef<CHmsSoundSource> shared = MakeMwNod<CHmsSoundSource>();
    // From here on the source works on the shared one: CreateSound stores the sound there, and
    // Play and Stop change its playing flag.
    source->AttachSound(*shared);
    EXPECT_EQ(source->Sound(), shared.Get());
    const CMwNodRef<CPlugSound> sound = MakeMwNod<CPlugSound>();
    source->CreateSound(sound.Get());
    EXPECT_EQ(shared->sound.Get(), sound.Get());
    source->Play();
    EXPECT_TRUE(shared->playing);
    source->Stop();
    EXPECT_FALSE(shared->playing);
}

}  // namespace c_scene_mobil_structure_test
