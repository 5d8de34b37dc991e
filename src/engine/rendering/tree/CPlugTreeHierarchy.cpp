/*
 * Changes and walks the child list while keeping three things in step: the owning list, each
 * child's parent_ link and the owning solid. Attaching lists the child, lets its generators run if
 * there is a solid, then links and reports it. The delete methods go through DetachChild, which
 * does not keep sibling order. Generators add volatile children beside the rooted ones, and
 * SetGenerator decides whether those are deleted, rebuilt or turned into rooted nodes.
 */
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeGenSolid.h"
#include "engine/rendering/tree/CPlugTreeGenerator.h"
#include "engine/rendering/tree/CPlugTreeOwner.h"

#include <algorithm>
#include <utility>

// ---- structure ----

u32 CPlugTree::GetChildCount() const
{
    return OwnChildCount();
}

CPlugTree* CPlugTree::GetChild(u32 index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

CPlugTree* CPlugTree::GetChildToRenderMip()
{
    return this;
}

CPlugTree* CPlugTree::GetLastChild() const
{
    return children_.empty() ? nullptr : children_.back().get();
}

u32 CPlugTree::OwnChildIndex(const CPlugTree* child) const
{
    const auto found = std::find_if(children_.begin(), children_.end(),
                                    [child](const std::unique_ptr<CPlugTree>& own) { return own.get() == child; });
    return static_cast<u32>(found - children_.begin());
}

u32 CPlugTree::GetChildIndex(const CPlugTree* child) const
{
    const u32 index = OwnChildIndex(child);
    // OwnChildIndex answers a missing child with the list's size; callers of this method get
    // InvalidEngineIndex instead.
    return index < children_.size() ? index : InvalidEngineIndex;
}

void CPlugTree::ConnectAsChild(CPlugTree* child, int notifyRoot)
{
    // Linked before the solid is called, so the solid sees the child in its final place.
    child->parent_ = this;
    if (notifyRoot != 0 && owningSolid_ != nullptr) {
        owningSolid_->InternalConnectSubTree(child);
    }
}

void CPlugTree::DeconnectAsChild(CPlugTree* child)
{
    const bool hadSolid = child->owningSolid_ != nullptr;
    child->parent_ = nullptr;
    // A child that had no solid was not connected to one, so there is nothing to undo.
    if (hadSolid && owningSolid_ != nullptr) {
        owningSolid_->InternalDisconnectSubTree(child);
    }
}

bool CPlugTree::AddChild(CPlugTree* child)
{
    // An ancestor of this node (its own root included) would close a cycle.
    if (child == nullptr || child == this || child->parent_ != nullptr || child->FindTree(this) != 0) {
        return false;
    }
    children_.emplace_back(child);
    if (owningSolid_ != nullptr) {
        // Runs before the connect, so the subtree handed to the solid already contains the
        // generated nodes.
        child->Generate(0);
    }
    ConnectAsChild(child, 1);
    return true;
}

void CPlugTree::AddOwnedChild(std::unique_ptr<CPlugTree> child)
{
    if (child == nullptr) {
        return;
    }
    if (child->FindTree(this) != 0) {
        // This node or one of its ancestors: destroying it would destroy the
        // node the call runs on, so it is left alone.
        static_cast<void>(child.release());
        return;
    }
    if (AddChild(child.get())) {
        // AddChild took ownership through the raw pointer, so this one must let go or the child
        // would be deleted twice. When AddChild refuses, the unique_ptr destroys the child on
        // return.
        static_cast<void>(child.release());
    }
}

void CPlugTree::SetChild(CPlugTree* child, u32 index)
{
    // Only replaces an occupied place and cannot append. A refusal gives no sign to the caller,
    // who then still owns the child.
    if (child == nullptr || child == this || index >= children_.size() || children_[index].get() == child ||
        child->parent_ != nullptr || child->FindTree(this) != 0) {
        return;
    }
    // The old child lives until the end of the method, so it can be unlinked first; its destructor
    // then finds no parent to detach from.
    const std::unique_ptr<CPlugTree> old = std::exchange(children_[index], std::unique_ptr<CPlugTree>(child));
    if (owningSolid_ != nullptr) {
        child->Generate(0);
    }
    ConnectAsChild(child, 1);
    DeconnectAsChild(old.get());
}

std::unique_ptr<CPlugTree> CPlugTree::DetachChild(u32 index)
{
    if (index >= children_.size()) {
        return nullptr;
    }
    // The last child takes the freed place.
    std::unique_ptr<CPlugTree> child = std::move(children_[index]);
    // Detaching index 1 from A, B, C, D leaves A, D, C. Any index held for the last child is stale
    // afterwards.
    if (index + 1 < children_.size()) {
        children_[index] = std::move(children_.back());
    }
    children_.pop_back();
    DeconnectAsChild(child.get());
    return child;
}

void CPlugTree::DeleteChild(u32 index) { DetachChild(index).reset(); }

std::unique_ptr<CPlugTree> CPlugTree::DetachChildPtr(CPlugTree* child)
{
    // For a child that is not in the list, OwnChildIndex gives the list's size, which DetachChild
    // rejects as out of range and answers with null.
    return child != nullptr ? DetachChild(OwnChildIndex(child)) : nullptr;
}

void CPlugTree::DeleteChildPtr(CPlugTree* child)
{
    const u32 index = GetChildIndex(child);
    if (index != InvalidEngineIndex) {
        DeleteChild(index);
    }
}

void CPlugTree::DeleteAllChilds()
{
    // The count is taken once and place 0 is emptied each time, the last child moving into it: A,
    // B, C becomes C, B, then B, then nothing.
    const u32 count = OwnChildCount();
    for (u32 i = 0; i < count; ++i) {
        DeleteChild(0);
    }
}

void CPlugTree::DeleteAllVolatileChilds()
{
    u32 i = 0;
    while (i < GetChildCount()) {
        CPlugTree* child = GetChild(i);
        if (child != nullptr && child->IsVolatileChild()) {
            // The index stays put because the last child has just moved into this place and must
            // be tested too. From R, V1, V2, deleting V1 at 1 brings V2 to 1, and the next pass
            // deletes it.
            DeleteChild(i);
        } else {
            ++i;
        }
    }
}

CPlugTree* CPlugTree::CreateChildFromVisual(CPlugVisual* visual)
{
    auto child = std::make_unique<CPlugTree>();
    if (visual != nullptr) {
        // The new node has no shader, so passing none makes SetVisual create one; the final 0
        // skips setting its default properties.
        child->SetVisual(visual, nullptr, nullptr, 0);
    }
    CPlugTree* result = child.get();
    AddOwnedChild(std::move(child));
    return result->parent_ == this ? result : nullptr;
}

// ---- rooted test and counts ----

void CPlugTree::SetIsRooted(int value)
{
    state_.rooted = value != 0;
    // A node that becomes rooted may bring an id already in use, so the solid is asked to sort
    // them out. Clearing the flag does not involve the solid.
    if (value != 0 && owningSolid_ != nullptr) {
        owningSolid_->MakeTreeIdsUnique();
    }
}

u32 CPlugTree::GetVolatileChildCount() const
{
    return static_cast<u32>(
        std::count_if(children_.begin(), children_.end(), [](const std::unique_ptr<CPlugTree>& c) { return c->IsVolatileChild(); }));
}

u32 CPlugTree::GetRootedChildCount() const
{
    return static_cast<u32>(std::count_if(children_.begin(), children_.end(),
                                          [](const std::unique_ptr<CPlugTree>& c) { return c != nullptr && c->GetIsRooted() != 0; }));
}

u32 CPlugTree::GetRecursiveTreeCount(int requireVisible, int requireRooted) const
{
    // A node that fails the test cuts off its whole subtree: with requireRooted, rooted nodes
    // below a volatile one are not counted. A node without a parent passes as rooted whatever its
    // flag.
    if ((requireRooted != 0 && GetIsRooted() == 0) || (requireVisible != 0 && !state_.visible)) {
        return 0;
    }
    u32 count = 1;
    const u32 childCount = GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        if (const CPlugTree* child = GetChild(i)) {
            count += child->GetRecursiveTreeCount(requireVisible, requireRooted);
        }
    }
    return count;
}

