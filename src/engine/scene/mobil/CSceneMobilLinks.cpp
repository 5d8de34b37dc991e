/*
 * Keeps the list of links through which a mobil carries its child objects, and builds new mobils
 * from a model. AddObject makes or takes a link, ties it to child and parent, appends it and, if
 * the mobil is in a scene, brings the child in too; LinkRemove undoes this by index.
 * CreateModelInstance copies settings, item properties and solid, then has CopyLinksFromMobil
 * instantiate the child mobils, which recurses down the hierarchy. An index is a position in the
 * list, so it goes stale when an earlier link is removed.
 */
#include "engine/scene/mobil/CSceneMobil.h"
#include "engine/solid/CPlugSolid.h"

u32 CSceneMobil::LinkFind(const CSceneObjectLink* link) const
{
    for (u32 index = 0; index < links_.size(); ++index) {
        if (links_[index].Get() == link) {
            return index;
        }
    }
    return InvalidEngineIndex;
}

u32 CSceneMobil::LinkFindFromObjectId(const CMwId& objectId) const
{
    for (u32 index = 0; index < links_.size(); ++index) {
        const CSceneObjectLink* link = links_[index].Get();
        if (link != nullptr && link->Object() != nullptr && link->Object()->id == objectId) {
            return index;
        }
    }
    return InvalidEngineIndex;
}

u32 CSceneMobil::LinkAdd(CSceneObjectLink* link)
{
    // There is no duplicate check: a link added twice takes two places, and LinkFind returns the
    // first.
    links_.emplace_back(link);
    return static_cast<u32>(links_.size() - 1);
}

void CSceneMobil::LinkRemove(u32 index)
{
    if (index >= links_.size()) {
        return;
    }
    // Keeps the link alive until it has left the list.
    const CMwNodRef<CSceneObjectLink> link = links_[index];
    if (link) {
        link->OnLeaveScene();
        if (link->Object() != nullptr && link->Object()->Scene() != nullptr) {
            // SetObject(nullptr) may drop the last other reference, so this one keeps the child
            // alive through RemoveFromScene.
            const CMwNodRef<CSceneObject> object(link->Object());
            link->SetObject(nullptr);
            object->RemoveFromScene();
        }
    }
    links_.erase(links_.begin() + index);
}

void CSceneMobil::AddObject(CSceneObject* object, CSceneObjectLink*& link)
{
    // A mobil cannot become its own child; the caller's link is left as it was.
    if (object == nullptr || object == this) {
        return;
    }
    // Holds a new link until LinkAdd stores its own reference; the raw pointer handed back through
    // link then depends on the list.
    CMwNodRef<CSceneObjectLink> created;
    if (link == nullptr) {
        created = MakeMwNod<CSceneObjectLink>();
        created->SetIsActive(1);
        link = created.Get();
    }
    link->SetObject(object);
    link->SetMobil(this);
    LinkAdd(link);
    object->SetOwnedBySceneMobilLink(true);
    if (Scene() == nullptr) {
        return;
    }
    // A child from another scene leaves it first, so the next test finds it without a scene and
    // enters it here. A child already in this scene gets no second OnEnterScene.
    if (object->Scene() != nullptr && object->Scene() != Scene()) {
        object->RemoveFromScene();
    }
    if (object->Scene() == nullptr) {
        object->SetScene(Scene());
        object->OnEnterScene();
    }
    link->OnEnterScene(Scene());
}

void CSceneMobil::CopyLinksFromMobil(CSceneMobil* source)
{
    if (source == nullptr) {
        return;
    }
    // AddObject grows this mobil's list during the loop, so source must be another mobil.
    for (const CMwNodRef<CSceneObjectLink>& sourceLink : source->Links()) {
        if (!sourceLink) {
            continue;
        }
        // Children that are not mobils are not copied; an empty link also gives null here.
        auto* child = dynamic_cast<CSceneMobil*>(sourceLink->Object());
        if (child == nullptr) {
            continue;
        }
        const CMwNodRef<CSceneMobil> instance = child->CreateModelInstance();
        CSceneObjectLink* link = nullptr;
        AddObject(instance.Get(), link);
        if (link != nullptr) {
            link->SetRelativeLocation(sourceLink->RelativeLocation());
            link->SetMobilTreeId(sourceLink->TreeId());
            // AddObject made the link active, so the source's flag has to be set afterwards.
            link->SetIsActive(sourceLink->IsActive() ? 1 : 0);
        }
    }
}

CMwNodRef<CSceneMobil> CSceneMobil::CreateModelInstance()
{
    CMwNodRef<CSceneMobil> instance = MakeMwNod<CSceneMobil>();
    instance->model_.MwSetNod(this);
    instance->id = id;
    instance->staticSolidAsset_ = staticSolidAsset_;
    instance->initialItemProperties_ = initialItemProperties_;
    instance->motionChangesLocations_ = motionChangesLocations_;
    instance->collisionUsesInitialTransform_ = collisionUsesInitialTransform_;
    // The own item's properties, even while an external item is attached.
    if (hmsItem_ != nullptr) {
        instance->HmsItem()->SetProperties(hmsItem_->GetProperties());
    }
    // Without a solid SetSolid is not called, since a null argument would put in a new solid with
    // a hidden tree.
    if (CPlugSolid* solid = ExistingSolid()) {
        const CMwNodRef<CPlugSolid> solidInstance = solid->CreateModelInstance();
        instance->SetSolid(solidInstance.Get());
    }
    instance->CopyLinksFromMobil(this);
    return instance;
}
