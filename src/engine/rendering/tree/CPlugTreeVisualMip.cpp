/*
 * Keeps a list of level subtrees sorted by far Z and picks one of them as current. The levels take
 * the child numbers after the ordinary children, so the child functions split an index at
 * OwnChildCount and send the rest to the level list. The current level is empty when there are no
 * levels and otherwise a valid index; code that changes the number of levels calls
 * SetDistributionFromFarZs to restore this. A copy is built in two steps: CopyFromModel makes
 * empty slots with their far Z, then InternalRecursiveCreate fills them with clones.
 */
#include "engine/rendering/tree/CPlugTreeVisualMip.h"

#include "engine/rendering/CPlugVisual.h"

#include <algorithm>
#include <limits>
#include <utility>

CPlugTreeVisualMip::CPlugTreeVisualMip()
{
    MarkRenderBeforeFidParametrization();
}

CPlugTreeVisualMip::~CPlugTreeVisualMip()
{
    // Has to happen here: when the base destructor runs, mipLevels_ is already gone and virtual
    // calls no longer reach this class.
    DestroyAllLevels();
}

// Leaves currentLevel_ as it was, so a caller that goes on using the node must set it again, as
// CopyFromModel does.
void CPlugTreeVisualMip::DestroyAllLevels()
{
    // Disconnected first so that no level tries to leave the list it is in.
    for (MipLevel& level : mipLevels_) {
        if (level.tree != nullptr) {
            DeconnectAsChild(level.tree.get());
        }
    }
    mipLevels_.clear();
}

CPlugTree* CPlugTreeVisualMip::LevelTree(u32 index) const
{
    return index < mipLevels_.size() ? mipLevels_[index].tree.get() : nullptr;
}

float CPlugTreeVisualMip::LevelFarZ(u32 index) const
{
    return index < mipLevels_.size() ? mipLevels_[index].farZ : std::numeric_limits<float>::max();
}

// Repairs the current level from the level count alone; the far-Z values are not read. With three
// levels and the last one current, detaching that one leaves index 2 out of range for two levels,
// so it becomes 1.
void CPlugTreeVisualMip::SetDistributionFromFarZs()
{
    if (mipLevels_.empty()) {
        currentLevel_.reset();
    } else if (!currentLevel_ || *currentLevel_ >= mipLevels_.size()) {
        currentLevel_ = LevelCount() - 1;
    }
}

void CPlugTreeVisualMip::AddLevel(CPlugTree* tree, float farZ)
{
    // A tree owned elsewhere cannot become a level.
    if (tree == nullptr || tree->ParentTree() != nullptr || tree->FindTree(this) != 0) {
        return;
    }
    AddOwnedLevel(std::unique_ptr<CPlugTree>(tree), farZ);
}

// Makes no test for a parent or a cycle, so a direct caller must pass a detached tree that does
// not contain this mip.
void CPlugTreeVisualMip::AddOwnedLevel(std::unique_ptr<CPlugTree> tree, float farZ)
{
    if (tree == nullptr) {
        return;
    }
    u32 insertIndex = 0;
    // Stops after equal values, so a new level goes behind those with the same far Z.
    while (insertIndex < mipLevels_.size() && mipLevels_[insertIndex].farZ <= farZ) {
        ++insertIndex;
    }
    CPlugTree* added = tree.get();
    mipLevels_.insert(mipLevels_.begin() + insertIndex, MipLevel{std::move(tree), farZ});
    if (OwningSolid() != nullptr) {
        added->Generate(0);
    }
    ConnectAsChild(added, 1);
    // The current index moves along so that the same tree stays current. With far Z 50 and 100 and
    // level 1 current, adding 70 inserts at 1 and the index becomes 2, still the level at 100. The
    // first level added becomes current itself.
    if (!currentLevel_) {
        currentLevel_ = 0;
    } else if (insertIndex <= *currentLevel_) {
        ++*currentLevel_;
    }
    SetDistributionFromFarZs();
}

void CPlugTreeVisualMip::SetLevelFarZ(u32 index, float farZ)
{
    if (index >= mipLevels_.size()) {
        return;
    }
    // Both comparisons are strict: with far Z 50, 100 and 200, level 1 takes 150 but ignores 50
    // and 200. A level therefore cannot change places with its neighbour this way.
    const bool abovePrevious = index == 0 || farZ > mipLevels_[index - 1].farZ;
    const bool belowNext = index + 1 == mipLevels_.size() || farZ < mipLevels_[index + 1].farZ;
    if (abovePrevious && belowNext) {
        mipLevels_[index].farZ = farZ;
    }
    SetDistributionFromFarZs();
}

void CPlugTreeVisualMip::SetLevelTree(u32 index, CPlugTree* tree)
{
    // The level's own tree must be turned away, because wrapping it in a second unique_ptr would
    // destroy it twice.
    if (index >= mipLevels_.size() || tree == nullptr || tree == mipLevels_[index].tree.get() ||
        tree->ParentTree() != nullptr || tree->FindTree(this) != 0) {
        return;
    }
    SetOwnedLevelTree(index, std::unique_ptr<CPlugTree>(tree));
}

