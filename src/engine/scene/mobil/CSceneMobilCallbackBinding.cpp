#include "engine/scene/mobil/CSceneMobilCallbackBinding.h"

#include "engine/scene/mobil/CSceneMobil.h"

namespace scene_mobil_binding_detail {

constexpr CHmsItem::ECallback SlotOrder[] = {CHmsItem::ECallback_ComputeForces, CHmsItem::ECallback_AfterContacts,
                                             CHmsItem::ECallback_AbsorbContact};

}  // namespace scene_mobil_binding_detail

CHmsItem::CCallback* CSceneMobilCallbackBinding::Expected(CHmsItem::ECallback type, bool physicsUpdatesEnabled,
                                                          bool absorbContactEnabled)
{
    // Each slot holds the callbacks object seen through its own interface.
    Callbacks& callbacks = callbacks_;
    switch (type) {
    case CHmsItem::ECallback_ComputeForces:
        return physicsUpdatesEnabled ? static_cast<CHmsItem::CCallbackComputeForces*>(&callbacks) : nullptr;
    case CHmsItem::ECallback_AfterContacts:
        return physicsUpdatesEnabled ? static_cast<CHmsItem::CCallbackAfterContacts*>(&callbacks) : nullptr;
    case CHmsItem::ECallback_AbsorbContact:
        return absorbContactEnabled ? static_cast<CHmsItem::CCallbackAbsorbContact*>(&callbacks) : nullptr;
    case CHmsItem::ECallback_Count:
        break;
    }
    return nullptr;
}

void CSceneMobilCallbackBinding::Install(CHmsItem& item, bool physicsUpdatesEnabled, bool absorbContactEnabled)
{
    for (const CHmsItem::ECallback type : scene_mobil_binding_detail::SlotOrder) {
        item.CallbackSet(type, Expected(type, physicsUpdatesEnabled, absorbContactEnabled));
    }
}

// Written out slot by slot: every optimized tick asks, and a loop over the
// slots costs it a mispredicted jump per slot.
bool CSceneMobilCallbackBinding::Matches(const CHmsItem& item, bool physicsUpdatesEnabled,
                                         bool absorbContactEnabled)
{
    const auto slotMatches = [&](CHmsItem::ECallback type) {
        return item.CallbackGet(type) == Expected(type, physicsUpdatesEnabled, absorbContactEnabled);
    };
    return slotMatches(CHmsItem::ECallback_ComputeForces) && slotMatches(CHmsItem::ECallback_AfterContacts)
        && slotMatches(CHmsItem::ECallback_AbsorbContact);
}

void CSceneMobilCallbackBinding::Uninstall(CHmsItem& item)
{
    for (const CHmsItem::ECallback type : scene_mobil_binding_detail::SlotOrder) {
        if (item.CallbackGet(type) != nullptr && item.CallbackGet(type) == Expected(type, true, true)) {
            item.CallbackSet(type, nullptr);
        }
    }
}

void CSceneMobilCallbackBinding::ForwardComputeForces(float dt)
{
    if (owner_ != nullptr) {
        owner_->HmsComputeForces(dt);
    }
}

void CSceneMobilCallbackBinding::ForwardAfterContacts()
{
    if (owner_ != nullptr) {
        owner_->HmsAfterContacts();
    }
}

void CSceneMobilCallbackBinding::ForwardAbsorbContact(CHmsPhysicalContact& contact)
{
    if (owner_ != nullptr) {
        owner_->AbsorbContact(contact);
    }
}

// The item argument is not used: the binding knows its mobil.
void CSceneMobilCallbackBinding::Callbacks::ComputeForces(CHmsItem*, float dt)
{
    binding_.ForwardComputeForces(dt);
}

void CSceneMobilCallbackBinding::Callbacks::AfterContacts(CHmsItem*)
{
    binding_.ForwardAfterContacts();
}

void CSceneMobilCallbackBinding::Callbacks::AbsorbContact(CHmsItem*, CHmsPhysicalContact& contact)
{
    binding_.ForwardAbsorbContact(contact);
}
