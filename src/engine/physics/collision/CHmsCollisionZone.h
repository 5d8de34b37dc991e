#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/CHmsCollisionManager.h"

#include <array>
#include <vector>

class CHmsCollisionBuffer;
class CHmsCorpus;
class CHmsZoneDynamic;

// One collision group of a zone: every corpus registered in it, and the
// moving ones in the order the physics step processes them.
class CHmsCollisionManager::SGroup {
public:
    struct MovingCorpusState {
        CHmsCorpus* corpus = nullptr;
        // Refreshed by PrepareCollisions.
        float linearSpeedSquared = 0.0f;
    };

    SGroup() = default;
    SGroup(const SGroup&) = delete;
    SGroup& operator=(const SGroup&) = delete;

    void Reset();

    u32 GroupIndex() const { return groupIndex_; }
    bool IsDisabled() const { return disabled_; }
    u32 AllCorpusCount() const { return static_cast<u32>(allCorpuses_.size()); }
    u32 NonStaticCorpusCount() const { return static_cast<u32>(movingCorpuses_.size()); }
    // index must be below NonStaticCorpusCount.
    CHmsCorpus* NonStaticCorpusAt(u32 index) const { return movingCorpuses_[index].corpus; }
    const MovingCorpusState& MovingCorpusAt(u32 index) const { return movingCorpuses_[index]; }

    // A new corpus starts as moving.
    void AddCorpus(CHmsCorpus* corpus);
    void AddNonStaticCorpus(CHmsCorpus* corpus);
    void RemoveCorpus(CHmsCorpus* corpus);
    // The last moving corpus fills the hole.
    void RemoveNonStaticCorpus(CHmsCorpus* corpus);
    // Squared linear speed of every moving corpus; nothing when disabled.
    void ComputeNonStaticCorpusInfos();

private:
    friend class CHmsCollisionManager::SZone;

    std::vector<CHmsCorpus*> allCorpuses_;
    std::vector<MovingCorpusState> movingCorpuses_;
    u32 groupIndex_ = 0;
    bool disabled_ = false;
};

// The registry bodies are tested against for contact: every corpus that
// takes part in collision, by the collision group of its item, and the
// dynamic zones bound to it. Corpora and zones are pointed to, not owned.
class CHmsCollisionManager::SZone {
public:
    // The group of value 4 (static) is created disabled.
    static constexpr u32 DisabledGroupIndex = 3;

    explicit SZone(u32 zoneId = 0, CHmsCollisionManager* manager = nullptr);
    SZone(const SZone&) = delete;
    SZone& operator=(const SZone&) = delete;
    // Tells every registered corpus and bound dynamic zone that it is gone.
    ~SZone();

    // Back to the state right after construction, with id 0 and no manager.
    void Reset();

    u32 ZoneId() const { return zoneId_; }
    CHmsCollisionManager* Manager() const { return manager_; }
    // Null for index 5 and above.
    SGroup* GroupAtOrNull(u32 index) { return index < groups_.size() ? &groups_[index] : nullptr; }
    const SGroup* GroupAtOrNull(u32 index) const { return index < groups_.size() ? &groups_[index] : nullptr; }

    // Gives the corpus the next id and puts it into the group of its item's
    // collision group (none for 0 or above 5). Null corpora, corpora without
    // item and corpora already registered here are ignored.
    void AddCorpus(CHmsCorpus* corpus);
    void RemoveCorpus(CHmsCorpus* corpus);
    const std::vector<CHmsCorpus*>& RegisteredCorpuses() const { return registeredCorpuses_; }

    // Once per tick, before the groups are walked.
    void PrepareCollisions();
    // Appends the corpus's contacts to the buffer.
    void DetectCollisionsCorpus(CHmsCollisionBuffer& buffer, CHmsCorpus& corpus);

    void AttachDynamicZone(CHmsZoneDynamic* zone);
    void DetachDynamicZone(CHmsZoneDynamic* zone);
    void DetachBoundDynamicZones();
    void DetachRegisteredCorpuses();
    const std::vector<CHmsZoneDynamic*>& BoundDynamicZones() const { return boundDynamicZones_; }

private:
    void InitGroupHeaders();

    std::array<SGroup, CHmsCollisionManager_GroupCount> groups_;
    u32 zoneId_ = 0;
    CHmsCollisionManager* manager_ = nullptr;
    std::vector<CHmsCorpus*> registeredCorpuses_;
    u32 nextCorpusRegistrationOrder_ = 0;
    std::vector<CHmsZoneDynamic*> boundDynamicZones_;
};
