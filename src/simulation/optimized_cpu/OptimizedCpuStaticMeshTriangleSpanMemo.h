#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBoundsLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include <cmath>
#include <cstddef>

// The grid's candidate triangles of one static mesh for a box around one
// moving shape, kept while the shape's query box stays inside it: a moving
// node meets the same mesh substep after substep from nearly the same place.
// The kept list names every triangle that the box's single-precision overlap
// test could accept, so it names every one that an inner box's could; each
// is still tested against the query box itself.
struct OptimizedCpuStaticMeshTriangleSpanMemo {
    // How far the kept box reaches past the query box it was made for.
    static constexpr float Margin = 4.0f;
    // Beyond this magnitude the margin no longer dwarfs the rounding of the
    // containment and overlap tests: such boxes ask the sidecar every time.
    static constexpr float MagnitudeLimit = 65536.0f;

    vantorel::simulation::OptimizedCpuBoxFaces faces;
    const u32* data = nullptr;
    std::size_t size = 0;
    bool kept = false;

    // The sidecar's candidate postings for the query box (the caller tests
    // each): the kept list while the box lies inside the kept box, else a
    // fresh list, kept when the grid gives one. False sends the caller to the
    // octree walk, as the sidecar's own answer does.
    bool CandidateSpan(const OptimizedCpuStaticMeshTriangleSidecar& triangles, const GmBoxAligned& query,
                       OptimizedCpuStaticUniformGrid::CandidateSpan* result) noexcept
    {
        return CandidateSpan(triangles, query, vantorel::simulation::OptimizedCpuBoxLanesOf(query), result);
    }

    // The same, for a caller that holds the query box's lanes.
    [[gnu::always_inline]] bool CandidateSpan(const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                              const GmBoxAligned& query,
                                              const vantorel::simulation::OptimizedCpuBoxLanes& queryLanes,
                                              OptimizedCpuStaticUniformGrid::CandidateSpan* result) noexcept
    {
        if (kept && faces.Hold(queryLanes)) {
            result->data = data;
            result->size = size;
            return true;
        }
        return Refill(triangles, query, result);
    }

private:
    static bool IsWithinLimit(float center, float halfExtent) noexcept
    {
        return std::fabs(center) + halfExtent <= MagnitudeLimit && halfExtent >= 0.0f;
    }

    [[gnu::noinline]] bool Refill(const OptimizedCpuStaticMeshTriangleSidecar& triangles, const GmBoxAligned& query,
                                  OptimizedCpuStaticUniformGrid::CandidateSpan* result) noexcept
    {
        kept = false;
        const GmVec3& c = query.center;
        const GmVec3& h = query.halfExtents;
        if (IsWithinLimit(c.x, h.x) && IsWithinLimit(c.y, h.y) && IsWithinLimit(c.z, h.z)) {
            GmBoxAligned wide = query;
            wide.halfExtents.x = h.x + Margin;
            wide.halfExtents.y = h.y + Margin;
            wide.halfExtents.z = h.z + Margin;
            OptimizedCpuStaticUniformGrid::CandidateSpan span;
            if (triangles.GridCandidateTriangleSpan(wide, &span)) {
                const GmVec3& w = wide.halfExtents;
                faces.Keep({c.x - w.x, c.y - w.y, c.z - w.z}, {c.x + w.x, c.y + w.y, c.z + w.z});
                data = span.data;
                size = span.size;
                kept = true;
                *result = span;
                return true;
            }
        }
        return triangles.DirectCandidateTriangleSpan(query, result);
    }
};
