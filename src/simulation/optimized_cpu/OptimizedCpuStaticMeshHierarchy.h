#pragma once

#include "engine/core/Types.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"

#include <cstddef>
#include <vector>

// The checks and derived streams of a mesh octree that a triangle sidecar
// is built from. Each answers false instead of throwing.
namespace optimized_cpu_static_mesh_hierarchy {

// Depth of every cell (0 for the root) and the greatest depth, after
// checking that the cells form one pre-order tree: an internal root spanning
// every cell, leaves of one entry, internal cells of at least two, no
// subtree past its parent's end, no depth above 255. depths may be null.
bool BuildTraversalDepths(const GmMeshOctreeCell* cells, std::size_t count, std::vector<u8>* depths,
                          std::size_t* maximumDepth);

// Groups of up to four consecutive depth-2 siblings under every depth-1
// cell, each certified by bounded member boxes; sets the packet cells'
// group ordinals.
bool BuildPacketGroups(std::vector<OptimizedCpuStaticMeshPacketCell>* packetCells, const std::vector<u8>& depths,
                       std::vector<OptimizedCpuStaticMeshPacketGroup>* groups);

// Every cell's box lies within its parent's, up to a small slack, so a grid
// that ignores the cells above a leaf loses nothing a walk would find.
bool HasGridCompatibleHierarchy(const GmMeshOctreeCell* cells, std::size_t count);

// Zero of either sign, or 2^-60 <= |v| < 2^61: far from overflow and from
// subnormal operands.
bool IsBoundedPacketGroupFloat(float value);
bool IsBoundedPacketGroupBounds(const GmBoxAligned& bounds);

}  // namespace optimized_cpu_static_mesh_hierarchy

// Validates cells by the depth rules above and reports their greatest depth.
bool MeasureOptimizedCpuStaticMeshTraversalDepth(const GmMeshOctreeCell* cells, std::size_t count,
                                                 std::size_t* maximumDepth) noexcept;
