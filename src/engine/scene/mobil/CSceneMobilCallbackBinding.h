#pragma once

#include "engine/physics/world/CHmsItem.h"

class CSceneMobil;

// The callback objects a mobil installs on its physics items. Each callback
// forwards to the owner mobil's virtual operations, and does nothing once the
// owner is invalidated (while the mobil is being destroyed).
class CSceneMobilCallbackBinding {
public:
    explicit CSceneMobilCallbackBinding(CSceneMobil* owner) : owner_(owner), callbacks_(*this) {}
    CSceneMobilCallbackBinding(const CSceneMobilCallbackBinding&) = delete;
    CSceneMobilCallbackBinding& operator=(const CSceneMobilCallbackBinding&) = delete;

    // Writes all three slots: the forces and after-contacts ones with
    // physics updates, the absorb-contact one with contact absorption.
    void Install(CHmsItem& item, bool physicsUpdatesEnabled, bool absorbContactEnabled);
    // True when every slot holds what Install would put there. Inline, slot
    // by slot: every optimized tick asks, and a loop over the slots costs it
    // a mispredicted jump per slot.
    bool Matches(const CHmsItem& item, bool physicsUpdatesEnabled, bool absorbContactEnabled)
    {
        const auto slotMatches = [&](CHmsItem::ECallback type) {
            return item.CallbackGet(type) == Expected(type, physicsUpdatesEnabled, absorbContactEnabled);
        };
        return slotMatches(CHmsItem::ECallback_ComputeForces) && slotMatches(CHmsItem::ECallback_AfterContacts)
            && slotMatches(CHmsItem::ECallback_AbsorbContact);
    }
    // Clears the slots holding this binding's callbacks; others stay.
    void Uninstall(CHmsItem& item);
    void InvalidateOwner() noexcept { owner_ = nullptr; }
    // True when callback is this binding's absorb-contact callback and still
    // forwards to mobil.
    bool ForwardsAbsorbContactTo(const CHmsItem::CCallback* callback, const CSceneMobil& mobil) const
    {
        return callback != nullptr && owner_ == &mobil
               && callback == static_cast<const CHmsItem::CCallbackAbsorbContact*>(&callbacks_);
    }

private:
    class Callbacks final : public CHmsItem::CCallbackComputeForces,
                            public CHmsItem::CCallbackAfterContacts,
                            public CHmsItem::CCallbackAbsorbContact {
    public:
        explicit Callbacks(CSceneMobilCallbackBinding& binding) : binding_(binding) {}
        void ComputeForces(CHmsItem* item, float dt) override;
        void AfterContacts(CHmsItem* item) override;
        void AbsorbContact(CHmsItem* item, CHmsPhysicalContact& contact) override;

    private:
        CSceneMobilCallbackBinding& binding_;
    };

    CHmsItem::CCallback* Expected(CHmsItem::ECallback type, bool physicsUpdatesEnabled, bool absorbContactEnabled)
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
    void ForwardComputeForces(float dt);
    void ForwardAfterContacts();
    void ForwardAbsorbContact(CHmsPhysicalContact& contact);

    CSceneMobil* owner_;
    Callbacks callbacks_;
};
