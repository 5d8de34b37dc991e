#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"

#include <optional>

// One cell of a mesh's flat octree. Cells lie in pre-order: a cell's
// children follow it directly and its subtree is the SubtreeEntryCount
// cells that start at it, so the next sibling of cell i is at i + count.
class SMeshOctreeCell {
public:
    SMeshOctreeCell() = default;

    static SMeshOctreeCell Branch(const GmBoxAligned& bounds)
    {
        SMeshOctreeCell cell;
        cell.bounds_ = bounds;
        return cell;
    }
    static SMeshOctreeCell Triangle(const GmBoxAligned& bounds, u32 triangleIndex)
    {
        SMeshOctreeCell cell = Branch(bounds);
        cell.triangleIndex_ = triangleIndex;
        return cell;
    }

    // The root's box while a build runs: the null box, which the recursion
    // overwrites whenever there is anything to hold.
    static GmBoxAligned BuildRootBounds() { return {{}, {-1.0f, -1.0f, -1.0f}}; }

    const GmBoxAligned& Bounds() const { return bounds_; }
    void SetBounds(const GmBoxAligned& bounds) { bounds_ = bounds; }
    u32 SubtreeEntryCount() const { return subtreeEntryCount_; }
    void SetSubtreeEntryCount(u32 count) { subtreeEntryCount_ = count; }

    bool ContainsTriangle() const { return triangleIndex_.has_value(); }
    // Only on a leaf.
    u32 TriangleIndex() const { return *triangleIndex_; }

private:
    u32 subtreeEntryCount_ = 1;
    GmBoxAligned bounds_;
    std::optional<u32> triangleIndex_;
};

using GmMeshOctreeCell = SMeshOctreeCell;
