#include "engine/physics/collision/CHmsCollisionZone.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "engine/core/containers/UnorderedErase.h"

#include <algorithm>
#include <utility>

using SGroup = CHmsCollisionManager::SGroup;
using SZone = CHmsCollisionManager::SZone;

void SGroup::Reset()
{
    allCorpuses_.clear();
    movingCorpuses_.clear();
    groupIndex_ = 0;
    disabled_ = false;
}

void SGroup::AddCorpus(CHmsCorpus* corpus)
{
    allCorpuses_.push_back(corpus);
    AddNonStaticCorpus(corpus);
}

void SGroup::AddNonStaticCorpus(CHmsCorpus* corpus)
{
    movingCorpuses_.push_back({corpus, 0.0f});
}

void SGroup::RemoveNonStaticCorpus(CHmsCorpus* corpus)
{
    const auto found = std::find_if(movingCorpuses_.begin(), movingCorpuses_.end(),
                                    [corpus](const MovingCorpusState& state) { return state.corpus == corpus; });
    if (found == movingCorpuses_.end()) {
        return;
    }
    *found = movingCorpuses_.back();
    movingCorpuses_.pop_back();
}

void SGroup::RemoveCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr) {
        return;
    }
    const auto found = std::find(allCorpuses_.begin(), allCorpuses_.end(), corpus);
    if (found == allCorpuses_.end()) {
        return;
    }
    allCorpuses_.erase(found);
    RemoveNonStaticCorpus(corpus);
}

void SGroup::ComputeNonStaticCorpusInfos()
{
    if (disabled_) {
        return;
    }
    for (MovingCorpusState& state : movingCorpuses_) {
        GmVec3 speed;
        if (const CHmsDyna* dyna = state.corpus->Dynamics()) {
            speed = dyna->GetLinearSpeed();
        }
        state.linearSpeedSquared = speed.LengthSquaredForCollision();
    }
}

SZone::SZone(u32 zoneId, CHmsCollisionManager* manager) : zoneId_(zoneId), manager_(manager)
{
    InitGroupHeaders();
}

SZone::~SZone()
{
    DetachRegisteredCorpuses();
    DetachBoundDynamicZones();
}

void SZone::InitGroupHeaders()
{
    for (u32 index = 0; index < groups_.size(); ++index) {
        groups_[index].groupIndex_ = index;
        groups_[index].disabled_ = index == DisabledGroupIndex;
    }
}

void SZone::Reset()
{
    DetachRegisteredCorpuses();
    DetachBoundDynamicZones();
    for (SGroup& group : groups_) {
        group.Reset();
    }
    zoneId_ = 0;
    manager_ = nullptr;
    nextCorpusRegistrationOrder_ = 0;
    InitGroupHeaders();
}

void SZone::AddCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr || corpus->Item() == nullptr || corpus->RegisteredCollisionManagerZone() == this) {
        return;
    }
    const u32 groupValue = corpus->Item()->CollisionGroup();
    if (SZone* previous = corpus->RegisteredCollisionManagerZone()) {
        previous->RemoveCorpus(corpus);
    }
    SGroup* group = groupValue >= 1 ? GroupAtOrNull(groupValue - 1) : nullptr;
    const CHmsCorpusId id = CHmsCorpusId::FromRegistrationOrder(nextCorpusRegistrationOrder_);
    ++nextCorpusRegistrationOrder_;
    registeredCorpuses_.push_back(corpus);
    corpus->BindCollisionManagerRegistration(this, group, id);
    if (group != nullptr) {
        group->AddCorpus(corpus);
    }
}

void SZone::RemoveCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr || corpus->RegisteredCollisionManagerZone() != this) {
        return;
    }
    if (SGroup* group = corpus->RegisteredCollisionManagerGroup()) {
        group->RemoveCorpus(corpus);
    }
    EraseByMovingLast(registeredCorpuses_, corpus);
    corpus->ClearCollisionManagerRegistration(this);
}

void SZone::PrepareCollisions()
{
    for (SGroup& group : groups_) {
        group.ComputeNonStaticCorpusInfos();
    }
}

void SZone::DetectCollisionsCorpus(CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
{
    // Contacts come from the groups' pair schedules and the surfaces' shape
    // queries, which are not part of the zone yet: a corpus meets nothing.
    static_cast<void>(buffer);
    static_cast<void>(corpus);
}

void SZone::AttachDynamicZone(CHmsZoneDynamic* zone)
{
    if (zone == nullptr) {
        return;
    }
    if (!ContainsValue(boundDynamicZones_, zone)) {
        boundDynamicZones_.push_back(zone);
    }
    zone->BindCollisionManager(this);
}

void SZone::DetachDynamicZone(CHmsZoneDynamic* zone)
{
    if (zone == nullptr) {
        return;
    }
    EraseByMovingLast(boundDynamicZones_, zone);
    zone->UnbindCollisionManager(this);
}

void SZone::DetachBoundDynamicZones()
{
    for (CHmsZoneDynamic* zone : std::exchange(boundDynamicZones_, {})) {
        if (zone != nullptr) {
            zone->UnbindCollisionManager(this);
        }
    }
}

void SZone::DetachRegisteredCorpuses()
{
    for (CHmsCorpus* corpus : std::exchange(registeredCorpuses_, {})) {
        if (corpus != nullptr) {
            corpus->ClearCollisionManagerRegistration(this);
        }
    }
}
