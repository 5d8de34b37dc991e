/*
 * Holds the properties shared by an item's corpora and passes changes, forces and step callbacks
 * on to them. Setters that affect zones store the value and then tell each corpus's zone, either
 * by a category change or, for the collision group, by leaving and re-entering. The corpus list is
 * maintained through CHmsCorpus::SetItem, which calls AddCorpus and RemoveCorpus to keep both
 * sides of the link equal. Speed, force, torque and impulse writes reach every corpus with
 * dynamics.
 */
#include "engine/physics/world/CHmsItem.h"

#include "engine/core/containers/UnorderedErase.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItemOwner.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/solid/CPlugSolid.h"

#include <utility>

namespace hms_item_detail {

inline constexpr u32 ShadowCasterGroupMaskBits = 0xFFFu;

// Group 3 (dynamic) meets group 1, whose handler alone runs; it meets itself
// and group 4 (static) with impulses and both handlers; group 2 meets group 4
// and group 1 meets group 5, each with the first group's handler only.
inline constexpr CHmsItem::SHmsCollisionGroupPair DefaultCollisionGroupPairs[] = {
    {3, 1, false, false, true},
    {2, 4, false, true, false},
    {3, 3, true, true, true},
    {3, 4, true, true, true},
    {1, 5, false, true, false},
};

}  // namespace hms_item_detail

std::span<const CHmsItem::SHmsCollisionGroupPair> CHmsItem::DefaultCollisionGroupPairs()
{
    return hms_item_detail::DefaultCollisionGroupPairs;
}

CHmsItem::CHmsItem() = default;

CHmsItem::~CHmsItem()
{
    // Cleared first, so nothing that happens during the teardown below can call a handler for a
    // half-destroyed item.
    computeForcesCallback_ = nullptr;
    afterContactsCallback_ = nullptr;
    absorbContactCallback_ = nullptr;
    // The owner pointer is emptied before the call, so the owner finds no link back to itself if
    // it reaches into the item again.
    if (CHmsItemOwner* owner = std::exchange(sceneMobilOwner_, nullptr)) {
        owner->OnPhysicsItemDestroyed(*this);
    }
    while (!corpuses_.empty()) {
        CHmsCorpus* last = corpuses_.back();
        if (last != nullptr && last->Item() == this) {
            // Detaching ends in SetItem(nullptr), which calls RemoveCorpus on this item; that is
            // what shortens the list and lets the loop end. Entries that are null or belong to
            // another item are simply dropped.
            last->DetachFromWorld();
        } else {
            corpuses_.pop_back();
        }
    }
    // Done once the list is empty, so no corpus is refreshed from the departing solid.
    SetSolid(nullptr);
}

void CHmsItem::CallbackSet(ECallback type, CCallback* callback)
{
    // A callback of the wrong kind fails its cast and stores null, which empties the slot just as
    // passing null does.
    switch (type) {
    case ECallback_ComputeForces:
        computeForcesCallback_ = dynamic_cast<CCallbackComputeForces*>(callback);
        break;
    case ECallback_AfterContacts:
        afterContactsCallback_ = dynamic_cast<CCallbackAfterContacts*>(callback);
        break;
    case ECallback_AbsorbContact:
        absorbContactCallback_ = dynamic_cast<CCallbackAbsorbContact*>(callback);
        break;
    case ECallback_Count:
        break;
    }
}

void CHmsItem::RunComputeForcesCallback(float dt)
{
    if (computeForcesCallback_ != nullptr) {
        computeForcesCallback_->ComputeForces(this, dt);
    }
}

void CHmsItem::RunAfterContactsCallback()
{
    if (afterContactsCallback_ != nullptr) {
        afterContactsCallback_->AfterContacts(this);
    }
}

int CHmsItem::RunAbsorbContactCallback(CHmsPhysicalContact* contact)
{
    if (absorbContactCallback_ == nullptr || contact == nullptr) {
        return 0;
    }
    absorbContactCallback_->AbsorbContact(this, *contact);
    return 1;
}

void CHmsItem::SetIsVisionStatic(bool enabled)
{
    if (properties_.visionStatic != enabled) {
        properties_.visionStatic = enabled;
        UpdateCorpusCat();
    }
}

void CHmsItem::SetDynamicType(EDynamicType type)
{
    if (properties_.dynamicType != type) {
        properties_.dynamicType = type;
        UpdateCorpusCat();
    }
}

void CHmsItem::SetIsBackground(bool enabled)
{
    properties_.background = enabled;
    UpdateCorpusCat();
}

void CHmsItem::SetShadowCasterGroupMask(u32 mask)
{
    // Only the low 12 bits are kept, so 0x1002 becomes 0x002. A non-zero cast count also requires
    // a non-zero mask: 0x1000 is cut to 0 and then replaced by 1. SetCountShadowTexCasted keeps
    // the same rule from its side.
    properties_.shadowCasterGroupMask = mask & hms_item_detail::ShadowCasterGroupMaskBits;
    if (properties_.shadowTexCastedCount != 0 && properties_.shadowCasterGroupMask == 0) {
        properties_.shadowCasterGroupMask = 1;
    }
}

