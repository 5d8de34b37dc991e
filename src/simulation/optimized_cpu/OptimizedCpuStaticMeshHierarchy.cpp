/*
 * Validates a mesh octree stored as a flat pre-order array and derives the streams a packet
 * traversal uses to skip cells. Each cell's subtree is the run of entries starting at it, so the
 * functions replace recursion with a forward scan, two of them keeping a stack of open subtree
 * ends. BuildTraversalDepths comes first: BuildPacketGroups needs its depths and relies on the
 * nesting it has checked. HasGridCompatibleHierarchy is a separate pass over the same cells that
 * also compares boxes.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshHierarchy.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace optimized_cpu_static_mesh_hierarchy {

namespace hierarchy_detail {

constexpr std::size_t ReservedStackDepth = 32;
// Depths are stored as u8, so 255 is the greatest that fits.
constexpr std::size_t MaximumOpenEnds = 255;
constexpr std::size_t PacketGroupWidth = 4;
constexpr u8 PacketParentDepth = 1;
constexpr u8 PacketChildDepth = 2;
// Group ordinals are one-based u16 values with 0 for none, which leaves 65535 usable.
constexpr std::size_t MaximumPacketGroups = 65535;

struct OpenParent {
    std::size_t end = 0;
    GmBoxAligned bounds;
};

// Works in double, where these sums of finite floats cannot overflow. The slack is 16 float
// epsilons times the size of the operands: for two boxes at 0 with half extent 1 the scale is 3
// and the slack about 5.7e-6, so a child reaching 1.000005 still passes.
bool AxisContains(float parentCenter, float parentHalf, float childCenter, float childHalf)
{
    const double pc = static_cast<double>(parentCenter);
    const double ph = static_cast<double>(parentHalf);
    const double cc = static_cast<double>(childCenter);
    const double ch = static_cast<double>(childHalf);
    // Without this check an infinite parent half extent would contain any finite child.
    if (!std::isfinite(pc) || !std::isfinite(ph) || !std::isfinite(cc) || !std::isfinite(ch) || ph < 0.0
        || ch < 0.0) {
        return false;
    }
    const double scale = std::fabs(pc) + ph + std::fabs(cc) + ch + 1.0;
    const double slack = 16.0 * 0x1p-23 * scale;
    return pc - ph - slack <= cc - ch && cc + ch <= pc + ph + slack;
}

bool BoundsContain(const GmBoxAligned& parent, const GmBoxAligned& child)
{
    return AxisContains(parent.center.x, parent.halfExtents.x, child.center.x, child.halfExtents.x)
        && AxisContains(parent.center.y, parent.halfExtents.y, child.center.y, child.halfExtents.y)
        && AxisContains(parent.center.z, parent.halfExtents.z, child.center.z, child.halfExtents.z);
}

// Grows the certificate only on a strict change.
void IncludePacketGroupBounds(OptimizedCpuStaticMeshPacketGroup& group, const GmBoxAligned& bounds, bool first)
{
    const GmVec3& c = bounds.center;
    const GmVec3& h = bounds.halfExtents;
    if (first) {
        group.minimumCenter = {c.x, c.y, c.z, 0.0f};
        group.maximumCenter = {c.x, c.y, c.z, 0.0f};
        group.maximumHalfExtents = h;
        return;
    }
    // Centres and half extents are tracked apart, so the group's box may exceed the union of its
    // members: x centres 1 and 5 with halves 2 and 1 give 1 - 2 = -1 to 5 + 2 = 7, where the
    // members end at 6.
    if (c.x < group.minimumCenter.x) group.minimumCenter.x = c.x;
    if (c.y < group.minimumCenter.y) group.minimumCenter.y = c.y;
    if (c.z < group.minimumCenter.z) group.minimumCenter.z = c.z;
    if (c.x > group.maximumCenter.x) group.maximumCenter.x = c.x;
    if (c.y > group.maximumCenter.y) group.maximumCenter.y = c.y;
    if (c.z > group.maximumCenter.z) group.maximumCenter.z = c.z;
    if (h.x > group.maximumHalfExtents.x) group.maximumHalfExtents.x = h.x;
    if (h.y > group.maximumHalfExtents.y) group.maximumHalfExtents.y = h.y;
    if (h.z > group.maximumHalfExtents.z) group.maximumHalfExtents.z = h.z;
}

}  // namespace hierarchy_detail

// The stack holds the end index of each subtree still open, outermost first, so its size at a cell
// is that cell's depth. Four cells with subtree counts 4, 3, 1, 1 get depths 0, 1, 2, 2 and a
// greatest depth of 2. On false, maximumDepth is untouched and depths may be partly filled.
bool BuildTraversalDepths(const GmMeshOctreeCell* cells, std::size_t count, std::vector<u8>* depths,
                          std::size_t* maximumDepth)
{
    if (maximumDepth == nullptr) {
        return false;
    }
    try {
        if (depths != nullptr) {
            depths->clear();
        }
        // An empty mesh succeeds before cells is looked at, so cells may be null here.
        if (count == 0) {
            *maximumDepth = 0;
            return true;
        }
        if (cells == nullptr || cells[0].ContainsTriangle() || cells[0].SubtreeEntryCount() != count) {
            return false;
        }
        if (depths != nullptr) {
            depths->reserve(count);
        }
        std::vector<std::size_t> ends;
        ends.reserve(hierarchy_detail::ReservedStackDepth);
        std::size_t deepest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Several subtrees can end at the same index, hence a loop.
            while (!ends.empty() && ends.back() == i) {
                ends.pop_back();
            }
            if (!ends.empty() && ends.back() < i) {
                return false;
            }
            if (ends.size() > hierarchy_detail::MaximumOpenEnds) {
                return false;
            }
            if (depths != nullptr) {
                depths->push_back(static_cast<u8>(ends.size()));
            }
            const GmMeshOctreeCell& cell = cells[i];
            const std::size_t subtree = cell.SubtreeEntryCount();
            if (cell.ContainsTriangle()) {
                if (subtree != 1) {
                    return false;
                }
                continue;
            }
            if (subtree < 2 || subtree > count - i) {
                return false;
            }
            const std::size_t end = i + subtree;
            if (!ends.empty() && end > ends.back()) {
                return false;
            }
            ends.push_back(end);
            deepest = std::max(deepest, ends.size());
        }
        // The scan stops before index count, so subtrees ending there, the root among them, are
        // still open.
        while (!ends.empty() && ends.back() == count) {
            ends.pop_back();
        }
        if (!ends.empty()) {
            return false;
        }
        // The deepest open end counts the cells below it, one level down.
        *maximumDepth = deepest;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IsBoundedPacketGroupFloat(float value)
{
    const u32 bits = std::bit_cast<u32>(value);
    if ((bits & 0x7FFFFFFFu) == 0) {
        return true;
    }
    const u32 exponent = (bits >> 23) & 0xFFu;
    return exponent >= 67 && exponent <= 187;
}

bool IsBoundedPacketGroupBounds(const GmBoxAligned& bounds)
{
    const GmVec3& c = bounds.center;
    const GmVec3& h = bounds.halfExtents;
    // A half extent of -0.0 is refused here, though the float check alone would accept it.
    const u32 signs = (std::bit_cast<u32>(h.x) | std::bit_cast<u32>(h.y) | std::bit_cast<u32>(h.z)) & 0x80000000u;
    return signs == 0 && IsBoundedPacketGroupFloat(c.x) && IsBoundedPacketGroupFloat(c.y)
        && IsBoundedPacketGroupFloat(c.z) && IsBoundedPacketGroupFloat(h.x) && IsBoundedPacketGroupFloat(h.y)
        && IsBoundedPacketGroupFloat(h.z);
}

// Steps from sibling to sibling by subtree count, so members are whole subtrees. Nine leaves under
// a cell at index 1 sit at 2 to 10 and can give groups at 2 and 6; the ninth is left alone.
// Subtree counts must be nonzero and nested. Cells that start no group keep the ordinal they came
// with, so it must be 0 on entry.
bool BuildPacketGroups(std::vector<OptimizedCpuStaticMeshPacketCell>* packetCells, const std::vector<u8>& depths,
                       std::vector<OptimizedCpuStaticMeshPacketGroup>* groups)
{
    namespace detail = hierarchy_detail;
    if (packetCells == nullptr || groups == nullptr || packetCells->size() != depths.size()) {
        return false;
    }
    try {
        std::vector<OptimizedCpuStaticMeshPacketCell>& cells = *packetCells;
        const std::size_t count = cells.size();
        groups->clear();
        groups->reserve(std::min(count / detail::PacketGroupWidth, detail::MaximumPacketGroups));
        for (std::size_t parent = 0; parent < count; ++parent) {
            if (cells[parent].ContainsTriangle() || depths[parent] != detail::PacketParentDepth) {
                continue;
            }
            const std::size_t parentEnd = parent + cells[parent].subtreeEntryCount;
            std::size_t child = parent + 1;
            while (child < parentEnd) {
                const std::size_t first = child;
                OptimizedCpuStaticMeshPacketGroup group;
                std::size_t members = 0;
                bool bounded = true;
                while (child < parentEnd && members < detail::PacketGroupWidth) {
                    if (depths[child] != detail::PacketChildDepth) {
                        return false;
                    }
                    detail::IncludePacketGroupBounds(group, cells[child].bounds, members == 0);
                    if (bounded && !IsBoundedPacketGroupBounds(cells[child].bounds)) {
                        bounded = false;
                    }
                    ++members;
                    child += cells[child].subtreeEntryCount;
                }
                const std::size_t entryCount = child - first;
                // Failing a condition is no error: the cells just carry no ordinal. A lone member
                // already has its own box and subtree count to skip by.
                if (members >= 2 && bounded && entryCount <= 0xFFFFFFFFu
                    && groups->size() < detail::MaximumPacketGroups) {
                    group.subtreeEntryCount = static_cast<u32>(entryCount);
                    groups->push_back(group);
                    // The size after the push is the one-based ordinal.
                    cells[first].packetGroupOrdinal = static_cast<u16>(groups->size());
                }
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Tests each cell against its innermost open parent only. Unlike BuildTraversalDepths, it refuses
// an empty array and accepts a root that is a lone leaf.
bool HasGridCompatibleHierarchy(const GmMeshOctreeCell* cells, std::size_t count)
{
    namespace detail = hierarchy_detail;
    if (cells == nullptr || count == 0 || cells[0].SubtreeEntryCount() != count) {
        return false;
    }
    try {
        std::vector<detail::OpenParent> parents;
        parents.reserve(detail::ReservedStackDepth);
        for (std::size_t i = 0; i < count; ++i) {
            // Closed parents must go before the box test, or a cell would be compared with the box
            // of a subtree it is not in.
            while (!parents.empty() && parents.back().end == i) {
                parents.pop_back();
            }
            const GmMeshOctreeCell& cell = cells[i];
            if (!parents.empty() && !detail::BoundsContain(parents.back().bounds, cell.Bounds())) {
                return false;
            }
            const std::size_t subtree = cell.SubtreeEntryCount();
            if (cell.ContainsTriangle() && subtree != 1) {
                return false;
            }
            if (subtree > 1) {
                const std::size_t end = i + subtree;
                if (end > count || (!parents.empty() && end > parents.back().end)) {
                    return false;
                }
                parents.push_back({end, cell.Bounds()});
            }
        }
        while (!parents.empty() && parents.back().end == count) {
            parents.pop_back();
        }
        return parents.empty();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace optimized_cpu_static_mesh_hierarchy

// Null depths runs the full check without building the depth list. Allocation failure is caught
// inside, so it cannot reach the noexcept boundary.
bool MeasureOptimizedCpuStaticMeshTraversalDepth(const GmMeshOctreeCell* cells, std::size_t count,
                                                 std::size_t* maximumDepth) noexcept
{
    return optimized_cpu_static_mesh_hierarchy::BuildTraversalDepths(cells, count, nullptr, maximumDepth);
}