void CPlugTreeVisualMip::SetOwnedLevelTree(u32 index, std::unique_ptr<CPlugTree> tree)
{
    if (index >= mipLevels_.size() || tree == nullptr) {
        return;
    }
    // The slot is emptied before the old tree is disconnected and destroyed, so the list does not
    // refer to it meanwhile. Far Z and the current level stay as they are, and a slot left empty
    // by CopyFromModel is simply filled.
    std::unique_ptr<CPlugTree> old = std::move(mipLevels_[index].tree);
    if (old != nullptr) {
        DeconnectAsChild(old.get());
        old.reset();
    }
    CPlugTree* stored = tree.get();
    mipLevels_[index].tree = std::move(tree);
    if (OwningSolid() != nullptr) {
        stored->Generate(0);
    }
    ConnectAsChild(stored, 1);
}

void CPlugTreeVisualMip::SetQuality(u32 quality)
{
    if (mipLevels_.empty()) {
        currentLevel_.reset();
        return;
    }
    // A quality past the end is clamped to the last level; the subtraction needs the empty case
    // handled above.
    currentLevel_ = std::min(quality, LevelCount() - 1);
}

u32 CPlugTreeVisualMip::SetQualityFromMinZ(float minZ)
{
    u32 chosen = InvalidEngineIndex;
    if (!mipLevels_.empty()) {
        // The binary search relies on the ascending far-Z order. With 50, 100 and 200, a minZ of
        // 100 gives level 1, 120 gives level 2, and 300 reaches no level and falls back to the
        // last one, 2.
        const auto found = std::lower_bound(mipLevels_.begin(), mipLevels_.end(), minZ,
                                            [](const MipLevel& level, float z) { return level.farZ < z; });
        chosen = found == mipLevels_.end() ? LevelCount() - 1 : static_cast<u32>(found - mipLevels_.begin());
    }
    // The chosen value is still InvalidEngineIndex only when there are no levels, and SetQuality
    // then ignores it and clears the current level.
    SetQuality(chosen);
    return currentLevel_ ? *currentLevel_ : InvalidEngineIndex;
}

CPlugTree* CPlugTreeVisualMip::GetChildToRenderMip()
{
    if (currentLevel_) {
        if (CPlugTree* tree = LevelTree(*currentLevel_)) {
            // Asks the level in turn, so a mip nested as a level picks its own current level.
            return tree->GetChildToRenderMip();
        }
    }
    return CPlugTree::GetChildToRenderMip();
}

// ---- children ----

u32 CPlugTreeVisualMip::GetChildCount() const
{
    return OwnChildCount() + LevelCount();
}

CPlugTree* CPlugTreeVisualMip::GetChild(u32 index) const
{
    const u32 n = OwnChildCount();
    if (index < n) {
        return CPlugTree::GetChild(index);
    }
    // With two ordinary children, child 3 is level 1. An index past the last level gives null.
    return LevelTree(index - n);
}

u32 CPlugTreeVisualMip::GetChildIndex(const CPlugTree* child) const
{
    const u32 own = CPlugTree::GetChildIndex(child);
    if (own != InvalidEngineIndex) {
        return own;
    }
    // Null has to stop here, or it would match a level slot that is still empty.
    if (child == nullptr) {
        return InvalidEngineIndex;
    }
    for (u32 i = 0; i < mipLevels_.size(); ++i) {
        if (mipLevels_[i].tree.get() == child) {
            return OwnChildCount() + i;
        }
    }
    return InvalidEngineIndex;
}

void CPlugTreeVisualMip::SetChild(CPlugTree* child, u32 index)
{
    const u32 n = OwnChildCount();
    if (index < n) {
        CPlugTree::SetChild(child, index);
        return;
    }
    // Replaces an existing level only: null does not clear one, and an index past the end does not
    // add one.
    SetLevelTree(index - n, child);
}

std::unique_ptr<CPlugTree> CPlugTreeVisualMip::DetachChild(u32 index)
{
    const u32 n = OwnChildCount();
    if (index < n) {
        return CPlugTree::DetachChild(index);
    }
    const u32 levelIndex = index - n;
    if (levelIndex >= mipLevels_.size()) {
        return nullptr;
    }
    // The whole level goes, far Z included, and later levels move down by one. The caller gets
    // ownership of the tree.
    std::unique_ptr<CPlugTree> tree = std::move(mipLevels_[levelIndex].tree);
    mipLevels_.erase(mipLevels_.begin() + levelIndex);
    // Keeps the same tree current when an earlier level goes. If the current level itself goes,
    // its index stays and now means the next level, or the new last one after the repair below.
    if (currentLevel_ && *currentLevel_ > levelIndex) {
        --*currentLevel_;
    }
    SetDistributionFromFarZs();
    if (tree != nullptr) {
        DeconnectAsChild(tree.get());
    }
    return tree;
}

std::unique_ptr<CPlugTree> CPlugTreeVisualMip::DetachChildPtr(CPlugTree* child)
{
    const u32 index = GetChildIndex(child);
    if (index == InvalidEngineIndex) {
        return nullptr;
    }
    return DetachChild(index);
}