void CHmsItem::SetCountShadowTexCasted(u8 count, bool enabled)
{
    if (properties_.shadowTexCastedCount == count && properties_.shadowTexCastedEnabled == enabled) {
        return;
    }
    properties_.shadowTexCastedCount = count;
    properties_.shadowTexCastedEnabled = enabled;
    if (count != 0 && properties_.shadowCasterGroupMask == 0) {
        properties_.shadowCasterGroupMask = 1;
    }
    UpdateCorpusCat();
}

void CHmsItem::SetLightEmitter(bool enabled)
{
    if (properties_.lightEmitter == enabled) {
        return;
    }
    properties_.lightEmitter = enabled;
    for (CHmsCorpus* corpus : corpuses_) {
        if (corpus != nullptr && corpus->OwningZone() != nullptr) {
            corpus->OwningZone()->CorpusChangeLightEmitter(corpus, enabled ? 1 : 0);
        }
    }
}

void CHmsItem::VisibleIdSet(u32 visibleId)
{
    // Only the lowest bit counts: 7 turns the emitter on, 6 turns it off.
    SetLightEmitter((visibleId & 1u) != 0);
}

void CHmsItem::SetCollisionGroup(ECollisionGroup group)
{
    if (properties_.collisionGroup == group) {
        return;
    }
    // One slot per corpus, null for those in no zone, so that each corpus returns to the zone it
    // came from and the others stay outside.
    std::vector<CHmsZone*> zones(corpuses_.size(), nullptr);
    for (std::size_t i = 0; i < corpuses_.size(); ++i) {
        CHmsCorpus* corpus = corpuses_[i];
        if (corpus != nullptr && corpus->OwningZone() != nullptr) {
            zones[i] = corpus->OwningZone();
            zones[i]->RemoveCorpus(corpus);
        }
    }
    // Changed between leaving and re-entering, so the zones remove the corpora under the old group
    // and add them under the new one.
    properties_.collisionGroup = group;
    for (std::size_t i = 0; i < corpuses_.size() && i < zones.size(); ++i) {
        if (zones[i] != nullptr) {
            zones[i]->AddCorpus(corpuses_[i]);
        }
    }
}

void CHmsItem::ApplyBlockMobilDefaults()
{
    SetLightEmitter(true);
    SetIsCollisionStatic(true);
    SetIsVisionStatic(true);
    SetCollisionGroup(ECollisionGroup_Static);
    SetCountShadowTexCasted(0, true);
    SetShadowCasterGroupMask(2);
}

EHmsCorpusCat CHmsItem::GetCorpusCat()
{
    // This getter also writes: a background item loses its vision-static flag and its cast count.
    // Turning background off later does not bring them back, so an active item that was
    // StaticVision returns as Dynamic.
    if (properties_.background) {
        properties_.shadowTexCastedCount = 0;
        properties_.shadowTexCastedEnabled = true;
        properties_.visionStatic = false;
        return EHmsCorpusCat_Background;
    }
    if (properties_.active) {
        return properties_.visionStatic ? EHmsCorpusCat_StaticVision : EHmsCorpusCat_Dynamic;
    }
    return properties_.visionStatic ? EHmsCorpusCat_Static : EHmsCorpusCat_Dormant;
}

void CHmsItem::UpdateCorpusCat()
{
    // Worked out once, since the category depends on the item's properties alone and holds for all
    // its corpora.
    const EHmsCorpusCat category = GetCorpusCat();
    for (CHmsCorpus* corpus : corpuses_) {
        if (corpus != nullptr && corpus->OwningZone() != nullptr) {
            corpus->OwningZone()->ChangeCorpusCategory(corpus, category);
        }
    }
}

void CHmsItem::AddCorpus(CHmsCorpus* corpus)
{
    // A corpus is listed once; a repeated or null one is ignored.
    if (corpus != nullptr && !ContainsValue(corpuses_, corpus)) {
        corpuses_.push_back(corpus);
    }
}

void CHmsItem::RemoveCorpus(CHmsCorpus* corpus)
{
    EraseByMovingLast(corpuses_, corpus);
}

CHmsDyna* CHmsItem::FirstDyna() const
{
    // Only the front corpus is asked. If it has no dynamics the speed and force getters return
    // zero, even when a later corpus has some.
    return corpuses_.empty() || corpuses_.front() == nullptr ? nullptr : corpuses_.front()->Dynamics();
}

CHmsZone* CHmsItem::GetZone(u32 index) const
{
    return index < corpuses_.size() && corpuses_[index] != nullptr ? corpuses_[index]->OwningZone() : nullptr;
}

CHmsCorpus* CHmsItem::GetCorpus(const CHmsZone* zone) const
{
    const u32 index = GetCorpusIndex(zone);
    return index == InvalidEngineIndex ? nullptr : corpuses_[index];
}

