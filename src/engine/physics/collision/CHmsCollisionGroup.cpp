/*
 * Keeps a group's moving corpora in a list and its static ones as surfaces in a tree, and decides
 * which moving pairs are tested. Corpora enter as moving and have their pairs put into the
 * schedules of both groups; UpdateStaticCollisionTrees then takes out those whose item has a
 * static tree and builds the tree from their surfaces. Each tick ComputeNonStaticCorpusInfos notes
 * squared speeds, and ComputeIsToPerformCollisions turns them into on and off flags in the
 * schedules. movingPositions_ mirrors movingCorpuses_, so the two must change together.
 */
#include "engine/physics/collision/CHmsCollisionGroup.h"

#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <algorithm>

using SGroup = CHmsCollisionManager::SGroup;
using SColOctreeCell = CHmsCollisionManager::SColOctreeCell;

namespace collision_group_detail {

// The static trees are built two-way, without depth, count or volume limits.
inline constexpr int StaticTreeUsesBintree = 1;

// Whether source is tested against target this tick. Within one group every
// pair of different corpora is tested from both sides; between two groups
// the lower group index always tests, the higher one only when its corpus
// is faster by more than the tolerance; a disabled target is always tested.
bool PerformsCollision(const SGroup& sourceGroup, u32 sourceIndex, const SGroup& targetGroup, u32 targetIndex)
{
    // Must come before the speeds are read, because ComputeNonStaticCorpusInfos does not refresh
    // those of a disabled group.
    if (targetGroup.IsDisabled()) {
        return true;
    }
    const float diff = sourceGroup.MovingCorpusAt(sourceIndex).linearSpeedSquared
                       - targetGroup.MovingCorpusAt(targetIndex).linearSpeedSquared;
    if (diff > PhysicsTolerance::CollisionSpeedSquared) {
        return true;
    }
    if (diff <= PhysicsTolerance::CollisionSpeedSquared) {
        // With near-equal speeds in groups 1 and 2, the entry of group 1 tests the pair and that
        // of group 2 does not, so it is tested once. The index check keeps a corpus from being
        // tested against itself.
        return (sourceGroup.GroupIndex() == targetGroup.GroupIndex() && targetIndex != sourceIndex)
               || sourceGroup.GroupIndex() < targetGroup.GroupIndex();
    }
    // Reached only when diff is NaN, which fails both comparisons; such a pair is not tested.
    return false;
}

template <typename Entries>
auto* FirstTargeting(Entries& entries, const SGroup* group)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [group](const auto& entry) { return entry.TargetsGroup(group) != 0; });
    return found != entries.end() ? &*found : nullptr;
}

}  // namespace collision_group_detail

void SGroup::SAgainstGroup::Reset()
{
    targetGroup_ = nullptr;
    collisionGroupPair_ = nullptr;
    collisionSchedule_.Clear();
}

u32 SGroup::SAgainstGroup::TargetGroupNonStaticCorpusCount() const
{
    return targetGroup_ != nullptr ? targetGroup_->NonStaticCorpusCount() : 0;
}

int SGroup::SAgainstGroup::HasStaticTargetTrees() const
{
    return targetGroup_ != nullptr && targetGroup_->StaticTreeCount() > 1 ? 1 : 0;
}

void SGroup::Reset()
{
    allCorpuses_.clear();
    movingCorpuses_.clear();
    movingPositions_.clear();
    againstGroups_.clear();
    staticTrees_.Reset();
    groupIndex_ = 0;
    disabled_ = false;
}

bool SGroup::IsMoving(const CHmsCorpus* corpus) const
{
    return movingPositions_.contains(corpus);
}

void SGroup::TrackMoving(const CHmsCorpus* corpus, u32 position)
{
    std::vector<u32>& positions = movingPositions_[corpus];
    // Inserting at the upper bound keeps the positions ascending, so front() is the corpus's first
    // place in the list.
    positions.insert(std::upper_bound(positions.begin(), positions.end(), position), position);
}

// Replaces position from by to in the corpus's list: {2, 7} with 7 moved to 4 becomes {2, 4}.
// Equal positions mean plain removal. The corpus must be tracked at from, since neither lookup is
// checked.
void SGroup::MoveTracked(const CHmsCorpus* corpus, u32 from, u32 to)
{
    const auto entry = movingPositions_.find(corpus);
    std::vector<u32>& positions = entry->second;
    positions.erase(std::lower_bound(positions.begin(), positions.end(), from));
    if (from != to) {
        positions.insert(std::upper_bound(positions.begin(), positions.end(), to), to);
    }
    // An empty list must not stay behind, because IsMoving looks only for the key.
    if (positions.empty()) {
        movingPositions_.erase(entry);
    }
}

SGroup::SAgainstGroup* SGroup::FindAgainstGroupTargeting(const SGroup* group)
{
    return collision_group_detail::FirstTargeting(againstGroups_, group);
}

const SGroup::SAgainstGroup* SGroup::FindAgainstGroupTargeting(const SGroup* group) const
{
    return collision_group_detail::FirstTargeting(againstGroups_, group);
}

void SGroup::AddCorpus(CHmsCorpus* corpus)
{
    allCorpuses_.push_back(corpus);
    AddNonStaticCorpus(corpus);
}

void SGroup::AddNonStaticCorpus(CHmsCorpus* corpus)
{
    movingCorpuses_.push_back({corpus, 0.0f});
    TrackMoving(corpus, static_cast<u32>(movingCorpuses_.size() - 1));
    // The corpus is already in the list here, so a group that targets itself also schedules the
    // corpus with itself; PerformsCollision later switches that pair off.
    RegisterCollisionPairsFor(corpus);
}

