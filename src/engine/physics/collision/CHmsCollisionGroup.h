#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/collision/CollisionPairSchedule.h"
#include "engine/physics/collision/SColOctreeCell.h"
#include "engine/physics/world/CHmsItem.h"

#include <unordered_map>
#include <vector>

class CHmsCorpus;
class CPlugTree;

// One collision group of a zone: every corpus registered in it; the moving
// ones, in the order the physics step processes them; the groups it is
// tested against, each with its pair schedule; and the static tree of the
// surfaces of its static corpora. A new corpus counts as moving until the
// next UpdateStaticCollisionTrees.
class CHmsCollisionManager::SGroup {
public:
    struct MovingCorpusState {
        CHmsCorpus* corpus = nullptr;
        // Refreshed by PrepareCollisions.
        float linearSpeedSquared = 0.0f;
    };

    // One group this group is tested against, with the rule of the pair
    // table that asks for it.
    class SAgainstGroup {
    public:
        SAgainstGroup() = default;
        SAgainstGroup(SGroup* target, const CHmsItem::SHmsCollisionGroupPair* pair)
            : targetGroup_(target), collisionGroupPair_(pair)
        {
        }

        void Reset();
        SGroup* TargetGroup() const { return targetGroup_; }
        const CHmsItem::SHmsCollisionGroupPair* CollisionGroupPair() const { return collisionGroupPair_; }
        int TargetsGroup(const SGroup* group) const { return targetGroup_ == group ? 1 : 0; }
        u32 TargetGroupNonStaticCorpusCount() const;
        // 1 when the target's static tree holds at least one surface.
        int HasStaticTargetTrees() const;
        CollisionPairSchedule& Schedule() { return collisionSchedule_; }
        const CollisionPairSchedule& Schedule() const { return collisionSchedule_; }

    private:
        SGroup* targetGroup_ = nullptr;
        const CHmsItem::SHmsCollisionGroupPair* collisionGroupPair_ = nullptr;
        CollisionPairSchedule collisionSchedule_;
    };

    SGroup() = default;
    SGroup(const SGroup&) = delete;
    SGroup& operator=(const SGroup&) = delete;

    void Reset();

    u32 GroupIndex() const { return groupIndex_; }
    bool IsDisabled() const { return disabled_; }
    u32 AllCorpusCount() const { return static_cast<u32>(allCorpuses_.size()); }
    const std::vector<CHmsCorpus*>& AllCorpuses() const { return allCorpuses_; }
    u32 NonStaticCorpusCount() const { return static_cast<u32>(movingCorpuses_.size()); }
    // index must be below NonStaticCorpusCount.
    CHmsCorpus* NonStaticCorpusAt(u32 index) const { return movingCorpuses_[index].corpus; }
    const MovingCorpusState& MovingCorpusAt(u32 index) const { return movingCorpuses_[index]; }
    bool IsMoving(const CHmsCorpus* corpus) const;

    u32 AgainstGroupCount() const { return static_cast<u32>(againstGroups_.size()); }
    bool HasAgainstGroups() const { return !againstGroups_.empty(); }
    // index must be below AgainstGroupCount.
    SAgainstGroup& AgainstGroupAt(u32 index) { return againstGroups_[index]; }
    const SAgainstGroup& AgainstGroupAt(u32 index) const { return againstGroups_[index]; }
    // The first entry whose target is group, or null.
    SAgainstGroup* FindAgainstGroupTargeting(const SGroup* group);
    const SAgainstGroup* FindAgainstGroupTargeting(const SGroup* group) const;

    // Cells of the static tree: 0 before any build, 1 for a build without
    // surfaces.
    u32 StaticTreeCount() const { return staticTrees_.GetCount(); }
    const CHmsStaticCollisionOctree& StaticTrees() const { return staticTrees_; }

    // ---- membership ----
    void AddCorpus(CHmsCorpus* corpus);
    // Appends the corpus as moving and schedules its pairs.
    void AddNonStaticCorpus(CHmsCorpus* corpus);
    // A static corpus leaving rebuilds the static tree at once.
    void RemoveCorpus(CHmsCorpus* corpus);
    // Unschedules its pairs; the last moving corpus fills the hole.
    void RemoveNonStaticCorpus(CHmsCorpus* corpus);
    // Every pair of the corpus with the moving corpora of the groups this
    // one is tested against, from both sides.
    void RegisterCollisionPairsFor(CHmsCorpus* corpus);
    void UnregisterCollisionPairsFor(CHmsCorpus* corpus);

    // ---- static corpora ----
    // Every corpus back to moving, and no static tree.
    void ClearAllStatic();
    // The surfaces of tree and its subtree, children before the node's own,
    // as static tree records placed by the pose handed down to the node.
    void AddStaticSurfacesFromTree(CHmsCorpus& corpus, CPlugTree* tree, const GmIso4& parentIso,
                                   std::vector<SColOctreeCell>& records);
    // The corpora whose item has a static collision tree leave the moving
    // list and their surfaces make the static tree anew.
    void UpdateStaticCollisionTrees();

    // ---- once per tick ----
    // Squared linear speed of every moving corpus; nothing when disabled.
    void ComputeNonStaticCorpusInfos();
    // Switches every scheduled pair on or off by the two corpora's speeds;
    // nothing when disabled.
    void ComputeIsToPerformCollisions();

private:
    friend class CHmsCollisionManager::SZone;

    // The moving list with, per corpus, where it stands in it (ascending):
    // a static scene of many corpora enters and leaves the list at once, so
    // finding one must not walk the list.
    void TrackMoving(const CHmsCorpus* corpus, u32 position);
    void MoveTracked(const CHmsCorpus* corpus, u32 from, u32 to);

    std::vector<CHmsCorpus*> allCorpuses_;
    std::vector<MovingCorpusState> movingCorpuses_;
    std::unordered_map<const CHmsCorpus*, std::vector<u32>> movingPositions_;
    std::vector<SAgainstGroup> againstGroups_;
    CHmsStaticCollisionOctree staticTrees_;
    u32 groupIndex_ = 0;
    bool disabled_ = false;
};
