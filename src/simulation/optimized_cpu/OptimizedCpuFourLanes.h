#pragma once

#include "engine/core/math/GmVec3.h"

// Four 3-vectors, one per SSE lane, for the packed steps that run one
// scalar step's operations in each lane. Each operation performs, lane by
// lane, the scalar operation it is named after in its operand order, so a
// lane keeps the scalar bits, and a packed operation raises the union of
// its lanes' status flags. clang gives the scalar forms other NaNs and
// flags at the edges, so its builds keep the scalar steps.
#if defined(__SSE2__) && !defined(__clang__)
#define VANTOREL_FOUR_LANES 1
#include <emmintrin.h>
#else
#define VANTOREL_FOUR_LANES 0
#endif

#if VANTOREL_FOUR_LANES

namespace optimized_cpu_four_lanes {

struct Vec3x4 {
    __m128 x;
    __m128 y;
    __m128 z;
};

inline Vec3x4 Broadcast(const GmVec3& v)
{
    return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)};
}

// The same from one load: v must be followed by another float of the same
// object.
inline Vec3x4 BroadcastFollowed(const GmVec3& v)
{
    const __m128 raw = _mm_loadu_ps(&v.x);
    return {_mm_shuffle_ps(raw, raw, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(raw, raw, _MM_SHUFFLE(1, 1, 1, 1)),
            _mm_shuffle_ps(raw, raw, _MM_SHUFFLE(2, 2, 2, 2))};
}

inline Vec3x4 Gather(const GmVec3& a, const GmVec3& b, const GmVec3& c, const GmVec3& d)
{
    return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

inline void Scatter(const Vec3x4& v, GmVec3& a, GmVec3& b, GmVec3& c, GmVec3& d)
{
    alignas(16) float x[4];
    alignas(16) float y[4];
    alignas(16) float z[4];
    _mm_store_ps(x, v.x);
    _mm_store_ps(y, v.y);
    _mm_store_ps(z, v.z);
    a = {x[0], y[0], z[0]};
    b = {x[1], y[1], z[1]};
    c = {x[2], y[2], z[2]};
    d = {x[3], y[3], z[3]};
}

// GmVec3::SubtractForCollision.
inline Vec3x4 Subtract(const Vec3x4& l, const Vec3x4& r)
{
    return {_mm_sub_ps(l.x, r.x), _mm_sub_ps(l.y, r.y), _mm_sub_ps(l.z, r.z)};
}

// GmVec3::Dot: (l.x r.x + l.y r.y) + l.z r.z.
inline __m128 Dot(const Vec3x4& l, const Vec3x4& r)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(l.x, r.x), _mm_mul_ps(l.y, r.y)), _mm_mul_ps(l.z, r.z));
}

inline __m128 DotSelf(const Vec3x4& v)
{
    return Dot(v, v);
}

// GmVec3::Cross.
inline Vec3x4 Cross(const Vec3x4& l, const Vec3x4& r)
{
    return {_mm_sub_ps(_mm_mul_ps(l.y, r.z), _mm_mul_ps(l.z, r.y)),
            _mm_sub_ps(_mm_mul_ps(l.z, r.x), _mm_mul_ps(l.x, r.z)),
            _mm_sub_ps(_mm_mul_ps(l.x, r.y), _mm_mul_ps(l.y, r.x))};
}

// The sign flipped, as a scalar negation does: no status flag.
inline __m128 Negate(__m128 v)
{
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}

template <int Lane>
inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// v where keep is set, lane Lane's value elsewhere.
template <int Lane>
inline __m128 KeepOrCopy(__m128 keep, __m128 v)
{
    return _mm_or_ps(_mm_and_ps(keep, v), _mm_andnot_ps(keep, Splat<Lane>(v)));
}

// The lane mask of bits 0 to 3.
inline __m128 MaskOf(unsigned bits)
{
    const __m128i laneBits = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i selected = _mm_and_si128(_mm_set1_epi32(static_cast<int>(bits)), laneBits);
    return _mm_castsi128_ps(_mm_cmpeq_epi32(selected, laneBits));
}

inline unsigned Bits(__m128 mask)
{
    return static_cast<unsigned>(_mm_movemask_ps(mask));
}

}  // namespace optimized_cpu_four_lanes

#endif
