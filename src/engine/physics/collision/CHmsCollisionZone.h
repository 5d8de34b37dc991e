#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionGroup.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/collision/CSceneVehicleWaterZone.h"
#include "engine/physics/collision/SColOctreeCell.h"
#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/surface/CPlugSurface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CHmsCollisionBuffer;
class CHmsCorpus;
class CHmsZoneDynamic;
class CPlugTree;
struct WaterOccupancyGrid;

// The registry bodies are tested against for contact: every corpus that
// takes part in collision, by the collision group of its item, the dynamic
// zones bound to it and its water. Corpora and zones are pointed to, not
// owned. One detection runs at a time: the active fields are its working
// state (and stay set after it ends).
class CHmsCollisionManager::SZone {
public:
    // The group of value 4 (static) is created disabled.
    static constexpr u32 DisabledGroupIndex = 3;
    static constexpr u32 TreeSphereContactCacheSize = 32;

    // Two tree nodes with the poses handed down to them.
    struct SPlugTreeLocatedPair {
        CPlugTree* treeA = nullptr;
        const GmIso4* isoA = nullptr;
        CPlugTree* treeB = nullptr;
        const GmIso4* isoB = nullptr;
    };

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
    SGroup* GroupForReplayStaticRole(CHmsReplayStaticCollisionGroupRole role)
    {
        return GroupAtOrNull(static_cast<u32>(role));
    }
    const SGroup* GroupForReplayStaticRole(CHmsReplayStaticCollisionGroupRole role) const
    {
        return GroupAtOrNull(static_cast<u32>(role));
    }

    // One against entry per rule of the pair table and side (both sides for
    // a rule between two groups); the number appended.
    u32 AppendDefaultAgainstGroups();

    // ---- water ----
    void ConfigureWater(const WaterOccupancyGrid& grid, float surfaceHeight, float secondaryCullHeight)
    {
        waterZone_.Configure(grid, surfaceHeight, secondaryCullHeight);
    }
    CSceneVehicleWaterZone& WaterZone() { return waterZone_; }
    const CSceneVehicleWaterZone& WaterZone() const { return waterZone_; }

    // ---- registration ----
    // Gives the corpus the next id and puts it into the group of its item's
    // collision group (none for 0 or above 5). Null corpora, corpora without
    // item and corpora already registered here are ignored.
    void AddCorpus(CHmsCorpus* corpus);
    void RemoveCorpus(CHmsCorpus* corpus);
    const std::vector<CHmsCorpus*>& RegisteredCorpuses() const { return registeredCorpuses_; }
    // Every group's static tree from its static corpora' current poses.
    void UpdateStaticCollisionTrees();

    // Once per tick, before the groups are walked: speeds first, then the
    // pair decisions, both by group index.
    void PrepareCollisions();

    // ---- detection ----
    // Appends the contacts of the corpus (in a group, with a collision tree)
    // against every group its group is tested against: per against entry
    // the moving targets, then the static surfaces; sphere contacts merged
    // at the end.
    void DetectCollisionsCorpus(CHmsCollisionBuffer& buffer, CHmsCorpus& corpus);
    void DetectCollisionBetween(CHmsCorpus& a, CHmsCorpus& b);
    // The walks over two trees; 1 when some surface pair produced contacts.
    int ComputeCollision(const SPlugTreeLocatedPair& pair);
    // Keeps node A, descends through B.
    int ComputeCollisionTree1RootOnly(const SPlugTreeLocatedPair& pair, const GmBoxAligned& boxA);
    // Keeps node B, descends through A.
    int ComputeCollisionTree2RootOnly(const SPlugTreeLocatedPair& pair, const GmBoxAligned& boxB);
    // The moving tree's surfaces (children first) against the static tree
    // of the active static target group.
    void DetectCollisionBetweenTreeAndStaticCollisionTree(const GmIso4& movingIso, CPlugTree* movingTree);
    // The two detections above with the static part exchanged
    // (CHmsCollisionZoneDetectionBody.h), every other step shared:
    //   staticPass(SZone&, const GmIso4& location, CPlugTree& tree, SGroup& target)
    // runs where the static walk would, and
    //   pairQuery(const SPlugSurfaceLocatedPair&, CHmsCollisionBuffer&) -> int
    // stands for the surface-pair collision of the static walk.
    template <class StaticPass>
    void DetectCollisionsCorpusWith(CHmsCollisionBuffer& buffer, CHmsCorpus& corpus, StaticPass& staticPass);
    template <class PairQuery>
    void DetectCollisionBetweenTreeAndStaticCollisionTreeWith(const GmIso4& movingIso, CPlugTree* movingTree,
                                                              PairQuery& pairQuery);
    int ComputeSurfaceCollisionAndTag(CPlugTree* treeA, const GmIso4& poseA, const CPlugSurface& surfaceA,
                                      CPlugTree* treeB, const GmIso4& poseB, const CPlugSurface& surfaceB);

