/*
 * Keeps a mobil's physics items, their callback slots and its links consistent as items come and
 * go. One item is current at a time: an attached external item displaces the mobil's own item,
 * which takes over again on detach or when the external one is destroyed. Trigger items are kept
 * beside it in a list of plain pointers. The two callback flags are the shared state: changing
 * them rewrites the slots of the current item and the triggers through the binding, and an item
 * that joins later receives the flags' present values.
 */
#include "engine/scene/mobil/CSceneMobil.h"

#include "engine/scene/mobil/CSceneMobilCallbackBinding.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// Both flags start false, so this first refresh writes null into all three slots of the own item.
CSceneMobil::CSceneMobil()
    : callbackBinding_(std::make_unique<CSceneMobilCallbackBinding>(this)), hmsItem_(std::make_unique<CHmsItem>())
{
    hmsItem_->SetSceneMobilOwner(this);
    RefreshPhysicsCallbacks(*hmsItem_);
}

// Items let go of the mobil before the binding is invalidated, since external items can live on
// and must keep neither callbacks nor an owner that point here.
CSceneMobil::~CSceneMobil()
{
    DetachPhysicsItem();
    // The list is emptied before the loop runs, so a call back into this mobil would find no
    // triggers left.
    for (CHmsItem* trigger : std::exchange(triggerPhysicsItems_, {})) {
        if (trigger == nullptr) {
            continue;
        }
        ClearPhysicsCallbacks(*trigger);
        // An owner set by someone else in the meantime is left alone.
        if (trigger->SceneMobilOwner() == this) {
            trigger->SetSceneMobilOwner(nullptr);
        }
    }
    if (hmsItem_ != nullptr) {
        ClearPhysicsCallbacks(*hmsItem_);
        hmsItem_->SetSceneMobilOwner(nullptr);
    }
    callbackBinding_->InvalidateOwner();
    if (visibilityMotion_) {
        visibilityMotion_->Stop();
    }
    for (CMwNodRef<CSceneObjectLink>& link : links_) {
        if (link) {
            link->SetMobil(nullptr);
        }
    }
}

void CSceneMobil::OnEnterScene()
{
    CSceneObject::OnEnterScene();
    for (CMwNodRef<CSceneObjectLink>& link : links_) {
        if (link) {
            link->OnEnterScene(Scene());
        }
    }
}

void CSceneMobil::OnLeaveScene()
{
    for (CMwNodRef<CSceneObjectLink>& link : links_) {
        if (link) {
            link->OnLeaveScene();
        }
    }
    CSceneObject::OnLeaveScene();
}

void CSceneMobil::DisconnectFromModel()
{
    model_.Clear();
}

int CSceneMobil::DoesMotionChangeLocations() const
{
    return motionChangesLocations_ ? 1 : 0;
}

// These defaults are empty. Callbacks enabled on a mobil that overrides none of them still arrive
// here, but change nothing.
void CSceneMobil::VehicleBlockSpeedSet(int) {}

void CSceneMobil::VehicleBlockSpeed2Set(int) {}

void CSceneMobil::VehicleReset() {}

void CSceneMobil::AbsorbContact(CHmsPhysicalContact&) {}

void CSceneMobil::HmsComputeForces(float) {}

void CSceneMobil::HmsAfterContacts() {}

bool CSceneMobil::ReceivesAbsorbContactThrough(const CHmsItem::CCallback* callback) const
{
    return callbackBinding_ != nullptr && callbackBinding_->ForwardsAbsorbContactTo(callback, *this);
}

void CSceneMobil::AttachPhysicsItem(CHmsItem& item)
{
    if (&item == attachedPhysicsItem_) {
        return;
    }
    // The check comes before any change, so a throw leaves the previous item attached and working.
    if (item.SceneMobilOwner() != nullptr && item.SceneMobilOwner() != this) {
        throw std::logic_error("physics item already belongs to another mobil");
    }
    // Detaching makes the own item current again for a moment, which is why its owner is cleared
    // only afterwards.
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
        // Flag changes made while another item was attached skipped the own item, so its slots may
        // be stale. If absorption was switched on in that time, this call installs it.
        RefreshPhysicsCallbacks(*hmsItem_);
    }
}

void CSceneMobil::AttachTriggerPhysicsItem(CHmsItem& item)
{
    // Keeping each item in the list once lets a single erase remove it completely.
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

// Only forgets the pointers. DetachPhysicsItem is not used here because it would write to the item
// being destroyed.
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
    // While an external item is attached, the own item is not visited; DetachPhysicsItem brings it
    // up to date later.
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

// The absorb flag comes first here, but Matches and Install take the physics flag first. With (1,
// 0), the absorb slot is filled and the other two become null.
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

void CSceneMobil::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    // Slots that already hold the clone's callbacks are not written again.
    EnsurePhysicsCallbacks(clone.absorbContactEnabled ? 1 : 0, clone.physicsUpdatesEnabled ? 1 : 0);
}

// The stored copy is not applied to items attached later; only the item current at this moment
// receives the properties.
void CSceneMobil::SetInitialItemProperties(const CHmsItem::Properties& properties)
{
    initialItemProperties_ = properties;
    if (CHmsItem* item = HmsItem()) {
        item->SetProperties(properties);
    }
}
