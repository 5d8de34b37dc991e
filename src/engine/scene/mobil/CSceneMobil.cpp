#include "engine/scene/mobil/CSceneMobil.h"

#include "engine/rendering/tree/CPlugTree.h"
#include "engine/scene/mobil/CSceneMobilCallbackBinding.h"
#include "engine/scene/solid/CPlugSolid.h"

#include <algorithm>
#include <stdexcept>

CSceneMobil::CSceneMobil()
    : callbackBinding_(std::make_unique<CSceneMobilCallbackBinding>(this)), hmsItem_(std::make_unique<CHmsItem>())
{
    hmsItem_->SetSceneMobilOwner(this);
    RefreshPhysicsCallbacks(*hmsItem_);
}

CSceneMobil::~CSceneMobil()
{
    DetachPhysicsItem();
    for (CHmsItem* trigger : std::exchange(triggerPhysicsItems_, {})) {
        if (trigger == nullptr) {
            continue;
        }
        ClearPhysicsCallbacks(*trigger);
        if (trigger->SceneMobilOwner() == this) {
            trigger->SetSceneMobilOwner(nullptr);
        }
    }
    if (hmsItem_ != nullptr) {
        ClearPhysicsCallbacks(*hmsItem_);
        hmsItem_->SetSceneMobilOwner(nullptr);
    }
    callbackBinding_->InvalidateOwner();
    for (CMwNodRef<CSceneObjectLink>& link : links_) {
        if (link) {
            link->SetParent(nullptr);
        }
    }
}

void CSceneMobil::AbsorbContact(CHmsPhysicalContact&) {}

void CSceneMobil::HmsComputeForces(float) {}

void CSceneMobil::HmsAfterContacts() {}

CHmsItem* CSceneMobil::HmsItem() const
{
    return attachedPhysicsItem_ != nullptr ? attachedPhysicsItem_ : hmsItem_.get();
}

void CSceneMobil::AttachPhysicsItem(CHmsItem& item)
{
    if (&item == attachedPhysicsItem_) {
        return;
    }
    if (item.SceneMobilOwner() != nullptr && item.SceneMobilOwner() != this) {
        throw std::logic_error("physics item already belongs to another mobil");
    }
    DetachPhysicsItem();
    if (hmsItem_ != nullptr) {
        hmsItem_->SetSceneMobilOwner(nullptr);
    }
    attachedPhysicsItem_ = &item;
    item.SetSceneMobilOwner(this);
    RefreshPhysicsCallbacks(item);
}

void CSceneMobil::DetachPhysicsItem()
{
    if (attachedPhysicsItem_ == nullptr) {
        return;
    }
    CHmsItem& attached = *attachedPhysicsItem_;
    ClearPhysicsCallbacks(attached);
    if (attached.SceneMobilOwner() == this) {
        attached.SetSceneMobilOwner(nullptr);
    }
    attachedPhysicsItem_ = nullptr;
    if (hmsItem_ != nullptr) {
        hmsItem_->SetSceneMobilOwner(this);
        RefreshPhysicsCallbacks(*hmsItem_);
    }
}

void CSceneMobil::AttachTriggerPhysicsItem(CHmsItem& item)
{
    if (std::find(triggerPhysicsItems_.begin(), triggerPhysicsItems_.end(), &item) != triggerPhysicsItems_.end()) {
        return;
    }
    if (item.SceneMobilOwner() != nullptr && item.SceneMobilOwner() != this) {
        throw std::logic_error("trigger physics item already has another owner");
    }
    triggerPhysicsItems_.push_back(&item);
    item.SetSceneMobilOwner(this);
    RefreshPhysicsCallbacks(item);
}

void CSceneMobil::DetachTriggerPhysicsItem(CHmsItem& item)
{
    const auto found = std::find(triggerPhysicsItems_.begin(), triggerPhysicsItems_.end(), &item);
    if (found == triggerPhysicsItems_.end()) {
        return;
    }
    ClearPhysicsCallbacks(item);
    triggerPhysicsItems_.erase(found);
    if (item.SceneMobilOwner() == this) {
        item.SetSceneMobilOwner(nullptr);
    }
}

