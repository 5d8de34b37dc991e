#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "engine/physics/surface/GmSurfMeshTriangle.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBvh.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshHierarchy.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticUniformGrid.h"

#include <cstddef>
#include <vector>

class GmSurfMesh;

// Immutable data precomputed once for one static mesh: per-triangle edge
// data, a compact copy of the octree for the packet traversal, and a direct
// index (grid, else hierarchy) naming the triangles a box may touch. The
// mesh is not owned; it must outlive every use and keep its arrays.
class OptimizedCpuStaticMeshTriangleSidecar {
public:
    OptimizedCpuStaticMeshTriangleSidecar() = default;
    OptimizedCpuStaticMeshTriangleSidecar(OptimizedCpuStaticMeshTriangleSidecar&&) noexcept = default;
    OptimizedCpuStaticMeshTriangleSidecar& operator=(OptimizedCpuStaticMeshTriangleSidecar&&) noexcept = default;

    // Builds inside a deterministic scope only, and leaves the floating-point
    // environment as found. False, with the sidecar empty, when it declines.
    bool TryBuild(const GmSurfMesh& mesh) noexcept;
    void Clear() noexcept;

    // Built from this very mesh, whose arrays are still where and as long as
    // they were. Contents are not compared.
    bool IsFor(const GmSurfMesh& mesh) const noexcept;

    // No range checks: callers stay below the counts.
    const OptimizedCpuStaticMeshTriangleData& TriangleAt(u32 triangleIndex) const noexcept
    {
        return triangles_[triangleIndex];
    }
    const OptimizedCpuStaticMeshDirectTrianglePosting& DirectTriangleAt(u32 postingIndex) const noexcept
    {
        return directTrianglePostings_[postingIndex];
    }
    std::size_t DirectTriangleCount() const noexcept { return directTrianglePostings_.size(); }
    std::size_t MaximumTraversalDepth() const noexcept { return maximumTraversalDepth_; }

    // Ascending posting indices that may touch the box (the caller tests
    // each), from the grid or else the hierarchy. False sends the caller to
    // the octree walk. The hierarchy's span lives in its scratch storage.
    bool DirectCandidateTriangleSpan(const GmBoxAligned& query,
                                     OptimizedCpuStaticUniformGrid::CandidateSpan* result) const noexcept;

    // The grid's answer alone, whose span lives as long as the sidecar;
    // false whenever the grid gives none, and for a mesh whose triangles
    // reach past PostingMagnitudeLimit, whose overlap tests round too
    // coarsely for a list to serve boxes other than its own.
    bool GridCandidateTriangleSpan(const GmBoxAligned& query,
                                   OptimizedCpuStaticUniformGrid::CandidateSpan* result) const noexcept
    {
        return postingsWithinMagnitudeLimit_ && triangleGrid_.DirectCandidateSpan(query, result);
    }
    static constexpr float PostingMagnitudeLimit = 1048576.0f;

    bool TriangleHierarchyView(OptimizedCpuStaticMeshTriangleHierarchyView* view) const noexcept;

    // Every cell's box holds its children's: only then does every leaf a
    // direct span names lie where the octree walk reaches.
    bool HasNestedCellBounds() const noexcept { return nestedCellBounds_; }

private:
    const GmSurfMesh* sourceMesh_ = nullptr;
    const GmVec3* sourceVertices_ = nullptr;
    const GmSurfMeshTriangle* sourceTriangles_ = nullptr;
    const GmMeshOctreeCell* sourceCells_ = nullptr;
    std::size_t sourceVertexCount_ = 0;
    std::size_t sourceTriangleCount_ = 0;
    std::size_t sourceCellCount_ = 0;
    std::size_t maximumTraversalDepth_ = 0;
    bool nestedCellBounds_ = false;
    bool postingsWithinMagnitudeLimit_ = false;
    std::vector<u8> traversalDepths_;
    std::vector<OptimizedCpuStaticMeshPacketCell> packetCells_;
    std::vector<OptimizedCpuStaticMeshPacketGroup> packetGroups_;
    std::vector<OptimizedCpuStaticMeshTriangleData> triangles_;
    std::vector<OptimizedCpuStaticMeshDirectTrianglePosting> directTrianglePostings_;
    OptimizedCpuStaticUniformGrid triangleGrid_;
    OptimizedCpuStaticBvh triangleBvh_;
};
