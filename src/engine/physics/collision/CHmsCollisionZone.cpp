/*
 * Registers corpora in a zone and sorts them into groups by their item's group value, then drives
 * the groups' static builds and per-tick pair decisions. A corpus belongs to one zone at a time
 * and holds a link back to it, as bound dynamic zones do, so leaving, Reset and destruction must
 * clear both sides. Construction and Reset first number the groups and then link them by the pair
 * table.
 */
#include "engine/physics/collision/CHmsCollisionZone.h"

#include "engine/core/containers/UnorderedErase.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include <utility>

using SGroup = CHmsCollisionManager::SGroup;
using SZone = CHmsCollisionManager::SZone;

SZone::SZone(u32 zoneId, CHmsCollisionManager* manager) : zoneId_(zoneId), manager_(manager)
{
    InitGroupHeaders();
    AppendDefaultAgainstGroups();
}

SZone::~SZone()
{
    DetachRegisteredCorpuses();
    DetachBoundDynamicZones();
}

// SGroup::Reset sets every index to 0 and clears the disabled flag, so this has to run again after
// it.
void SZone::InitGroupHeaders()
{
    for (u32 index = 0; index < groups_.size(); ++index) {
        groups_[index].groupIndex_ = index;
        groups_[index].disabled_ = index == DisabledGroupIndex;
    }
}

u32 SZone::AppendDefaultAgainstGroups()
{
    u32 appended = 0;
    for (const CHmsItem::SHmsCollisionGroupPair& row : CHmsItem::DefaultCollisionGroupPairs()) {
        // Group values start at 1, so 0 must be refused before the subtraction below wraps round.
        if (row.groupA == 0 || row.groupA > CHmsCollisionManager_GroupCount || row.groupB == 0
            || row.groupB > CHmsCollisionManager_GroupCount) {
            continue;
        }
        SGroup& a = groups_[row.groupA - 1];
        SGroup& b = groups_[row.groupB - 1];
        a.againstGroups_.emplace_back(&b, &row);
        ++appended;
        // A rule for values 2 and 4 links indices 1 and 3 both ways and counts 2; a rule for 3
        // with itself adds a single entry.
        if (row.groupA != row.groupB) {
            b.againstGroups_.emplace_back(&a, &row);
            ++appended;
        }
    }
    return appended;
}

// The cache and the queue point into the buffers ownedSphereContacts_ owns, so all three are
// emptied together.
void SZone::ClearSphereContacts()
{
    ownedSphereContacts_.clear();
    sphereContactCache_.fill({});
    sphereBufferContacts_.clear();
}

void SZone::ClearActiveState()
{
    activeCollisionGroupPair_ = nullptr;
    activeCorpusA_ = nullptr;
    activeCorpusB_ = nullptr;
    activeCollisionBuffer_ = nullptr;
    activeStaticTargetGroup_ = nullptr;
}

void SZone::Reset()
{
    DetachRegisteredCorpuses();
    DetachBoundDynamicZones();
    for (SGroup& group : groups_) {
        group.Reset();
    }
    waterZone_.Disable();
    ClearActiveState();
    zoneId_ = 0;
    manager_ = nullptr;
    // Ids can start again at 0 because every corpus has been detached above.
    nextCorpusRegistrationOrder_ = 0;
    ClearSphereContacts();
    InitGroupHeaders();
    // The group resets emptied the against lists; otherwise this would add each rule a second
    // time.
    AppendDefaultAgainstGroups();
}

void SZone::AddCorpus(CHmsCorpus* corpus)
{
    if (corpus == nullptr || corpus->Item() == nullptr || corpus->RegisteredCollisionManagerZone() == this) {
        return;
    }
    const u32 groupValue = corpus->Item()->CollisionGroup();
    // Must precede the new binding, since the old zone's RemoveCorpus finds its group through the
    // corpus's current registration.
    if (SZone* previous = corpus->RegisteredCollisionManagerZone()) {
        previous->RemoveCorpus(corpus);
    }
    SGroup* group = groupValue >= 1 ? GroupAtOrNull(groupValue - 1) : nullptr;
    const CHmsCorpusId id = CHmsCorpusId::FromRegistrationOrder(nextCorpusRegistrationOrder_);
    // Counts up even for a corpus without a group, and removal does not give an id back.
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
    // The active pointers outlast a detection, so they would go on naming a corpus that has left.
    if (activeCorpusA_ == corpus) {
        activeCorpusA_ = nullptr;
    }
    if (activeCorpusB_ == corpus) {
        activeCorpusB_ = nullptr;
    }
    EraseByMovingLast(registeredCorpuses_, corpus);
    corpus->ClearCollisionManagerRegistration(this);
}

void SZone::UpdateStaticCollisionTrees()
{
    for (SGroup& group : groups_) {
        group.UpdateStaticCollisionTrees();
    }
}

void SZone::PrepareCollisions()
{
    // Both steps of a disabled group or of one without moving corpora return
    // at once, and noting speeds changes no group's flag nor corpora, so the
    // groups with work are found once. Every group's speeds before any
    // group's pairs.
    SGroup* working[CHmsCollisionManager_GroupCount];
    u32 count = 0;
    for (SGroup& group : groups_) {
        if (!group.IsDisabled() && group.NonStaticCorpusCount() != 0) {
            group.ComputeNonStaticCorpusInfos();
            working[count++] = &group;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        working[i]->ComputeIsToPerformCollisions();
    }
}

void SZone::AttachDynamicZone(CHmsZoneDynamic* zone)
{
    if (zone == nullptr) {
        return;
    }
    // Attaching twice keeps one entry, so one detach is enough.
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
    // The list is moved out first, so the loop stays valid even if unbinding calls back into
    // DetachDynamicZone.
    for (CHmsZoneDynamic* zone : std::exchange(boundDynamicZones_, {})) {
        if (zone != nullptr) {
            zone->UnbindCollisionManager(this);
        }
    }
}

// Clears only the corpora's side. The groups keep their lists, which Reset empties afterwards and
// destruction drops with the zone.
void SZone::DetachRegisteredCorpuses()
{
    for (CHmsCorpus* corpus : std::exchange(registeredCorpuses_, {})) {
        if (corpus != nullptr) {
            corpus->ClearCollisionManagerRegistration(this);
        }
    }
}
