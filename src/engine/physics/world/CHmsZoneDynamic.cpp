/*
 * Extends the plain zone with a binding to a collision zone and separate lists of zombie and
 * dynamic corpora. Adding registers the corpus with the collision zone, sorts it into a list, then
 * lets the base class record it; removal goes through the same places. The binding must outlast
 * the corpora, since unregistering them needs it.
 */
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"

#include "engine/core/containers/UnorderedErase.h"

CHmsZoneDynamic::CHmsZoneDynamic() = default;

CHmsZoneDynamic::~CHmsZoneDynamic()
{
    // Emptied here because the base destructor calls only its own RemoveCorpus, which knows
    // nothing of the collision zone or the two lists.
    while (CHmsCorpus* corpus = FirstCorpusOrNull()) {
        RemoveCorpus(corpus);
    }
    if (collisionManagerZone_ != nullptr) {
        collisionManagerZone_->DetachDynamicZone(this);
    }
}

void CHmsZoneDynamic::AddCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr || corpus->Item() == nullptr || collisionManagerZone_ == nullptr || ContainsCorpus(corpus)) {
        return;
    }
    if (corpus->OwningZone() != nullptr && corpus->OwningZone() != this) {
        corpus->OwningZone()->RemoveCorpus(corpus);
    }
    collisionManagerZone_->AddCorpus(corpus);
    // Zombie wins over dynamics: a zombie corpus that has a body still stays out of
    // dynamicCorpuses_.
    if (corpus->Item()->IsZombieCorpus()) {
        zombieCorpuses_.push_back(corpus);
    } else if (corpus->Dynamics() != nullptr) {
        dynamicCorpuses_.push_back(corpus);
    }
    CHmsZone::AddCorpus(corpus);
}

void CHmsZoneDynamic::RemoveCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr) {
        return;
    }
    if (collisionManagerZone_ != nullptr && corpus->RegisteredCollisionManagerZone() == collisionManagerZone_) {
        collisionManagerZone_->RemoveCorpus(corpus);
    }
    EraseByMovingLast(zombieCorpuses_, corpus);
    EraseByMovingLast(dynamicCorpuses_, corpus);
    CHmsZone::RemoveCorpus(corpus);
}

void CHmsZoneDynamic::UnbindCollisionManager(const CHmsCollisionManager::SZone* managerZone)
{
    // A zone that is no longer the bound one cannot clear a newer binding.
    if (collisionManagerZone_ == managerZone) {
        collisionManagerZone_ = nullptr;
    }
}

void CHmsZoneDynamic::SetCollisionManagerZone(CHmsCollisionManager::SZone* managerZone)
{
    if (collisionManagerZone_ != nullptr && collisionManagerZone_ == managerZone) {
        managerZone->AttachDynamicZone(this);
        return;
    }
    // Corpora present are registered with the current collision zone, so the binding stays, even
    // when null is passed.
    if (collisionManagerZone_ != nullptr && FirstCorpusOrNull() != nullptr) {
        return;
    }
    if (collisionManagerZone_ != nullptr) {
        collisionManagerZone_->DetachDynamicZone(this);
    }
    if (managerZone != nullptr) {
        managerZone->AttachDynamicZone(this);
    }
}

void CHmsZoneDynamic::ResetSimulationState()
{
    // Runs before the detach below, while RemoveCorpus can still reach the bound collision zone.
    while (CHmsCorpus* corpus = FirstCorpusOrNull()) {
        RemoveCorpus(corpus);
    }
    RemoveAllFields();
    linearDampingCoef_ = 1.0f;
    angularDampingCoef_ = 1.0f;
    dynamicCorpuses_.clear();
    zombieCorpuses_.clear();
    collisionBuffer_.Reset(0);
    if (collisionManagerZone_ != nullptr) {
        collisionManagerZone_->DetachDynamicZone(this);
    }
}