// lastVisualMipOnly has no effect at this level; it is only handed on to the children.
u32 CPlugTree::GetRecursiveVertexCount(int requireVisible, int lastVisualMipOnly) const
{
    if (requireVisible != 0 && !state_.visible) {
        return 0;
    }
    u32 count = visual_ ? visual_->GetTotalVertexCount() : 0;
    const u32 childCount = GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        const CPlugTree* child = GetChild(i);
        if (child != nullptr && (requireVisible == 0 || child->state_.visible)) {
            count += child->GetRecursiveVertexCount(requireVisible, lastVisualMipOnly);
        }
    }
    return count;
}

// ---- propagation ----

void CPlugTree::PropagateVisibleToSubtree(bool visible)
{
    state_.visible = visible;
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        if (CPlugTree* child = GetChild(i)) {
            child->PropagateVisibleToSubtree(visible);
        }
    }
}

void CPlugTree::PropagateShadowCasterToSubtree(bool castsShadows)
{
    state_.castsShadows = castsShadows;
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        if (CPlugTree* child = GetChild(i)) {
            child->PropagateShadowCasterToSubtree(castsShadows);
        }
    }
}

void CPlugTree::ApplyDecorationFlags(bool visible, bool castsShadows, bool collision, bool propagateVisibleToChildren,
                                     bool propagateCasterToChildren)
{
    state_.visible = visible;
    state_.castsShadows = castsShadows;
    if (propagateVisibleToChildren) {
        PropagateVisibleToSubtree(visible);
    }
    if (propagateCasterToChildren) {
        PropagateShadowCasterToSubtree(castsShadows);
    }
    // Unlike the other two flags, collision is not passed down to children; enabling it reaches up
    // to the ancestors instead.
    SetCollisionEnabled(collision);
}

