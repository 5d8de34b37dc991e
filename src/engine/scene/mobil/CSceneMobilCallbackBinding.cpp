/*
 * Connects an item's callback slots to the mobil that owns the binding. The physics calls the
 * callbacks object through a slot, that object calls the matching Forward method, and this calls
 * the owner's virtual operation, so overrides in derived mobils are reached. After InvalidateOwner
 * the calls end at the null test.
 */
#include "engine/scene/mobil/CSceneMobilCallbackBinding.h"

#include "engine/scene/mobil/CSceneMobil.h"

namespace scene_mobil_binding_detail {

constexpr CHmsItem::ECallback SlotOrder[] = {CHmsItem::ECallback_ComputeForces, CHmsItem::ECallback_AfterContacts,
                                             CHmsItem::ECallback_AbsorbContact};

}  // namespace scene_mobil_binding_detail

void CSceneMobilCallbackBinding::Install(CHmsItem& item, bool physicsUpdatesEnabled, bool absorbContactEnabled)
{
    for (const CHmsItem::ECallback type : scene_mobil_binding_detail::SlotOrder) {
        // A slot whose flag is off is set to null, whatever it held before.
        item.CallbackSet(type, Expected(type, physicsUpdatesEnabled, absorbContactEnabled));
    }
}

void CSceneMobilCallbackBinding::Uninstall(CHmsItem& item)
{
    for (const CHmsItem::ECallback type : scene_mobil_binding_detail::SlotOrder) {
        // Passing true for both flags yields this binding's callback for the slot, whichever flags
        // were used to install it.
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
