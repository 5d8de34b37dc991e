#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/backends/optimized/OptimizedCpuMovingSurfaceKind.h"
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
        // Asked once for all the passes of a detection.
        mutable OptimizedCpuMovingSurfaceKind kind;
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
        extentIsOrdered_ = fits_ && MeasureExtent();
        return fits_;
    }

    // The faces of a box around every gathered node's box: on each axis the
    // least centre minus extent and the greatest centre plus extent, the
    // values a containment test of a node's own box compares. False with no
    // node, or when one of those values is a NaN.
    bool Extent(GmVec3& low, GmVec3& high) const
    {
        low = extentLow_;
        high = extentHigh_;
        return extentIsOrdered_;
    }

    const Node* begin() const noexcept { return Nodes(); }
    const Node* end() const noexcept { return Nodes() + count_; }
    u32 Count() const noexcept { return count_; }

private:
    static_assert(sizeof(GmIso4) == 12 * sizeof(float), "locations are compared by their bytes");
    static_assert(std::is_trivially_destructible_v<Node>);

    using HeldIso = optimized_cpu_inline_packed_iso::HeldIso;

    bool MeasureExtent()
    {
        if (count_ == 0) {
            return false;
        }
#if VANTOREL_INLINE_PACKED_ISO
        using optimized_cpu_inline_packed_iso::LanesAt;
        __m128 low = _mm_setzero_ps();
        __m128 high = _mm_setzero_ps();
        __m128 unordered = _mm_setzero_ps();
        for (u32 i = 0; i < count_; ++i) {
            const float* box = &Nodes()[i].box.center.x;
            const __m128 center = LanesAt<0>(box);
            const __m128 halfExtents = LanesAt<1>(box + 2);
            const __m128 nodeLow = _mm_sub_ps(center, halfExtents);
            const __m128 nodeHigh = _mm_add_ps(center, halfExtents);
            unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(nodeLow, nodeHigh));
            low = i == 0 ? nodeLow : _mm_min_ps(low, nodeLow);
            high = i == 0 ? nodeHigh : _mm_max_ps(high, nodeHigh);
        }
        optimized_cpu_inline_packed_iso::Store(low, extentLow_);
        optimized_cpu_inline_packed_iso::Store(high, extentHigh_);
        return _mm_movemask_ps(unordered) == 0;
#else
        bool ordered = true;
        const auto faces = [&](float center, float halfExtent, float& low, float& high, bool first) {
            const float nodeLow = center - halfExtent;
            const float nodeHigh = center + halfExtent;
            ordered = ordered && nodeLow == nodeLow && nodeHigh == nodeHigh;
            low = first || nodeLow < low ? nodeLow : low;
            high = first || nodeHigh > high ? nodeHigh : high;
        };
        for (u32 i = 0; i < count_; ++i) {
            const GmBoxAligned& box = Nodes()[i].box;
            faces(box.center.x, box.halfExtents.x, extentLow_.x, extentHigh_.x, i == 0);
            faces(box.center.y, box.halfExtents.y, extentLow_.y, extentHigh_.y, i == 0);
            faces(box.center.z, box.halfExtents.z, extentLow_.z, extentHigh_.z, i == 0);
        }
        return ordered;
#endif
    }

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
        Node* added = ::new (static_cast<void*>(storage_ + count_ * sizeof(Node)))
            Node{&node, surface, ordinal, optimized_cpu_inline_packed_iso::Stored(placement),
                 optimized_cpu_inline_packed_iso::Transformed(node.Box(), parentIso),
                 OptimizedCpuMovingSurfaceKind(*surface)};
        // Asked here, where the nodes' asks overlap one another and the
        // gather's arithmetic, rather than one after another in the walk.
        added->kind.Get();
        ++count_;
        return true;
    }

    bool gathered_ = false;
    bool fits_ = false;
    const CPlugTree* root_ = nullptr;
    GmIso4 location_;
    u32 count_ = 0;
    bool extentIsOrdered_ = false;
    GmVec3 extentLow_;
    GmVec3 extentHigh_;
    // Raw until a gather writes a node: the list is built for every
    // detection and holds a handful of nodes.
    alignas(Node) unsigned char storage_[Capacity * sizeof(Node)];
};
