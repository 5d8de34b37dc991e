/*
 * Builds a single volatile child that duplicates a node's rooted children, and gathers
 * optimisation groups from that copy instead of the originals. Generation removes the earlier
 * volatile children, collects the rooted ones, merges their copies and attaches the result. The
 * rooted children themselves are only read.
 */
#include "engine/rendering/tree/CPlugTreeGenSolid.h"

#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/SPlugTreeOptimTravel.h"

#include <utility>

void CPlugTreeGenSolid::CleanTree(CPlugTree* tree)
{
    if (tree != nullptr) {
        tree->DeleteAllVolatileChilds();
    }
}

void CPlugTreeGenSolid::GenerateTree(CPlugTree* tree)
{
    if (tree == nullptr) {
        return;
    }
    // Without this, each run would add one more merged child beside the last.
    CleanTree(tree);
    std::vector<const CPlugTree*> rooted;
    for (u32 i = 0; i < tree->GetChildCount(); ++i) {
        const CPlugTree* child = tree->GetChild(i);
        if (child != nullptr && child->GetIsRooted() != 0) {
            rooted.push_back(child);
        }
    }
    std::unique_ptr<CPlugTree> merged = MergeSolidInTree(rooted);
    if (merged != nullptr) {
        // The mark keeps the copy out of the rooted list on the next run, and lets CleanTree find
        // it.
        merged->SetIsRooted(0);
        tree->AddOwnedChild(std::move(merged));
    }
}

std::unique_ptr<CPlugTree> CPlugTreeGenSolid::MergeSolidInTree(const std::vector<const CPlugTree*>& trees) const
{
    std::vector<std::unique_ptr<CPlugTree>> copies;
    for (const CPlugTree* tree : trees) {
        if (tree == nullptr) {
            continue;
        }
        if (std::unique_ptr<CPlugTree> copy = tree->DuplicateRecursive()) {
            copies.push_back(std::move(copy));
        }
    }
    if (copies.empty()) {
        return nullptr;
    }
    if (copies.size() == 1) {
        // With rooted children A and B the result is a new node holding both copies; with A alone
        // it is A's copy, with no extra level.
        return std::move(copies.front());
    }
    auto merged = std::make_unique<CPlugTree>();
    for (std::unique_ptr<CPlugTree>& copy : copies) {
        merged->AddOwnedChild(std::move(copy));
    }
    merged->UpdateBoundingBox(1);
    return merged;
}

void CPlugTreeGenSolid::GetOptimizedGroups(CFastBuffer<SPlugTreeOptimGroup*>& groups,
                                           const SPlugTreeOptimCriteria& criteria, const SPlugTreeOptimTravel& travel,
                                           CPlugTree* tree)
{
    if (tree == nullptr) {
        return;
    }
    // Generates on demand. A node with no rooted children still has no volatile child afterwards,
    // and groups stays as it was.
    if (tree->GetVolatileChildCount() == 0) {
        GenerateTree(tree);
    }
    for (u32 i = 0; i < tree->GetChildCount(); ++i) {
        CPlugTree* child = tree->GetChild(i);
        // Rooted children are skipped because the volatile copy already stands for them; taking
        // both would collect the same content twice.
        if (child != nullptr && child->IsVolatileChild()) {
            child->GetOptimizedGroups(groups, criteria, travel);
        }
    }
}
