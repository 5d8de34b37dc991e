/*
 * Walks trees in pre-order and looks trees up. The iterators hold the next tree and a stack of
 * child positions, so a reset must come before the first fetch; the visual, surface, shader and
 * material iterators put a filter on top of the tree iterator. The cursor functions keep no state
 * but a number held by the caller, and search again from the root on each call. The id lookups go
 * down through the children, while FindTree climbs the parent links.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeIterators.h"

#include <vector>

// ---- iterators ----

void CPlugTree::CIteratorTree::ResetItTree(CPlugTree* tree, EMode mode)
{
    mode_ = mode;
    currentTree_ = tree;
    // Entries left from an earlier walk would let AdvancePast climb above the new starting tree.
    childIndexStack_.clear();
    if (mode == Mode_ExcludeRoot) {
        GetNextTree();
    }
}

void CPlugTree::CIteratorTree::AdvancePast(CPlugTree* tree)
{
    currentTree_ = nullptr;
    if (tree->GetChildCount() != 0) {
        childIndexStack_.push_back(0);
        currentTree_ = tree->GetChild(0);
        return;
    }
    // The stack holds one child position per level below the start, so once it is empty the climb
    // is back at the start, and the start's siblings are not visited. Take start R with children A
    // and B, and A1 under A: after A1 the stack is 0, 0; A has no second child, so one entry is
    // popped, the other becomes 1 and B is next.
    CPlugTree* parent = tree->ParentTree();
    while (!childIndexStack_.empty() && parent != nullptr) {
        const u32 k = childIndexStack_.back();
        if (k + 1 < parent->GetChildCount()) {
            childIndexStack_.back() = k + 1;
            currentTree_ = parent->GetChild(k + 1);
            return;
        }
        childIndexStack_.pop_back();
        parent = parent->ParentTree();
    }
}

CPlugTree* CPlugTree::CIteratorTree::GetNextTree()
{
    // The answer was settled by the call before; only its successor is worked out now. That uses
    // child positions, so adding or removing children on the path during a walk shifts what comes
    // next.
    CPlugTree* result = currentTree_;
    if (result == nullptr) {
        return nullptr;
    }
    AdvancePast(result);
    if (mode_ == Mode_SkipRootedSubtrees) {
        while (currentTree_ != nullptr && currentTree_->GetIsRooted() != 0) {
            AdvancePast(currentTree_);
        }
    }
    return result;
}

void CPlugTree::CIteratorVisual::ResetItVisual(CPlugTree* tree, EMode mode)
{
    ResetItTree(tree, mode);
    // The starting tree may have no visual, so the position is moved on here, with the same test
    // that GetNextVisual applies later.
    SkipUntil([](const CPlugTree& t) { return t.Visual() != nullptr; });
}

CPlugVisual* CPlugTree::CIteratorVisual::GetNextVisual(CPlugTree** outTree)
{
    return TakeNext<CPlugVisual>(outTree, [](const CPlugTree& t) { return t.Visual(); });
}

void CPlugTree::CIteratorSurface::ResetItSurface(CPlugTree* tree, EMode mode)
{
    ResetItTree(tree, mode);
    SkipUntil([](const CPlugTree& t) { return t.Surface() != nullptr; });
}

CPlugTreeSurface* CPlugTree::CIteratorSurface::GetNextSurface(CPlugTree** outTree)
{
    return TakeNext<CPlugTreeSurface>(outTree, [](const CPlugTree& t) { return t.Surface(); });
}

void CPlugTree::CIteratorShader::ResetItShader(CPlugTree* tree, EMode mode)
{
    ResetItTree(tree, mode);
    SkipUntil([](const CPlugTree& t) { return t.Shader() != nullptr; });
}

CPlugShader* CPlugTree::CIteratorShader::GetNextShader(CPlugTree** outTree)
{
    return TakeNext<CPlugShader>(outTree, [](const CPlugTree& t) { return t.Shader(); });
}

void CPlugTree::CIteratorMaterial::ResetItMaterial(CPlugTree* tree, EMode mode)
{
    ResetItTree(tree, mode);
    SkipUntil([](const CPlugTree& t) { return t.Material() != nullptr; });
}

CPlugMaterial* CPlugTree::CIteratorMaterial::GetNextMaterial(CPlugTree** outTree)
{
    return TakeNext<CPlugMaterial>(outTree, [](const CPlugTree& t) { return t.Material(); });
}

// ---- cursor walk ----

namespace plug_tree_traversal_detail {

struct DescendantAt {
    CPlugTree* tree = nullptr;
    bool moreFollow = false;
};

// Pre-order descendant number n of root (root excluded); empty level slots
// are skipped.
DescendantAt FindDescendant(const CPlugTree& root, u32 n)
{
    std::vector<CPlugTree*> pending;
    const auto pushChildren = [&pending](const CPlugTree& tree) {
        // Pushed from last to first, so that child 0 ends on top of the stack and the order is
        // pre-order.
        for (u32 i = tree.GetChildCount(); i-- > 0;) {
            if (CPlugTree* child = tree.GetChild(i)) {
                pending.push_back(child);
            }
        }
    };
    pushChildren(root);
    u32 counter = 0;
    while (!pending.empty()) {
        CPlugTree* tree = pending.back();
        pending.pop_back();
        if (counter == n) {
            // Child slots are counted here, not trees: a last tree whose slots are all empty still
            // reports more to come, and the next call then finds nothing and ends the walk.
            return {tree, tree->GetChildCount() != 0 || !pending.empty()};
        }
        ++counter;
        pushChildren(*tree);
    }
    return {};
}

}  // namespace plug_tree_traversal_detail

u32 CPlugTree::GetAllChildStart() const
{
    return GetChildCount() == 0 ? InvalidEngineIndex : 0;
}

CPlugTree* CPlugTree::GetAllChildNext(u32& cursor) const
{
    if (cursor == InvalidEngineIndex) {
        return nullptr;
    }
    // The search starts over at each call, so a full walk takes quadratic time and a cursor keeps
    // its meaning only while the tree is unchanged. With children A and B, and A1 under A, cursors
    // 0, 1 and 2 give A, A1 and B, and the last of these calls sets InvalidEngineIndex.
    const plug_tree_traversal_detail::DescendantAt found = plug_tree_traversal_detail::FindDescendant(*this, cursor);
    if (found.tree == nullptr || !found.moreFollow) {
        cursor = InvalidEngineIndex;
    } else {
        ++cursor;
    }
    return found.tree;
}

CPlugTree* CPlugTree::GetAllTreeNext(u32& cursor) const
{
    if (cursor == InvalidEngineIndex) {
        return nullptr;
    }
    if (cursor == 0) {
        cursor = GetChildCount() == 0 ? InvalidEngineIndex : 1;
        return const_cast<CPlugTree*>(this);
    }
    // Cursor 0 stands for this tree, so descendant n sits at cursor n + 1. The shift is taken off
    // for the call and put back after it, except on the end marker.
    u32 childCursor = cursor - 1;
    CPlugTree* tree = GetAllChildNext(childCursor);
    cursor = childCursor == InvalidEngineIndex ? InvalidEngineIndex : childCursor + 1;
    return tree;
}

// ---- lookups ----

CPlugTree* CPlugTree::GetPlugFromId(const CMwId& id)
{
    // An unrooted tree hides its whole subtree: a rooted tree below it is not found.
    if (GetIsRooted() == 0) {
        return nullptr;
    }
    // An invalid id means the topmost tree, which is why the parent is tested.
    if (PlugId() == id || (id.IsInvalid() && ParentTree() == nullptr)) {
        return this;
    }
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        if (child == nullptr) {
            continue;
        }
        if (CPlugTree* found = child->GetPlugFromId(id)) {
            return found;
        }
    }
    return nullptr;
}

CPlugTree* CPlugTree::GetPlugFromModelId(const CMwId& modelId)
{
    // Prunes like GetPlugFromId, but gives an invalid id no special meaning.
    if (GetIsRooted() == 0) {
        return nullptr;
    }
    if (ModelNodeId() == modelId) {
        return this;
    }
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        if (child == nullptr) {
            continue;
        }
        if (CPlugTree* found = child->GetPlugFromModelId(modelId)) {
            return found;
        }
    }
    return nullptr;
}

CPlugTree* CPlugTree::GetChildFromId(const CMwId& id) const
{
    // Looks at direct children only, rooted or not; among equal ids the lowest index wins.
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        if (child != nullptr && child->PlugId() == id) {
            return child;
        }
    }
    return nullptr;
}

int CPlugTree::FindTree(const CPlugTree* candidate) const
{
    // Climbing from the candidate costs its depth, not the size of this tree. A tree counts as
    // part of itself, and null gives 0.
    for (const CPlugTree* node = candidate; node != nullptr; node = node->ParentTree()) {
        if (node == this) {
            return 1;
        }
    }
    return 0;
}
