/*
 * Ties a corpus to its item and zones and undoes those ties. SetItem keeps both sides of the item
 * link equal, while the Bind and Clear calls only record what a collision zone decided.
 * Destruction runs through DetachFromWorld, so no list is left holding a dead corpus.
 */
#include "engine/physics/world/CHmsCorpus.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZone.h"

// The corpus members that register a corpus with its item, its physics zone
// and its collision zone.

CHmsCorpus::CHmsCorpus() = default;

CHmsCorpus::~CHmsCorpus()
{
    DetachFromWorld();
}

void CHmsCorpus::SetItem(CHmsItem* item)
{
    if (item == item_) {
        return;
    }
    if (item_ != nullptr) {
        item_->RemoveCorpus(this);
    }
    item_ = item;
    if (item_ != nullptr) {
        item_->AddCorpus(this);
    }
}

void CHmsCorpus::Reset()
{
    if (dyna_ != nullptr) {
        dyna_->Reset();
    }
}

void CHmsCorpus::DetachFromWorld()
{
    if (zone_ != nullptr) {
        zone_->RemoveCorpus(this);
    }
    // Read only after the physics zone has let go, so a registration cleared during that call is
    // not removed twice.
    if (collisionManagerZone_ != nullptr) {
        collisionManagerZone_->RemoveCorpus(this);
    }
    SetItem(nullptr);
}

void CHmsCorpus::BindCollisionManagerRegistration(CHmsCollisionManager::SZone* zone,
                                                  CHmsCollisionManager::SGroup* group, CHmsCorpusId id)
{
    collisionManagerZone_ = zone;
    collisionManagerGroup_ = group;
    collisionManagerId_ = id;
}

void CHmsCorpus::ClearCollisionManagerRegistration(const CHmsCollisionManager::SZone* zone)
{
    // A late call from a former collision zone must not wipe a newer registration.
    if (zone != collisionManagerZone_) {
        return;
    }
    collisionManagerZone_ = nullptr;
    collisionManagerGroup_ = nullptr;
    collisionManagerId_ = CHmsCorpusId();
}
