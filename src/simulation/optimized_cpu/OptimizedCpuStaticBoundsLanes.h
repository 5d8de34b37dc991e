#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#endif

namespace vantorel::simulation {

static_assert(sizeof(GmBoxAligned) == 6 * sizeof(float) && offsetof(GmBoxAligned, halfExtents) == 3 * sizeof(float));

// A query box's centre and half extents, a register each, for the box tests
// the cached detection repeats against many boxes: each lane runs the scalar
// test's operations on its axis, and the fourth repeats the first, so it
// computes nothing the x lane does not. The answers are the scalar tests'
// for every input; all three axes are always computed.
struct OptimizedCpuBoxLanes {
#if defined(__SSE2__)
    __m128 center;
    __m128 halfExtents;
#else
    GmBoxAligned box;
#endif
};

[[gnu::always_inline]] inline OptimizedCpuBoxLanes OptimizedCpuBoxLanesOf(const GmBoxAligned& box)
{
#if defined(__SSE2__)
    // Both loads stay inside the box: x, y, z and the first extent, then z
    // and the three extents.
    const __m128 centerFirst = _mm_loadu_ps(&box.center.x);
    const __m128 extentsLast = _mm_loadu_ps(&box.center.z);
    return {_mm_shuffle_ps(centerFirst, centerFirst, _MM_SHUFFLE(0, 2, 1, 0)),
            _mm_shuffle_ps(extentsLast, extentsLast, _MM_SHUFFLE(1, 3, 2, 1))};
#else
    return {box};
#endif
}

// The same for a box the packed placements have just stored (the centre's
// four floats, then two extents and one): each load reads what one store
// wrote, where a load across two stores would wait for both to land.
[[gnu::always_inline]] inline OptimizedCpuBoxLanes OptimizedCpuBoxLanesOfJustStored(const GmBoxAligned& box)
{
#if defined(__SSE2__)
    const __m128 centerFirst = _mm_loadu_ps(&box.center.x);
    // An integer load, whose pointer type may alias the floats.
    const __m128 extentsXY = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&box.halfExtents.x)));
    const __m128 extentZX = _mm_unpacklo_ps(_mm_load_ss(&box.halfExtents.z), extentsXY);
    return {_mm_shuffle_ps(centerFirst, centerFirst, _MM_SHUFFLE(0, 2, 1, 0)), _mm_movelh_ps(extentsXY, extentZX)};
#else
    return {box};
#endif
}

// The low and high faces of a kept box, x repeated in the fourth place.
struct OptimizedCpuBoxFaces {
    float low[4] = {};
    float high[4] = {};

    void Keep(const GmVec3& lowFaces, const GmVec3& highFaces) noexcept
    {
        low[0] = lowFaces.x;
        low[1] = lowFaces.y;
        low[2] = lowFaces.z;
        low[3] = lowFaces.x;
        high[0] = highFaces.x;
        high[1] = highFaces.y;
        high[2] = highFaces.z;
        high[3] = highFaces.x;
    }

    // The box's own faces, centre minus and plus its half extents, lie
    // inside these on every axis; touching faces count as inside, a NaN
    // fails.
    [[gnu::always_inline]] bool Hold(const OptimizedCpuBoxLanes& box) const noexcept
    {
#if defined(__SSE2__)
        const __m128 boxLow = _mm_sub_ps(box.center, box.halfExtents);
        const __m128 boxHigh = _mm_add_ps(box.center, box.halfExtents);
        const __m128 inside =
            _mm_and_ps(_mm_cmpge_ps(boxLow, _mm_loadu_ps(low)), _mm_cmple_ps(boxHigh, _mm_loadu_ps(high)));
        return _mm_movemask_ps(inside) == 0xF;
#else
        const GmVec3& c = box.box.center;
        const GmVec3& h = box.box.halfExtents;
        return c.x - h.x >= low[0] && c.x + h.x <= high[0] && c.y - h.y >= low[1] && c.y + h.y <= high[1]
            && c.z - h.z >= low[2] && c.z + h.z <= high[2];
#endif
    }
};

// NativeBinary32BoundsIntersect(query, candidate) on the query's lanes:
// apart only where the extent sum falls short of the centre distance, so a
// NaN operand and touching boxes count as meeting.
[[gnu::always_inline]] inline bool OptimizedCpuBoundsIntersect(const OptimizedCpuBoxLanes& query,
                                                               const GmBoxAligned& candidate)
{
#if defined(__SSE2__)
    const OptimizedCpuBoxLanes lanes = OptimizedCpuBoxLanesOf(candidate);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 distance = _mm_and_ps(_mm_sub_ps(lanes.center, query.center), magnitude);
    const __m128 extentSum = _mm_add_ps(lanes.halfExtents, query.halfExtents);
    return _mm_movemask_ps(_mm_cmplt_ps(extentSum, distance)) == 0;
#else
    return NativeBinary32BoundsIntersect(query.box, candidate);
#endif
}

}  // namespace vantorel::simulation
