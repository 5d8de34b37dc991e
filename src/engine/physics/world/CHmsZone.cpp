/*
 * Keeps a zone's lists and the owner pointers stored in its corpora and force fields in step. A
 * corpus or field coming from another zone is first removed there, then listed here, then pointed
 * at this zone. Adding a corpus also files it under its item's category, collects its water plane
 * and, for a light emitter, lists it a second time. Removal undoes the listings and clears the
 * pointer if it still names this zone.
 */
#include "engine/physics/world/CHmsZone.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsForceField.h"
#include "engine/physics/world/CHmsItem.h"

#include "engine/core/containers/UnorderedErase.h"

#include <new>

CHmsZone::CHmsZone() = default;

CHmsZone::~CHmsZone()
{
    // Each pass takes the first corpus out of the category store, which is what ends the loop.
    while (CHmsCorpus* corpus = FirstCorpusOrNull()) {
        CHmsZone::RemoveCorpus(corpus);
    }
    RemoveAllFields();
}

CHmsCollisionManager::SZone* CHmsZone::GetCollisionZone() const
{
    return nullptr;
}

CSceneVehicleWaterZone* CHmsZone::WaterZone() const
{
    // The virtual call lets a derived zone supply its collision zone; the base answer of null
    // yields no water.
    CHmsCollisionManager::SZone* collisionZone = GetCollisionZone();
    return collisionZone != nullptr ? &collisionZone->WaterZone() : nullptr;
}

void CHmsZone::AddCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr || corpus->Item() == nullptr || ContainsCorpus(corpus)) {
        return;
    }
    // Goes through the virtual RemoveCorpus, so a derived zone also drops its own records. It has
    // to happen before the owner changes, because removal compares the owner with the zone being
    // left.
    if (corpus->OwningZone() != nullptr && corpus->OwningZone() != this) {
        corpus->OwningZone()->RemoveCorpus(corpus);
    }
    CHmsItem& item = *corpus->Item();
    corpusesByCategory_.Add(corpus, item.GetCorpusCat());
    corpus->SetOwningZone(this);
    // Reads the zone back from the corpus, so the owner must already be set.
    UpdateWaterHeights(*corpus);
    if (item.GetProperties().lightEmitter) {
        CorpusChangeLightEmitter(corpus, 1);
    }
}

void CHmsZone::RemoveCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr) {
        return;
    }
    corpusesByCategory_.Remove(corpus);
    EraseByMovingLast(lightEmitterCorpuses_, corpus);
    if (corpus->OwningZone() == this) {
        corpus->SetOwningZone(nullptr);
    }
}

void CHmsZone::ChangeCorpusCategory(CHmsCorpus* corpus, EHmsCorpusCat newCategory)
{
    // The membership index is used at once, while the store is unchanged. A corpus that is not
    // stored here, or already has the new category, is left alone.
    const std::optional<CHmsCorpusCategoryStore::Membership> membership = corpusesByCategory_.Find(corpus);
    if (membership && membership->category != newCategory) {
        CorpusChangeCat(membership->index, membership->category, newCategory);
    }
}

void CHmsZone::CorpusChangeCat(u32 indexInCategory, EHmsCorpusCat oldCategory, EHmsCorpusCat newCategory)
{
    corpusesByCategory_.ChangeCategory({oldCategory, indexInCategory}, newCategory);
}

void CHmsZone::CorpusChangeLightEmitter(CHmsCorpus* corpus, int enabled)
{
    if (corpus == nullptr) {
        return;
    }
    if (enabled == 0) {
        EraseByMovingLast(lightEmitterCorpuses_, corpus);
    } else if (!ContainsValue(lightEmitterCorpuses_, corpus)) {
        lightEmitterCorpuses_.push_back(corpus);
    }
}

void CHmsZone::AddField(CHmsForceField* field)
{
    if (field == nullptr) {
        return;
    }
    // The old zone clears the field's pointer during removal, so this zone writes its own only
    // afterwards.
    if (field->zone_ != nullptr && field->zone_ != this) {
        field->zone_->RemoveField(field);
    }
    if (!ContainsValue(forceFields_, field)) {
        forceFields_.push_back(field);
    }
    field->zone_ = this;
}

void CHmsZone::RemoveField(CHmsForceField* field)
{
    if (field == nullptr) {
        return;
    }
    EraseByMovingLast(forceFields_, field);
    if (field->zone_ == this) {
        field->zone_ = nullptr;
    }
}

void CHmsZone::RemoveAllFields()
{
    // RemoveField erases from the list whatever the field's back-pointer says, so every pass
    // shortens it.
    while (CHmsForceField* field = LastForceField()) {
        RemoveField(field);
    }
}

bool CHmsZone::AppendWaterPlaneEq(const GmVec4& plane)
{
    for (const GmVec4& kept : waterPlaneEqs_) {
        if (kept.PlaneEqIsNearlyEqual(plane, 0.0f, 0.0f) != 0) {
            return true;
        }
    }
    try {
        waterPlaneEqs_.push_back(plane);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const GmVec4* CHmsZone::WaterPlaneEqAt(u32 index) const
{
    return index < waterPlaneEqs_.size() ? &waterPlaneEqs_[index] : nullptr;
}

void CHmsZone::UpdateWaterHeights(CHmsCorpus& corpus)
{
    GmVec4 plane;
    // The plane is used only when the corpus reports one with a nonzero result.
    if (corpus.OwningZone() != nullptr && corpus.WaterGetPlaneEqInZone(plane) != 0) {
        corpus.OwningZone()->AppendWaterPlaneEq(plane);
    }
}
