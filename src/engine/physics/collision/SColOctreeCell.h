#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/geometry/GmOctree.h"

#include <optional>

class CHmsCorpus;
class CPlugSurface;
class CPlugTree;

// One cell of a collision group's static tree: a flat pre-order array in
// which cell i's subtree is the SubtreeEntryCount cells that start at it.
// Leaves carry one static surface with its world location; the surface, its
// tree node and its corpus must outlive the tree (the group rebuilds the
// tree whenever a static corpus leaves).
class CHmsCollisionManager::SColOctreeCell {
public:
    struct StaticSurface {
        GmIso4 location;
        const CPlugSurface* surface = nullptr;
        CPlugTree* tree = nullptr;
        CHmsCorpus* corpus = nullptr;
    };

    SColOctreeCell() = default;

    static SColOctreeCell Branch(const GmBoxAligned& bounds)
    {
        SColOctreeCell cell;
        cell.bounds_ = bounds;
        return cell;
    }
    static SColOctreeCell Surface(const GmBoxAligned& bounds, const GmIso4& location, const CPlugSurface& surface,
                                  CPlugTree& tree, CHmsCorpus& corpus)
    {
        SColOctreeCell cell = Branch(bounds);
        cell.surface_ = StaticSurface{location, &surface, &tree, &corpus};
        return cell;
    }

    // The root's box while a build runs, and the whole tree without
    // surfaces: the zero box, which a query touching the origin still meets.
    static GmBoxAligned BuildRootBounds() { return {}; }

    const GmBoxAligned& Bounds() const { return bounds_; }
    void SetBounds(const GmBoxAligned& bounds) { bounds_ = bounds; }
    u32 SubtreeEntryCount() const { return subtreeEntryCount_; }
    void SetSubtreeEntryCount(u32 count) { subtreeEntryCount_ = count; }

    bool ContainsSurface() const { return surface_.has_value(); }
    // Only on a leaf.
    const StaticSurface& SurfaceData() const { return *surface_; }

private:
    u32 subtreeEntryCount_ = 1;
    GmBoxAligned bounds_;
    std::optional<StaticSurface> surface_;
};

// The builder of the static trees: the mesh octree's, over these cells. A
// group builds it two-way, without depth, count or volume limits.
using CHmsStaticCollisionOctree = GmOctree<CHmsCollisionManager::SColOctreeCell>;