    // Where the contacts of side A's surface go: its tree's sphere buffer
    // (also handed out as sphereContact) when the surface uses one, else
    // the active buffer.
    CHmsCollisionBuffer& ChooseCollisionOutputBuffer(CPlugTree* treeA, const CPlugSurface& surfaceA,
                                                     SHmsSphereBufferContact*& sphereContact)
    {
        if (surfaceA.UsesSphereContactBuffer() != 0) {
            sphereContact = &EnsureTreeSphereContact(treeA);
            return *sphereContact;
        }
        sphereContact = nullptr;
        return *activeCollisionBuffer_;
    }
    // The tree's one sphere buffer in this zone, made on first use.
    // Inline for the hit of the cache, which is the rule once a tree has one.
    SHmsSphereBufferContact& EnsureTreeSphereContact(CPlugTree* tree)
    {
        CachedSphereContact& slot = sphereContactCache_[SphereContactSlot(tree)];
        if (tree != nullptr && slot.tree == tree) {
            return *slot.contact;
        }
        return FindOrMakeTreeSphereContact(tree, slot);
    }
    // Always inline: nearly every call queues, and out of line the
    // queue's growth path made each one save and restore six registers.
    [[gnu::always_inline]] void AddSphereContactOnce(SHmsSphereBufferContact& contact)
    {
        if (!contact.queuedForMerge) {
            contact.queuedForMerge = true;
            sphereBufferContacts_.push_back(&contact);
        }
    }
    void MergeQueuedSphereContacts(CHmsCollisionBuffer& buffer);
    void TagNewCollisions(CHmsCollisionBuffer& buffer, u32 firstNew, CPlugTree* treeA, CPlugTree* treeB);
    void TagNewStaticCollisions(CHmsCollisionBuffer& buffer, u32 firstNew, CPlugTree* movingTree,
                                const SColOctreeCell& staticCell)
    {
        const SColOctreeCell::StaticSurface& target = staticCell.SurfaceData();
        TagCollisionsFrom(buffer, firstNew, activeCorpusA_, movingTree, target.corpus, target.tree,
                          activeCollisionGroupPair_);
    }

    // For callers that walk the static targets themselves.
    void BeginReplayStaticCollisionPass(CHmsCollisionBuffer& buffer, CHmsCorpus& source);
    void SelectReplayStaticCollisionTarget(const SGroup::SAgainstGroup& entry);

    // ---- working state of the running detection ----
    CHmsCollisionBuffer* ActiveCollisionBuffer() const { return activeCollisionBuffer_; }
    CHmsCorpus* ActiveCorpusA() const { return activeCorpusA_; }
    CHmsCorpus* ActiveCorpusB() const { return activeCorpusB_; }
    const CHmsItem::SHmsCollisionGroupPair* ActiveCollisionGroupPair() const { return activeCollisionGroupPair_; }
    SGroup* ActiveStaticTargetGroup() const { return activeStaticTargetGroup_; }
    const std::vector<SHmsSphereBufferContact*>& QueuedSphereContacts() const { return sphereBufferContacts_; }
    u32 OwnedSphereContactCount() const { return static_cast<u32>(ownedSphereContacts_.size()); }

    // ---- dynamic zones ----
    void AttachDynamicZone(CHmsZoneDynamic* zone);
    void DetachDynamicZone(CHmsZoneDynamic* zone);
    void DetachBoundDynamicZones();
    void DetachRegisteredCorpuses();
    const std::vector<CHmsZoneDynamic*>& BoundDynamicZones() const { return boundDynamicZones_; }

private:
    struct OwnedSphereContact {
        const CPlugTree* tree = nullptr;
        std::unique_ptr<SHmsSphereBufferContact> contact;
    };
    struct CachedSphereContact {
        const CPlugTree* tree = nullptr;
        SHmsSphereBufferContact* contact = nullptr;
    };

    // The cache slot of a tree node: bits 4 to 8 of its address.
    static u32 SphereContactSlot(const CPlugTree* tree)
    {
        return static_cast<u32>((reinterpret_cast<std::uintptr_t>(tree) >> 4) & (TreeSphereContactCacheSize - 1));
    }
    SHmsSphereBufferContact& FindOrMakeTreeSphereContact(CPlugTree* tree, CachedSphereContact& slot);
    // Names the actors of every record from firstNew on.
    static void TagCollisionsFrom(CHmsCollisionBuffer& buffer, u32 firstNew, CHmsCorpus* corpusA, CPlugTree* treeA,
                                  CHmsCorpus* corpusB, CPlugTree* treeB, const CHmsItem::SHmsCollisionGroupPair* pair)
    {
        const std::span<SHmsPhysicalCollision> records = buffer.PhysicalCollisions();
        for (std::size_t i = firstNew; i < records.size(); ++i) {
            records[i].BindCollisionActors(corpusA, treeA, corpusB, treeB, pair);
        }
    }

    void InitGroupHeaders();
    void ClearSphereContacts();
    void ClearActiveState();

    CSceneVehicleWaterZone waterZone_;
    std::array<SGroup, CHmsCollisionManager_GroupCount> groups_;
    const CHmsItem::SHmsCollisionGroupPair* activeCollisionGroupPair_ = nullptr;
    CHmsCorpus* activeCorpusA_ = nullptr;
    CHmsCorpus* activeCorpusB_ = nullptr;
    CHmsCollisionBuffer* activeCollisionBuffer_ = nullptr;
    SGroup* activeStaticTargetGroup_ = nullptr;
    u32 zoneId_ = 0;
    CHmsCollisionManager* manager_ = nullptr;
    std::vector<CHmsCorpus*> registeredCorpuses_;
    u32 nextCorpusRegistrationOrder_ = 0;
    std::vector<OwnedSphereContact> ownedSphereContacts_;
    std::array<CachedSphereContact, TreeSphereContactCacheSize> sphereContactCache_{};
    std::vector<SHmsSphereBufferContact*> sphereBufferContacts_;
    std::vector<CHmsZoneDynamic*> boundDynamicZones_;
};