void SGroup::RegisterCollisionPairsFor(CHmsCorpus* corpus)
{
    for (SAgainstGroup& entry : againstGroups_) {
        SGroup* target = entry.TargetGroup();
        if (target == nullptr) {
            continue;
        }
        for (const MovingCorpusState& other : target->movingCorpuses_) {
            entry.Schedule().Include(corpus, other.corpus);
        }
        // The target's own entry back to this group has a separate schedule, in which the corpus
        // is the target rather than the source.
        if (SAgainstGroup* reverse = target->FindAgainstGroupTargeting(this)) {
            for (const MovingCorpusState& other : target->movingCorpuses_) {
                reverse->Schedule().Include(other.corpus, corpus);
            }
        }
    }
}

void SGroup::UnregisterCollisionPairsFor(CHmsCorpus* corpus)
{
    for (SAgainstGroup& entry : againstGroups_) {
        entry.Schedule().RemoveSource(corpus);
        if (SGroup* target = entry.TargetGroup()) {
            if (SAgainstGroup* reverse = target->FindAgainstGroupTargeting(this)) {
                reverse->Schedule().RemoveTarget(corpus);
            }
        }
    }
}

void SGroup::RemoveNonStaticCorpus(CHmsCorpus* corpus)
{
    const auto tracked = movingPositions_.find(corpus);
    if (tracked == movingPositions_.end()) {
        return;
    }
    // Its first place in the list takes the last entry.
    const u32 found = tracked->second.front();
    const u32 last = static_cast<u32>(movingCorpuses_.size() - 1);
    UnregisterCollisionPairsFor(corpus);
    const CHmsCorpus* moved = movingCorpuses_[last].corpus;
    // Positions are updated before the list. Removing place 1 of 5 drops position 1 of the corpus
    // and turns position 4 of the last one into 1; then entry 4 is copied to place 1 and popped.
    MoveTracked(corpus, found, found);
    // When the corpus is itself last, its position is already gone and a second move would look
    // for an entry that no longer exists.
    if (found != last) {
        MoveTracked(moved, last, found);
    }
    movingCorpuses_[found] = movingCorpuses_[last];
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
    // Must happen before the rebuild below, which walks allCorpuses_ and would otherwise collect
    // the leaving corpus's surfaces again.
    allCorpuses_.erase(found);
    if (IsMoving(corpus)) {
        RemoveNonStaticCorpus(corpus);
    } else {
        // Its surfaces must not outlive it in the static tree.
        UpdateStaticCollisionTrees();
    }
}

void SGroup::ClearAllStatic()
{
    for (CHmsCorpus* corpus : allCorpuses_) {
        if (!IsMoving(corpus)) {
            AddNonStaticCorpus(corpus);
        }
    }
    staticTrees_.Reset();
}

void SGroup::AddStaticSurfacesFromTree(CHmsCorpus& corpus, CPlugTree* tree, const GmIso4& parentIso,
                                       std::vector<SColOctreeCell>& records)
{
    // A node without a world box ends the walk here, so its whole subtree is left out.
    if (tree == nullptr || !tree->HasWorldBox()) {
        return;
    }
    GmIso4 iso;
    tree->ComposeCollisionIso(parentIso, iso);
    const u32 childCount = tree->GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        AddStaticSurfacesFromTree(corpus, tree->GetChild(i), iso, records);
    }
    const CPlugSurface* surface = CPlugSurface::Of(tree->Surface());
    // Skips only this node's own surface; those of its children are already recorded.
    if (surface == nullptr || surface->AllowsStaticCollisionRecordAppend() == 0) {
        return;
    }
    GmBoxAligned bounds;
    bounds.SetMult(surface->GeomBox(), iso);
    records.push_back(SColOctreeCell::Surface(bounds, iso, *surface, *tree, corpus));
}

void SGroup::UpdateStaticCollisionTrees()
{
    // Starting with every corpus as moving lets one whose item no longer has a static tree stay in
    // the moving list.
    ClearAllStatic();
    std::vector<SColOctreeCell> records;
    for (CHmsCorpus* corpus : allCorpuses_) {
        const CHmsItem* item = corpus->Item();
        if (item == nullptr || !item->HasStaticCollisionTree()) {
            continue;
        }
        // Filling holes from the end reorders the moving list: with S1, M1, S2, M2 and both S
        // static, removing S1 gives M2, M1, S2, and removing S2 leaves M2, M1.
        RemoveNonStaticCorpus(corpus);
        // The bounds come from the pose at this moment, so a static corpus moved later needs
        // another update.
        const GmIso4 location = corpus->VirtualLocationIso();
        AddStaticSurfacesFromTree(*corpus, corpus->CollisionTree(), location, records);
    }
    staticTrees_.Build(records, collision_group_detail::StaticTreeUsesBintree, 0, 0, 0.0f);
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

// Reads the speeds of both groups, so ComputeNonStaticCorpusInfos must have run for every enabled
// group first.
void SGroup::ComputeIsToPerformCollisions()
{
    // Runs every tick: groups of static corpora alone have no pair to set.
    if (disabled_ || movingCorpuses_.empty()) {
        return;
    }
    for (SAgainstGroup& entry : againstGroups_) {
        const SGroup* target = entry.TargetGroup();
        if (target == nullptr || target->NonStaticCorpusCount() == 0) {
            continue;
        }
        for (u32 i = 0; i < NonStaticCorpusCount(); ++i) {
            for (u32 j = 0; j < target->NonStaticCorpusCount(); ++j) {
                entry.Schedule().SetEnabled(NonStaticCorpusAt(i), target->NonStaticCorpusAt(j),
                                            collision_group_detail::PerformsCollision(*this, i, *target, j));
            }
        }
    }
}
