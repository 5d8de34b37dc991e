#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantorel::simulation {

// Eight moving boxes, one per lane, for the packet overlap test.
struct alignas(16) OptimizedCpuStaticBoundsPacket8 {
    float centerX[8] = {};
    float centerY[8] = {};
    float centerZ[8] = {};
    float extentX[8] = {};
    float extentY[8] = {};
    float extentZ[8] = {};

    void SetLane(u32 lane, const GmBoxAligned& box)
    {
        centerX[lane] = box.center.x;
        centerY[lane] = box.center.y;
        centerZ[lane] = box.center.z;
        extentX[lane] = box.halfExtents.x;
        extentY[lane] = box.halfExtents.y;
        extentZ[lane] = box.halfExtents.z;
    }
};

namespace optimized_cpu_static_bounds_detail {

// Apart only when the extent sum falls short of the centre distance: a NaN
// operand and touching boxes count as overlapping.
[[gnu::always_inline]] inline bool AxisIntervalsOverlap(float centerA, float extentA, float centerB, float extentB)
{
    const float distance = std::fabs(centerB - centerA);
    const float extentSum = extentB + extentA;
    return !(extentSum < distance);
}

#if defined(__SSE2__)
// Four lanes of one axis; a lane's sign bit is set when it overlaps.
[[gnu::always_inline]] inline __m128 AxisIntervalsOverlap4(const float* movingCenters, const float* movingExtents,
                                                           float staticCenter, float staticExtent)
{
    const __m128 absoluteMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 distance =
        _mm_and_ps(_mm_sub_ps(_mm_set1_ps(staticCenter), _mm_load_ps(movingCenters)), absoluteMask);
    const __m128 extentSum = _mm_add_ps(_mm_set1_ps(staticExtent), _mm_load_ps(movingExtents));
    // Not less than, so an unordered lane passes.
    return _mm_cmpnlt_ps(extentSum, distance);
}
#endif

}  // namespace optimized_cpu_static_bounds_detail

// 1 when the boxes overlap on z, y and x, tested in that order and stopping
// at the first separating axis: the order decides which operations run and
// so which status flags they raise.
[[gnu::always_inline]] inline int OptimizedCpuStaticBoundsOverlap(const GmBoxAligned& movingBox,
                                                                  const GmBoxAligned& staticBounds)
{
    using optimized_cpu_static_bounds_detail::AxisIntervalsOverlap;
    return AxisIntervalsOverlap(movingBox.center.z, movingBox.halfExtents.z, staticBounds.center.z,
                                staticBounds.halfExtents.z)
            && AxisIntervalsOverlap(movingBox.center.y, movingBox.halfExtents.y, staticBounds.center.y,
                                    staticBounds.halfExtents.y)
            && AxisIntervalsOverlap(movingBox.center.x, movingBox.halfExtents.x, staticBounds.center.x,
                                    staticBounds.halfExtents.x)
        ? 1
        : 0;
}

// Bit i set when lane i overlaps, equal lane for lane to the scalar test.
// It always evaluates every lane and axis, so it may stand in for the
// scalar test only where those extra operations cannot change the status
// flags: bounded operands with inexact already raised.
[[gnu::always_inline]] inline u32 OptimizedCpuStaticBoundsOverlapPacket8(const OptimizedCpuStaticBoundsPacket8& moving,
                                                                         const GmBoxAligned& staticBounds)
{
#if defined(__SSE2__)
    using optimized_cpu_static_bounds_detail::AxisIntervalsOverlap4;
    const GmVec3& c = staticBounds.center;
    const GmVec3& h = staticBounds.halfExtents;
    u32 mask = 0;
    for (u32 group = 0; group < 2; ++group) {
        const u32 lane = group * 4;
        const __m128 z = AxisIntervalsOverlap4(moving.centerZ + lane, moving.extentZ + lane, c.z, h.z);
        const __m128 y = AxisIntervalsOverlap4(moving.centerY + lane, moving.extentY + lane, c.y, h.y);
        const __m128 x = AxisIntervalsOverlap4(moving.centerX + lane, moving.extentX + lane, c.x, h.x);
        mask |= static_cast<u32>(_mm_movemask_ps(_mm_and_ps(_mm_and_ps(z, y), x))) << lane;
    }
    return mask;
#else
    u32 mask = 0;
    for (u32 lane = 0; lane < 8; ++lane) {
        const GmBoxAligned box{{moving.centerX[lane], moving.centerY[lane], moving.centerZ[lane]},
                               {moving.extentX[lane], moving.extentY[lane], moving.extentZ[lane]}};
        mask |= static_cast<u32>(OptimizedCpuStaticBoundsOverlap(box, staticBounds)) << lane;
    }
    return mask;
#endif
}

}  // namespace vantorel::simulation