// ---- generators ----

void CPlugTree::Generate(int flags)
{
    if (generator_) {
        const bool solidGenerator = dynamic_cast<CPlugTreeGenSolid*>(generator_.Get()) != nullptr;
        // Nonzero flags force a rebuild. Otherwise a generator runs only for a node with neither
        // visual nor volatile children, but a CPlugTreeGenSolid runs whenever there is a rooted
        // child, so its copy follows changes in the originals.
        if (flags != 0 || (!visual_ && GetVolatileChildCount() == 0) ||
            (solidGenerator && GetRootedChildCount() >= 1)) {
            // The generator may drop its last other holder while it works.
            const CMwNodRef<CPlugTreeGenerator> keep = generator_;
            keep->GenerateTree(this);
            UpdateBoundingBox(1);
        }
    }
    // The count is read after generation and again on each pass, so freshly generated children are
    // visited as well.
    for (u32 i = 0; i < GetChildCount(); ++i) {
        if (CPlugTree* child = GetChild(i)) {
            child->Generate(flags);
        }
    }
}

// With updateGeneratorLinks set, the old generator cleans up and the new one generates at once.
// Without it, a new generator still has the old one clean up but generates nothing yet, and a null
// one keeps the generated children as ordinary rooted nodes.
void CPlugTree::SetGenerator(CPlugTreeGenerator* generator, int updateGeneratorLinks)
{
    // Holds the new generator through the cleanup, which might otherwise release the last
    // reference to it.
    const CMwNodRef<CPlugTreeGenerator> keep(generator);
    if (generator_ && (updateGeneratorLinks != 0 || generator != nullptr)) {
        const CMwNodRef<CPlugTreeGenerator> old = generator_;
        old->CleanTree(this);
    }
    if (updateGeneratorLinks == 0 && generator == nullptr && generator_) {
        // Ids must be cleared first: this walk finds its nodes by their unset rooted flag, which
        // the next call sets.
        RecursiveSetUnassigned();
        RecursiveSetRooted();
    }
    generator_.MwSetNod(generator);
    if (generator_ && updateGeneratorLinks != 0) {
        generator_->GenerateTree(this);
    }
}

void CPlugTree::RecursiveSetUnassigned()
{
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        if (child != nullptr && !child->state_.rooted) {
            // Clears ids copied from the originals, so they do not clash once these nodes become
            // rooted. The walk stops at rooted children and leaves this node's own id alone.
            child->SetPlugId(CMwId());
            child->RecursiveSetUnassigned();
        }
    }
}

void CPlugTree::RecursiveSetRooted()
{
    SetIsRooted(1);
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        // A child that is already rooted is not entered, so volatile nodes beneath it keep their
        // state.
        if (child != nullptr && !child->state_.rooted) {
            child->RecursiveSetRooted();
        }
    }
}