u32 CHmsItem::GetCorpusIndex(const CHmsZone* zone) const
{
    for (u32 i = 0; i < CorpusCount(); ++i) {
        // A null zone matches the first corpus that is in no zone.
        if (corpuses_[i] != nullptr && corpuses_[i]->OwningZone() == zone) {
            return i;
        }
    }
    return InvalidEngineIndex;
}

void CHmsItem::SetSolid(CPlugSolid* solid)
{
    if (solid == solid_.Get()) {
        return;
    }
    // Stored before the refresh, because each corpus reads its parameters back through Solid().
    // With a null solid the refresh does nothing and the dynamics keep their last parameters.
    solid_.MwSetNod(solid);
    RefreshCorpusesFromSolid();
}

void CHmsItem::RefreshCorpusesFromSolid()
{
    for (CHmsCorpus* corpus : corpuses_) {
        if (corpus != nullptr) {
            corpus->RefreshFromSolid();
        }
    }
}

void CHmsItem::SetLocation(const GmIso4& location, const CHmsZone* zone)
{
    const u32 primaryIndex = GetCorpusIndex(zone);
    if (primaryIndex == InvalidEngineIndex) {
        return;
    }
    // Copied because the caller may pass a reference obtained from a corpus's GetLocation(), whose
    // storage is overwritten by the queries below.
    const GmIso4 target = location;
    CHmsCorpus* primary = corpuses_[primaryIndex];
    if (corpuses_.size() > 1) {
        // The step from the primary's present pose to the target is measured once and then applied
        // to every other corpus, so this must come before the primary moves. Without rotation, a
        // primary going from x = 10 to 13 takes a corpus at x = 100 to 103.
        GmIso4 inverse;
        inverse.SetInverse(*primary->GetLocation());
        GmIso4 relative;
        relative.SetMult(target, inverse);
        // Removes rounding skew, so the step does not stretch or shear the other corpora.
        relative.rotation.OrthoNormalize();
        for (u32 k = 0; k < CorpusCount(); ++k) {
            CHmsCorpus* other = corpuses_[k];
            if (k == primaryIndex || other == nullptr) {
                continue;
            }
            GmIso4 moved = relative;
            moved.Mult(*other->GetLocation());
            other->SetLocation(moved);
        }
    }
    primary->SetLocation(target);
}

// Skips null corpora and those without dynamics, so on a fully static item the writers below do
// nothing.
template <typename Operation>
void CHmsItem::ForEachDyna(Operation operation) const
{
    for (CHmsCorpus* corpus : corpuses_) {
        if (corpus != nullptr && corpus->Dynamics() != nullptr) {
            operation(*corpus->Dynamics());
        }
    }
}

GmVec3 CHmsItem::GetLinearSpeed() const
{
    const CHmsDyna* dyna = FirstDyna();
    return dyna != nullptr ? dyna->GetLocalLinearSpeed() : GmVec3{};
}

GmVec3 CHmsItem::GetAngularSpeed() const
{
    const CHmsDyna* dyna = FirstDyna();
    return dyna != nullptr ? dyna->GetLocalAngularSpeed() : GmVec3{};
}

GmVec3 CHmsItem::GetForce() const
{
    const CHmsDyna* dyna = FirstDyna();
    return dyna != nullptr ? dyna->GetLocalForce() : GmVec3{};
}

void CHmsItem::SetLinearSpeed(const GmVec3& speed)
{
    // The argument may refer to a vector inside one of the dynamics being written; the copy gives
    // them all the same value. The other writers copy for the same reason.
    const GmVec3 value = speed;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.SetLocalLinearSpeed(value); });
}

void CHmsItem::SetAngularSpeed(const GmVec3& speed)
{
    const GmVec3 value = speed;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.SetLocalAngularSpeed(value); });
}

void CHmsItem::SetForce(const GmVec3& force)
{
    const GmVec3 value = force;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.SetLocalForce(value); });
}

void CHmsItem::SetTorque(const GmVec3& torque)
{
    const GmVec3 value = torque;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.SetLocalTorque(value); });
}

void CHmsItem::AddForce(const GmVec3& force)
{
    // The force is not shared out: with two dynamics, each receives all of it.
    const GmVec3 value = force;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.AddLocalForce(value); });
}

void CHmsItem::AddForce(const GmVec3& force, const GmVec3& point)
{
    const GmVec3 value = force;
    // The point needs its own copy too, and every dynamics gets the same coordinates.
    const GmVec3 at = point;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.AddLocalForce(value, at); });
}

void CHmsItem::AddTorque(const GmVec3& torque)
{
    const GmVec3 value = torque;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.AddLocalTorque(value); });
}

void CHmsItem::AddImpulse(const GmVec3& impulse)
{
    const GmVec3 value = impulse;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.AddLocalImpulse(value); });
}

void CHmsItem::AddImpulse(const GmVec3& impulse, const GmVec3& point)
{
    const GmVec3 value = impulse;
    const GmVec3 at = point;
    ForEachDyna([&](CHmsDyna& dyna) { dyna.AddLocalImpulse(value, at); });
}