void CPlugTreeVisualMip::DeleteChild(u32 index)
{
    if (index < OwnChildCount()) {
        CPlugTree::DeleteChild(index);
        return;
    }
    DetachChild(index).reset();
}

void CPlugTreeVisualMip::DeleteChildPtr(CPlugTree* child)
{
    const u32 index = GetChildIndex(child);
    if (index != InvalidEngineIndex) {
        DeleteChild(index);
    }
}

void CPlugTreeVisualMip::DeleteAllChilds()
{
    // Index 0 reaches the ordinary children first and the levels once those are gone. The loop
    // ends because DeleteChild lowers the count.
    while (GetChildCount() != 0) {
        DeleteChild(0);
    }
}

// ---- counts and copies ----

u32 CPlugTreeVisualMip::GetRecursiveVertexCount(int requireVisible, int lastVisualMipOnly) const
{
    if (lastVisualMipOnly == 0) {
        return CPlugTree::GetRecursiveVertexCount(requireVisible, lastVisualMipOnly);
    }
    // Counts the node's own visual even when visibility is required; the visibility of a node is
    // tested by the one above it before it recurses.
    u32 count = Visual() != nullptr ? Visual()->GetTotalVertexCount() : 0;
    for (u32 i = 0; i < OwnChildCount(); ++i) {
        const CPlugTree* child = CPlugTree::GetChild(i);
        if (child != nullptr && (requireVisible == 0 || child->IsVisible())) {
            count += child->GetRecursiveVertexCount(requireVisible, 1);
        }
    }
    // Only the level with the largest far Z counts. With an own visual of 50 vertices, no ordinary
    // children and levels of 900, 300 and 100, the result is 150.
    if (!mipLevels_.empty()) {
        const CPlugTree* last = mipLevels_.back().tree.get();
        if (last != nullptr && (requireVisible == 0 || last->IsVisible())) {
            count += last->GetRecursiveVertexCount(requireVisible, 1);
        }
    }
    return count;
}

void CPlugTreeVisualMip::CopyFromModel(const CPlugTree* source, int deepCopy)
{
    CPlugTree::CopyFromModel(source, deepCopy);
    const auto* mip = dynamic_cast<const CPlugTreeVisualMip*>(source);
    // Copying from itself must stop here, because the levels about to be destroyed would be the
    // source's. A source that is no mip leaves the existing levels in place.
    if (mip == nullptr || mip == this) {
        return;
    }
    DestroyAllLevels();
    for (const MipLevel& level : mip->mipLevels_) {
        // Only the far Z is copied. The slot keeps the count and order equal to the source until a
        // clone is stored in it.
        mipLevels_.push_back(MipLevel{nullptr, level.farZ});
    }
    currentLevel_ = mip->currentLevel_;
    SetDistributionFromFarZs();
}

void CPlugTreeVisualMip::DisconnectThisFromModel(int duplicatePolicy, u32 disconnectMask)
{
    CPlugTree::DisconnectThisFromModel(duplicatePolicy, disconnectMask);
}

bool CPlugTreeVisualMip::InternalRecursiveCreate(CloneFactory factory, int includeResolvable,
                                                 std::unique_ptr<CPlugTree>& root) const
{
    const bool madeHere = root == nullptr;
    // Destroys the root only if this call made it. A root passed in stays with the caller, and
    // after a failure may hold some of the clones.
    const auto fail = [&]() {
        if (madeHere) {
            root.reset();
        }
        return false;
    };
    if (madeHere) {
        root = (this->*factory)();
        if (root == nullptr) {
            return false;
        }
    }
    auto* copy = dynamic_cast<CPlugTreeVisualMip*>(root.get());
    // The slots must already exist, one per source level, since the loop below fills them by index
    // and adds none.
    if (copy == nullptr || copy->LevelCount() != LevelCount()) {
        return fail();
    }
    for (u32 i = 0; i < LevelCount(); ++i) {
        const CPlugTree* level = mipLevels_[i].tree.get();
        // An empty level in the source fails the whole clone instead of leaving a gap in the copy.
        if (level == nullptr) {
            return fail();
        }
        std::unique_ptr<CPlugTree> clone;
        if (!level->InternalRecursiveCreate(factory, includeResolvable, clone)) {
            return fail();
        }
        copy->SetOwnedLevelTree(i, std::move(clone));
    }
    if (!CloneOwnChildrenInto(*copy, factory, includeResolvable)) {
        return fail();
    }
    return true;
}

void CPlugTreeVisualMip::GetOptimizedGroups(GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                                            const SPlugTreeOptimTravel& travel)
{
    GetMipOptimizedGroups(0, groups, criteria, travel);
}

void CPlugTreeVisualMip::GetMipOptimizedGroups(u32 mipIndex, GroupBuffer& groups,
                                               const SPlugTreeOptimCriteria& criteria,
                                               const SPlugTreeOptimTravel& travel)
{
    // The walk over the node runs once, however many levels it has.
    if (mipIndex == 0) {
        GetTreeOptimizedGroups(groups, criteria, travel);
    }
}
