/*
 * Checks that a flat array of cells forms a sound tree over a mesh's triangles. An inner cell is
 * followed directly by its subtree, so a cell's entry count is also the step to its next sibling.
 * The entry function settles empty input and the root's shape; the validator then walks the array
 * with an explicit stack, testing ranges, boxes and leaves, and last that no triangle was left
 * out. The first failure ends the check with false.
 */
#include "engine/physics/geometry/ArchivedMeshOctree.h"

#include "engine/core/math/FiniteValues.h"

#include <vector>

namespace archived_mesh_octree_detail {

// The box's corners pushed out by the tolerance, so contents that overshoot by less than that
// still pass. A NaN coordinate fails its comparisons in Holds.
struct WidenedBox {
    GmVec3 low;
    GmVec3 high;

    explicit WidenedBox(const GmBoxAligned& box)
        : low{(box.center.x - box.halfExtents.x) - kArchivedBoundsTolerance,
              (box.center.y - box.halfExtents.y) - kArchivedBoundsTolerance,
              (box.center.z - box.halfExtents.z) - kArchivedBoundsTolerance},
          high{(box.center.x + box.halfExtents.x) + kArchivedBoundsTolerance,
               (box.center.y + box.halfExtents.y) + kArchivedBoundsTolerance,
               (box.center.z + box.halfExtents.z) + kArchivedBoundsTolerance}
    {
    }

    bool Holds(const GmVec3& p) const
    {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
    }

    bool Holds(const GmBoxAligned& box) const
    {
        const GmVec3& c = box.center;
        const GmVec3& h = box.halfExtents;
        return c.x - h.x >= low.x && c.x + h.x <= high.x && c.y - h.y >= low.y && c.y + h.y <= high.y
               && c.z - h.z >= low.z && c.z + h.z <= high.z;
    }
};

bool IsValidBox(const GmBoxAligned& box)
{
    // Zero extents pass, so a flat box is valid; a negative one would swap the low and high
    // corners.
    return FiniteValues::IsFinite(box.center) && FiniteValues::IsFinite(box.halfExtents) && box.halfExtents.x >= 0.0f
           && box.halfExtents.y >= 0.0f && box.halfExtents.z >= 0.0f;
}

// An inner cell whose children are being checked one after the other.
struct OpenCell {
    u32 index;
    // One past the last cell of the subtree; the children are done when nextChild reaches it.
    u32 end;
    u32 nextChild;
};

class Validator {
public:
    Validator(std::span<const GmVec3> vertices, std::span<const GmSurfMeshTriangle> triangles,
              std::span<const SMeshOctreeCell> cells)
        : vertices_(vertices), triangles_(triangles), cells_(cells), referenced_(triangles.size(), false)
    {
    }

    bool Run()
    {
        const u32 cellCount = static_cast<u32>(cells_.size());
        if (!CheckCell(0, cellCount)) {
            return false;
        }
        while (!open_.empty()) {
            OpenCell& parent = open_.back();
            if (parent.nextChild >= parent.end) {
                if (parent.nextChild != parent.end) {
                    return false;
                }
                open_.pop_back();
                continue;
            }
            const u32 child = parent.nextChild;
            if (!WidenedBox(cells_[parent.index].Bounds()).Holds(cells_[child].Bounds())) {
                return false;
            }
            // The parent's cursor moves first: CheckCell may open the child.
            const u32 end = parent.end;
            // Opening the child pushes onto open_, which may reallocate and leave parent dangling,
            // so parent is not touched after the call.
            parent.nextChild = child + cells_[child].SubtreeEntryCount();
            if (!CheckCell(child, end)) {
                return false;
            }
        }
        for (bool seen : referenced_) {
            if (!seen) {
                return false;
            }
        }
        return true;
    }

private:
    // Checks cell i within a range ending at end; a leaf is done here, an
    // inner cell is opened for its children.
    bool CheckCell(u32 i, u32 end)
    {
        const u32 cellCount = static_cast<u32>(cells_.size());
        if (i >= end || i >= cellCount) {
            return false;
        }
        const SMeshOctreeCell& cell = cells_[i];
        const u32 n = cell.SubtreeEntryCount();
        // Since i < end holds by now, end - i cannot wrap. A subtree must stay inside its
        // parent's: with i 3 and end 5, n may be 1 or 2.
        if (n == 0 || n > end - i || n > cellCount - i || !IsValidBox(cell.Bounds())) {
            return false;
        }
        if (!cell.ContainsTriangle()) {
            if (n == 1) {
                return false;
            }
            // With i 0 and n 5 this opens {0, 5, 1}; if cell 1 is a leaf and cell 2 has count 3,
            // the cursor goes 1, 2, 5 and the cell is closed.
            open_.push_back({i, i + n, i + 1});
            return true;
        }
        const u32 t = cell.TriangleIndex();
        // A leaf is a subtree of one entry, and a triangle may belong to one leaf only.
        if (n != 1 || t >= triangles_.size() || referenced_[t]) {
            return false;
        }
        const WidenedBox box(cell.Bounds());
        for (u32 index : triangles_[t].vertexIndex) {
            if (!box.Holds(vertices_[index])) {
                return false;
            }
        }
        referenced_[t] = true;
        return true;
    }

    std::span<const GmVec3> vertices_;
    std::span<const GmSurfMeshTriangle> triangles_;
    std::span<const SMeshOctreeCell> cells_;
    std::vector<bool> referenced_;
    std::vector<OpenCell> open_;
};

}  // namespace archived_mesh_octree_detail

bool IsValidArchivedMeshOctree(std::span<const GmVec3> vertices, std::span<const GmSurfMeshTriangle> triangles,
                               std::span<const SMeshOctreeCell> cells)
{
    if (triangles.empty()) {
        return cells.empty();
    }
    // The root must be an inner cell spanning the whole array, so even a single triangle needs at
    // least two cells.
    if (cells.empty() || cells[0].ContainsTriangle() || cells[0].SubtreeEntryCount() != cells.size()) {
        return false;
    }
    return archived_mesh_octree_detail::Validator(vertices, triangles, cells).Run();
}