void CSceneMobil::OnPhysicsItemDestroyed(CHmsItem& item)
{
    // The item has already dropped its callbacks and its owner.
    if (&item == attachedPhysicsItem_) {
        attachedPhysicsItem_ = nullptr;
        if (hmsItem_ != nullptr) {
            hmsItem_->SetSceneMobilOwner(this);
            RefreshPhysicsCallbacks(*hmsItem_);
        }
    }
    const auto found = std::find(triggerPhysicsItems_.begin(), triggerPhysicsItems_.end(), &item);
    if (found != triggerPhysicsItems_.end()) {
        triggerPhysicsItems_.erase(found);
    }
}

int CSceneMobil::IsZombie() const
{
    const CHmsItem* item = HmsItem();
    return item != nullptr && item->GetProperties().zombie ? 1 : 0;
}

void CSceneMobil::RefreshPhysicsCallbacks(CHmsItem& item)
{
    callbackBinding_->Install(item, physicsUpdatesEnabled_, absorbContactEnabled_);
}

void CSceneMobil::ClearPhysicsCallbacks(CHmsItem& item)
{
    callbackBinding_->Uninstall(item);
}

template <typename Visit>
void CSceneMobil::ForEachCallbackItem(Visit visit)
{
    if (CHmsItem* current = HmsItem()) {
        visit(*current);
    }
    for (CHmsItem* trigger : triggerPhysicsItems_) {
        if (trigger != nullptr) {
            visit(*trigger);
        }
    }
}

void CSceneMobil::EnableAbsorbContactCallback(int enabled)
{
    absorbContactEnabled_ = enabled != 0;
    ForEachCallbackItem([this](CHmsItem& item) { RefreshPhysicsCallbacks(item); });
}

void CSceneMobil::EnablePhysicsUpdates(int enabled)
{
    physicsUpdatesEnabled_ = enabled != 0;
    ForEachCallbackItem([this](CHmsItem& item) { RefreshPhysicsCallbacks(item); });
}

void CSceneMobil::EnsurePhysicsCallbacks(int absorbContactEnabled, int physicsUpdatesEnabled)
{
    absorbContactEnabled_ = absorbContactEnabled != 0;
    physicsUpdatesEnabled_ = physicsUpdatesEnabled != 0;
    ForEachCallbackItem([this](CHmsItem& item) {
        if (!callbackBinding_->Matches(item, physicsUpdatesEnabled_, absorbContactEnabled_)) {
            RefreshPhysicsCallbacks(item);
        }
    });
}

CPlugSolid* CSceneMobil::ExistingSolid() const
{
    const CHmsItem* item = HmsItem();
    return item != nullptr ? item->Solid() : nullptr;
}

CPlugTree* CSceneMobil::GetTree() const
{
    const CPlugSolid* solid = ExistingSolid();
    return solid != nullptr ? solid->CollisionTree() : nullptr;
}

void CSceneMobil::SetSolid(CPlugSolid* solid)
{
    CMwNodRef<CPlugSolid> chosen(solid);
    if (!chosen) {
        chosen = MakeMwNod<CPlugSolid>();
        auto tree = std::make_unique<CPlugTree>();
        tree->SetIsVisible(0);
        chosen->SetOwnedTree(std::move(tree), 1);
    }
    if (CHmsItem* item = HmsItem()) {
        item->SetSolid(chosen.Get());
    }
}

void CSceneMobil::AddObject(CSceneObject* child, CSceneObjectLink** link)
{
    if (child == nullptr || child == this) {
        return;
    }
    if (link != nullptr && *link != nullptr) {
        return;
    }
    CMwNodRef<CSceneObjectLink> created = MakeMwNod<CSceneObjectLink>();
    created->SetActive(true);
    created->SetChild(child);
    created->SetParent(this);
    links_.push_back(created);
    if (link != nullptr) {
        *link = created.Get();
    }
}

void CSceneMobil::SetInitialItemProperties(const CHmsItem::Properties& properties)
{
    initialItemProperties_ = properties;
    if (CHmsItem* item = HmsItem()) {
        item->SetProperties(properties);
    }
}
