#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBoundsLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticUniformGrid.h"

#include <cstddef>
#include <span>

// The triangles of mesh that a query's box may touch, each handed to
// triangleStep(index) in the order the mesh's octree walk reaches them. A
// direct span (from the memo or the sidecar's grid) stands in for the walk
// only where every cell's box holds its children's, so that it names exactly
// the leaves the walk would reach; otherwise the walk runs.
template <typename TriangleStep>
[[gnu::always_inline]] inline void ForEachCandidateTriangle(const GmBoxAligned& box,
                                                            const GmSurfMesh& mesh,
                                                            const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                                                            OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans,
                                                            const TriangleStep& triangleStep)
{
    if (staticTriangles != nullptr && staticTriangles->HasNestedCellBounds()) {
        // The box's lanes serve the memo's test and every posting's; the
        // queries store their box just before.
        const vantorel::simulation::OptimizedCpuBoxLanes lanes =
            vantorel::simulation::OptimizedCpuBoxLanesOfJustStored(box);
        OptimizedCpuStaticUniformGrid::CandidateSpan span;
        if (triangleSpans != nullptr ? triangleSpans->CandidateSpan(*staticTriangles, box, lanes, &span)
                                     : staticTriangles->DirectCandidateTriangleSpan(box, &span)) {
            for (std::size_t k = 0; k < span.size; ++k) {
                const OptimizedCpuStaticMeshDirectTrianglePosting& posting = staticTriangles->DirectTriangleAt(span.data[k]);
                if (vantorel::simulation::OptimizedCpuBoundsIntersect(lanes, posting.bounds)) {
                    triangleStep(posting.triangleIndex);
                }
            }
            return;
        }
    }
    const std::span<const SMeshOctreeCell> cells = mesh.OctreeCells();
    const u32 cellCount = static_cast<u32>(cells.size());
    u32 i = 0;
    while (i < cellCount) {
        const SMeshOctreeCell& cell = cells[i];
        if (!NativeBinary32BoundsIntersect(box, cell.Bounds())) {
            i += cell.SubtreeEntryCount();
            continue;
        }
        ++i;
        if (cell.ContainsTriangle()) {
            triangleStep(cell.TriangleIndex());
        }
    }
}
