#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// The surface nodes of a moving tree in the static walk's order (children
// first), each with its walk ordinal, its composed placement and its
// collision box, gathered once for all the static passes of one detection:
// each target group walks the same tree from the same location, and nothing
// the walk reads changes between passes, so the composed bits are the same
// (and so are the flags they raise, already raised by the first pass). A
// gather from another tree or from a location that differs in any bit starts
// afresh. Every node with a world box is composed, as the walk composes it.
class OptimizedCpuMovingTreeSurfaces {
public:
    // The cars' trees have a handful of surfaces; the list is built per detection.
    static constexpr u32 Capacity = 16;

    struct Node {
        CPlugTree* tree;
        const CPlugSurface* surface;
        u32 ordinal;
        GmIso4 placement;
        GmBoxAligned box;
    };

    // Provided, so that even a value-initialised list leaves its storage raw.
    OptimizedCpuMovingTreeSurfaces() noexcept {}

    // False when the tree holds more surfaces than the capacity: the caller
    // walks the tree itself.
    bool Gather(CPlugTree* root, const GmIso4& location)
    {
        if (gathered_ && root == root_ && std::memcmp(&location, &location_, sizeof(GmIso4)) == 0) {
            return fits_;
        }
        gathered_ = true;
        root_ = root;
        location_ = location;
        count_ = 0;
        u32 counter = 0;
        fits_ = GatherNode(optimized_cpu_inline_packed_iso::Hold(location), root, counter);
        return fits_;
    }

    const Node* begin() const noexcept { return Nodes(); }
    const Node* end() const noexcept { return Nodes() + count_; }
    u32 Count() const noexcept { return count_; }

private:
    static_assert(sizeof(GmIso4) == 12 * sizeof(float), "locations are compared by their bytes");
    static_assert(std::is_trivially_destructible_v<Node>);

    using HeldIso = optimized_cpu_inline_packed_iso::HeldIso;

    const Node* Nodes() const noexcept { return std::launder(reinterpret_cast<const Node*>(storage_)); }

    // The walk's order and ordinals: a node takes its number before its
    // world-box test, and a node without one hands none to its subtree.
    // Placements go down the tree held, and are stored only into the list.
    bool GatherNode(const HeldIso& parentIso, CPlugTree* node, u32& counter)
    {
        if (node == nullptr) {
            return true;
        }
        const u32 ordinal = counter++;
        if (!node->HasWorldBox()) {
            return true;
        }
        const HeldIso placement = Place(*node, parentIso);
        if (node->ListsOnlyOwnChildren()) {
            for (const std::unique_ptr<CPlugTree>& child : node->OwnChildren()) {
                if (!GatherChild(placement, child.get(), counter)) {
                    return false;
                }
            }
        } else {
            const u32 childCount = node->GetChildCount();
            for (u32 i = 0; i < childCount; ++i) {
                if (!GatherChild(placement, node->GetChild(i), counter)) {
                    return false;
                }
            }
        }
        return AddSurface(*node, ordinal, placement, parentIso);
    }

    // A plain leaf, what most children are, is gathered in its parent's loop
    // rather than in a call of its own, with the same steps.
    [[gnu::always_inline]] bool GatherChild(const HeldIso& parentIso, CPlugTree* child, u32& counter)
    {
        if (child == nullptr || !child->ListsOnlyOwnChildren() || !child->OwnChildren().empty()) {
            return GatherNode(parentIso, child, counter);
        }
        const u32 ordinal = counter++;
        if (!child->HasWorldBox()) {
            return true;
        }
        return AddSurface(*child, ordinal, Place(*child, parentIso), parentIso);
    }

    // The node's ComposeCollisionIso, packed.
    [[gnu::always_inline]] static HeldIso Place(const CPlugTree& node, const HeldIso& parentIso)
    {
        if (node.HasLocalTransform()) {
            return optimized_cpu_inline_packed_iso::Composed(node.LocalIso(), parentIso);
        }
        return parentIso;
    }

    // The node's surface with its GetTransformedCollisionBox, packed; false
    // when the list is full.
    [[gnu::always_inline]] bool AddSurface(CPlugTree& node, u32 ordinal, const HeldIso& placement,
                                           const HeldIso& parentIso)
    {
        const CPlugSurface* surface = CPlugSurface::Of(node.Surface());
        if (surface == nullptr) {
            return true;
        }
        if (count_ == Capacity) {
            return false;
        }
        ::new (static_cast<void*>(storage_ + count_ * sizeof(Node)))
            Node{&node, surface, ordinal, optimized_cpu_inline_packed_iso::Stored(placement),
                 optimized_cpu_inline_packed_iso::Transformed(node.Box(), parentIso)};
        ++count_;
        return true;
    }

    bool gathered_ = false;
    bool fits_ = false;
    const CPlugTree* root_ = nullptr;
    GmIso4 location_;
    u32 count_ = 0;
    // Raw until a gather writes a node: the list is built for every
    // detection and holds a handful of nodes.
    alignas(Node) unsigned char storage_[Capacity * sizeof(Node)];
};
