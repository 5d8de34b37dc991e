#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"
#include "engine/physics/collision/SphereTriangleQuery.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

#include <cstddef>
#include <type_traits>

// One mesh triangle with the edge data the sphere test would otherwise
// recompute for every query, in the same binary32 operations.
struct OptimizedCpuStaticMeshTriangleData {
    GmVec3 vertices[3];
    // Edge i runs from vertex i to vertex i + 1 (vertex 0 after 2).
    GmVec3 edgeDirections[3];
    GmVec3 edgeNormals[3];
    GmVec3 normal;
    // Not normalised.
    GmVec3 geometricNormal;
    GmLocalMaterialIndex material;
};

// The stored edges, as the triangle test asks for them.
struct StoredTriangleEdges {
    const OptimizedCpuStaticMeshTriangleData& triangle;

    const GmVec3& Direction(u32 i, const GmVec3&, const GmVec3&) const { return triangle.edgeDirections[i]; }
    const GmVec3& Normal(u32 i, const GmVec3&, const GmVec3&) const { return triangle.edgeNormals[i]; }
};

// test's sphere against the stored triangle: the test's own steps with the
// edges read, not recomputed.
template <typename SphereTriangleTest>
int CollideStoredTriangle(const SphereTriangleTest& test, const OptimizedCpuStaticMeshTriangleData& triangle)
{
    return test.CollideTriangleWithEdges(triangle.vertices[0], triangle.vertices[1], triangle.vertices[2],
                                         StoredTriangleEdges{triangle});
}

// One octree leaf as a direct posting; postings keep cell order.
struct OptimizedCpuStaticMeshDirectTrianglePosting {
    GmBoxAligned bounds;
    u32 triangleIndex = 0;
};

static_assert(std::is_standard_layout_v<OptimizedCpuStaticMeshDirectTrianglePosting>);
static_assert(offsetof(OptimizedCpuStaticMeshDirectTrianglePosting, triangleIndex) == sizeof(GmBoxAligned));
static_assert(sizeof(OptimizedCpuStaticMeshDirectTrianglePosting) == sizeof(GmBoxAligned) + 4);

// Everything the packet traversal reads of one octree cell, in one gapless
// record.
struct OptimizedCpuStaticMeshPacketCell {
    GmBoxAligned bounds;
    u32 subtreeEntryCount = 1;
    // 0 for an internal cell.
    u32 triangleIndex = 0;
    u8 depth = 0;
    u8 containsTriangle = 0;
    // One-based index of the packet group starting here; 0 for none.
    u16 packetGroupOrdinal = 0;

    bool ContainsTriangle() const { return containsTriangle != 0; }
};

static_assert(sizeof(OptimizedCpuStaticMeshPacketCell) == 36);
static_assert(alignof(OptimizedCpuStaticMeshPacketCell) == alignof(GmBoxAligned));

// A conservative certificate over two to four consecutive sibling subtrees
// at depth 2: a traversal that proves every query box misses it may skip
// subtreeEntryCount cells at once.
struct OptimizedCpuStaticMeshPacketGroup {
    GmVec4 minimumCenter;
    GmVec4 maximumCenter;
    GmVec3 maximumHalfExtents;
    u32 subtreeEntryCount = 0;
};

static_assert(sizeof(OptimizedCpuStaticMeshPacketGroup) == 48);
static_assert(alignof(OptimizedCpuStaticMeshPacketGroup) == 4);

// Pointers into a sidecar and its mesh, for the packet traversal.
struct OptimizedCpuStaticMeshTriangleHierarchyView {
    const GmMeshOctreeCell* cells = nullptr;
    const u8* depths = nullptr;
    const OptimizedCpuStaticMeshPacketCell* packetCells = nullptr;
    const OptimizedCpuStaticMeshPacketGroup* packetGroups = nullptr;
    std::size_t count = 0;
    std::size_t packetGroupCount = 0;
    std::size_t maximumTraversalDepth = 0;
};
