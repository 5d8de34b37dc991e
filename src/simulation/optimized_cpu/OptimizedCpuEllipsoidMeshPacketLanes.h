/*
 * Supplies the 8-lane arithmetic with which a packet walk tests ellipsoids against a mesh. Values
 * are loaded from the prepared packet or broadcast from one scalar, pass through the vector,
 * transform and box operations, and come back as stored floats or as one bit per lane. Nothing
 * here branches for a single lane: comparisons give masks, and Select, And and AndNot use them to
 * keep or drop lanes. The group bounds condense the active boxes into three 4-lane vectors, which
 * must have been built successfully before PacketGroupRejectsAll may read them.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"

#include <immintrin.h>

// The packet's 8-lane values and operations. Each operation performs, lane
// by lane, the binary32 operations of the scalar form it stands for, in the
// same order and operand order, so every lane keeps the scalar bits. Every
// function here is compiled for AVX2 on its own and may only be reached
// after the availability check; the rest of the build stays baseline.
#define OPTIMIZED_CPU_PACKET_AVX2_INLINE [[gnu::always_inline, gnu::target("avx2")]] inline
// Leaves the function a real call, so code built without AVX2 can reach it; an always_inline
// function with this target cannot be inlined into such code.
#define OPTIMIZED_CPU_PACKET_AVX2 [[gnu::target("avx2")]]

namespace optimized_cpu_ellipsoid_mesh_packet_lanes {

struct Vec3x8 {
    __m256 x;
    __m256 y;
    __m256 z;
};

// Element RC is row R, column C; column X is the image of the x axis.
struct Mat3x8 {
    // The brace initialisers below fill these elements by position, row by row, so reordering the
    // members would scramble the transforms without a compile error.
    __m256 xx, xy, xz;
    __m256 yx, yy, yz;
    __m256 zx, zy, zz;
};

// The rotation part need not be orthonormal: DiagonalTransform and ScaleRows put scale factors
// into it. Inverse must not be given such a value.
struct Iso3x8 {
    Mat3x8 rotation;
    Vec3x8 translation;
};

struct Boxx8 {
    Vec3x8 center;
    Vec3x8 halfExtents;
};

// x, y, z in lanes 0 to 2, 0.0 in lane 3.
struct PacketGroupQueryBounds {
    // The extremes of different axes may come from different lanes, so this is a corner of the
    // region holding the active centres, not necessarily a centre itself.
    __m128 minimumCenter;
    __m128 maximumCenter;
    // Paired with both centre extremes whichever lane it came from, so the group test may keep a
    // group needlessly but does not reject one that a lane still needs.
    __m128 maximumHalfExtents;
};

// ---- masks and bits ----

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Load(const OptimizedCpuPacketFloatLanes& lanes)
{
    // An aligned load, which the alignas(32) of the lane type makes valid.
    return _mm256_load_ps(lanes.values);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Constant(float value)
{
    return _mm256_set1_ps(value);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 MaskForBits(u32 bits)
{
    // Each lane isolates its own bit and compares it with itself to get a full mask. For bits = 5,
    // lanes 0 and 2 become all ones and the others zero; bits 8 and above have no lane and drop
    // out.
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i selected = _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), laneBits);
    return _mm256_castsi256_ps(_mm256_cmpeq_epi32(selected, laneBits));
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE u32 Bits(__m256 mask)
{
    // Gathers the sign bits, which undoes MaskForBits for full masks; zero means that no lane is
    // left.
    return static_cast<u32>(_mm256_movemask_ps(mask));
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 And(__m256 a, __m256 b)
{
    return _mm256_and_ps(a, b);
}

// The lanes of b that are not in a.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 AndNot(__m256 a, __m256 b)
{
    return _mm256_andnot_ps(a, b);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Or(__m256 a, __m256 b)
{
    return _mm256_or_ps(a, b);
}

// By the sign bit of the mask lane.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Select(__m256 mask, __m256 yes, __m256 no)
{
    // blendv takes its second operand where the mask is set, hence the reversed order.
    return _mm256_blendv_ps(no, yes, mask);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Abs(__m256 value)
{
    // -0.0f has just the sign bit set, so clearing that bit gives the magnitude without arithmetic
    // and leaves a NaN a NaN.
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), value);
}

// Quiet compares only: a quiet NaN raises nothing.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Less(__m256 a, __m256 b)
{
    // Ordered: a NaN on either side gives false.
    return _mm256_cmp_ps(a, b, _CMP_LT_OQ);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 NotLess(__m256 a, __m256 b)
{
    // Unordered: true where a >= b and also where either side is NaN. A test written as
    // NotLess(minimum, value) thus marks a NaN value invalid, while Less(value, minimum) would let
    // it through.
    return _mm256_cmp_ps(a, b, _CMP_NLT_UQ);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Sqrt(__m256 value)
{
    return _mm256_sqrt_ps(value);
}

// ---- vectors ----

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Broadcast(const GmVec3& v)
{
    return {_mm256_set1_ps(v.x), _mm256_set1_ps(v.y), _mm256_set1_ps(v.z)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 ZeroVector()
{
    return {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Add(const Vec3x8& a, const Vec3x8& b)
{
    return {_mm256_add_ps(a.x, b.x), _mm256_add_ps(a.y, b.y), _mm256_add_ps(a.z, b.z)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Subtract(const Vec3x8& a, const Vec3x8& b)
{
    return {_mm256_sub_ps(a.x, b.x), _mm256_sub_ps(a.y, b.y), _mm256_sub_ps(a.z, b.z)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Scale(const Vec3x8& v, __m256 s)
{
    return {_mm256_mul_ps(v.x, s), _mm256_mul_ps(v.y, s), _mm256_mul_ps(v.z, s)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Negate(const Vec3x8& v)
{
    // Flipping the sign bit turns +0.0 into -0.0, whereas Subtract(ZeroVector(), v) gives +0.0 for
    // that input when rounding to nearest. Exchanging the two forms can therefore change result
    // bits.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    return {_mm256_xor_ps(v.x, sign), _mm256_xor_ps(v.y, sign), _mm256_xor_ps(v.z, sign)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 Dot(const Vec3x8& a, const Vec3x8& b)
{
    // Summed as (x + y) + z with separate multiplies and adds. Another grouping, or a fused
    // multiply-add, would round differently and lose the scalar bits.
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a.x, b.x), _mm256_mul_ps(a.y, b.y)), _mm256_mul_ps(a.z, b.z));
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Cross(const Vec3x8& a, const Vec3x8& b)
{
    return {_mm256_sub_ps(_mm256_mul_ps(a.y, b.z), _mm256_mul_ps(a.z, b.y)),
            _mm256_sub_ps(_mm256_mul_ps(a.z, b.x), _mm256_mul_ps(a.x, b.z)),
            _mm256_sub_ps(_mm256_mul_ps(a.x, b.y), _mm256_mul_ps(a.y, b.x))};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 RowTimes(__m256 a, __m256 b, __m256 c, const Vec3x8& v)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, v.x), _mm256_mul_ps(b, v.y)), _mm256_mul_ps(c, v.z));
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 TransformDirection(const Mat3x8& m, const Vec3x8& v)
{
    return {RowTimes(m.xx, m.xy, m.xz, v), RowTimes(m.yx, m.yy, m.yz, v), RowTimes(m.zx, m.zy, m.zz, v)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 TransformPoint(const Iso3x8& t, const Vec3x8& v)
{
    // The translation joins last, after the full row sum; folding it in earlier would change the
    // rounding.
    return Add(TransformDirection(t.rotation, v), t.translation);
}

// Lanes outside the mask, and lanes too short to normalise, keep v; they
// take the root of 1.0 so nothing is raised for them.
OPTIMIZED_CPU_PACKET_AVX2_INLINE Vec3x8 Normalize(const Vec3x8& v, __m256 activeMask, __m256 minimumLengthSquared)
{
    const __m256 lengthSquared = Dot(v, v);
    // The comparison is strict and ordered, so a squared length equal to the minimum, or a NaN
    // one, leaves the vector as it was.
    const __m256 normalizeMask = And(activeMask, Less(minimumLengthSquared, lengthSquared));
    const __m256 safe = Select(normalizeMask, lengthSquared, Constant(1.0f));
    // One reciprocal scales all three components; dividing each by the length would round
    // differently. For (3, 0, 4) the squared length is 25, the factor about 0.2 and the result
    // about (0.6, 0, 0.8).
    const __m256 inverseLength = _mm256_div_ps(Constant(1.0f), Sqrt(safe));
    const Vec3x8 normalized = Scale(v, inverseLength);
    return {Select(normalizeMask, normalized.x, v.x), Select(normalizeMask, normalized.y, v.y),
            Select(normalizeMask, normalized.z, v.z)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE void Store(__m256 value, float* out)
{
    // The address must be 32-byte aligned, since this store faults on any other.
    _mm256_store_ps(out, value);
}

// ---- transforms and boxes ----

OPTIMIZED_CPU_PACKET_AVX2_INLINE Iso3x8 LoadIso(const OptimizedCpuPreparedEllipsoidMeshPacket& p)
{
    return {{Load(p.worldXx), Load(p.worldXy), Load(p.worldXz), Load(p.worldYx), Load(p.worldYy), Load(p.worldYz),
             Load(p.worldZx), Load(p.worldZy), Load(p.worldZz)},
            {Load(p.worldTx), Load(p.worldTy), Load(p.worldTz)}};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Iso3x8 BroadcastIso(const GmIso4& t)
{
    // GmMat3 holds the images of the axes as columns, so row x gathers the x component of all
    // three basis vectors.
    const GmMat3& r = t.rotation;
    return {{Constant(r.basisX.x), Constant(r.basisY.x), Constant(r.basisZ.x), Constant(r.basisX.y),
             Constant(r.basisY.y), Constant(r.basisZ.y), Constant(r.basisX.z), Constant(r.basisY.z),
             Constant(r.basisZ.z)},
            Broadcast(t.translation)};
}

// first applied, then second.
OPTIMIZED_CPU_PACKET_AVX2_INLINE Iso3x8 Compose(const Iso3x8& first, const Iso3x8& second)
{
    // The columns of the first rotation are the images of its axes. Carrying each through the
    // second rotation gives the columns of the product, which the return lays out by rows. The
    // first translation is a point to the second transform, so it is both rotated and shifted.
    const Mat3x8& f = first.rotation;
    const Vec3x8 columnX = TransformDirection(second.rotation, {f.xx, f.yx, f.zx});
    const Vec3x8 columnY = TransformDirection(second.rotation, {f.xy, f.yy, f.zy});
    const Vec3x8 columnZ = TransformDirection(second.rotation, {f.xz, f.yz, f.zz});
    return {{columnX.x, columnY.x, columnZ.x, columnX.y, columnY.y, columnZ.y, columnX.z, columnY.z, columnZ.z},
            TransformPoint(second, first.translation)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Iso3x8 Inverse(const Iso3x8& t)
{
    // The transpose inverts the matrix only if it is orthonormal. From y = R x + t follows x = R'
    // y + R' (-t), with R' the transpose, so the negated translation has to be rotated as well.
    const Mat3x8& r = t.rotation;
    const Mat3x8 transposed{r.xx, r.yx, r.zx, r.xy, r.yy, r.zy, r.xz, r.yz, r.zz};
    return {transposed, TransformDirection(transposed, Negate(t.translation))};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE Iso3x8 DiagonalTransform(const Vec3x8& s)
{
    const __m256 zero = _mm256_setzero_ps();
    return {{s.x, zero, zero, zero, s.y, zero, zero, zero, s.z}, ZeroVector()};
}

// The operand order alternates as the scalar row scaling's does.
OPTIMIZED_CPU_PACKET_AVX2_INLINE Iso3x8 ScaleRows(const Iso3x8& t, const Vec3x8& s)
{
    // Applies a scale after t by multiplying the row and the translation of an axis by the same
    // factor. With inverse radii as s, a point at (2, 0, 0) in the frame of an ellipsoid of radii
    // (2, 1, 1) lands at (1, 0, 0), on the unit sphere.
    const Mat3x8& r = t.rotation;
    return {{_mm256_mul_ps(s.x, r.xx), _mm256_mul_ps(r.xy, s.x), _mm256_mul_ps(s.x, r.xz), _mm256_mul_ps(s.y, r.yx),
             _mm256_mul_ps(r.yy, s.y), _mm256_mul_ps(s.y, r.yz), _mm256_mul_ps(s.z, r.zx), _mm256_mul_ps(r.zy, s.z),
             _mm256_mul_ps(s.z, r.zz)},
            {_mm256_mul_ps(t.translation.x, s.x), _mm256_mul_ps(t.translation.y, s.y),
             _mm256_mul_ps(t.translation.z, s.z)}};
}

// The centre is transformed, not copied: +0.0 row sums meet the
// translation as the scalar box transform's do.
OPTIMIZED_CPU_PACKET_AVX2_INLINE Boxx8 TransformEllipsoidBox(const Iso3x8& t, const Vec3x8& radii)
{
    const Mat3x8& r = t.rotation;
    // Absolute elements add up the worst case of each radius, which bounds the box around the
    // ellipsoid rather than the ellipsoid itself. Radii (2, 1, 1) turned 45 degrees about z give
    // about 2.12 on x, while the ellipsoid reaches about 1.58.
    const Mat3x8 absolute{Abs(r.xx), Abs(r.xy), Abs(r.xz), Abs(r.yx), Abs(r.yy),
                          Abs(r.yz), Abs(r.zx), Abs(r.zy), Abs(r.zz)};
    return {TransformPoint(t, ZeroVector()), TransformDirection(absolute, radii)};
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 AxisRejects(float candidateCenter, float candidateHalf, __m256 queryCenter,
                                                    __m256 queryHalf)
{
    // Strict, so boxes that just touch are kept. Centres 5 and 2 with halves 1 and 1.5 are
    // rejected, as 2.5 < 3; with halves 1 and 2 they are kept.
    return Less(_mm256_add_ps(Constant(candidateHalf), queryHalf),
                Abs(_mm256_sub_ps(Constant(candidateCenter), queryCenter)));
}

// All three axes for all lanes; a NaN rejects nothing, as in the scalar test.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 BoundsMask(const Boxx8& queries, const GmBoxAligned& candidate,
                                                   __m256 activeMask)
{
    const __m256 rejectZ =
        AxisRejects(candidate.center.z, candidate.halfExtents.z, queries.center.z, queries.halfExtents.z);
    const __m256 rejectY =
        AxisRejects(candidate.center.y, candidate.halfExtents.y, queries.center.y, queries.halfExtents.y);
    const __m256 rejectX =
        AxisRejects(candidate.center.x, candidate.halfExtents.x, queries.center.x, queries.halfExtents.x);
    // Starting from activeMask means that a lane dropped by a parent cell cannot come back in a
    // child.
    return AndNot(Or(Or(rejectZ, rejectY), rejectX), activeMask);
}

// ---- group bounds ----

// On the bits: nonzero magnitudes outside [2^-60, 2^61) are invalid, and
// with rejectNegative any set sign bit.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256i InvalidPacketGroupFloatLanes(__m256 values, bool rejectNegative)
{
    // Integer compares touch no floating-point status. The biased exponents 67 and 187 stand for
    // 2^-60 and 2^60; infinities and NaNs have 255 and subnormals 0, so both fail. Sums and
    // differences of two accepted values can neither overflow nor underflow.
    const __m256i bits = _mm256_castps_si256(values);
    const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7fffffff));
    const __m256i exponent = _mm256_srli_epi32(magnitude, 23);
    const __m256i zero = _mm256_cmpeq_epi32(magnitude, _mm256_setzero_si256());
    const __m256i outOfRange = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(67), exponent),
                                               _mm256_cmpgt_epi32(exponent, _mm256_set1_epi32(187)));
    __m256i invalid = _mm256_andnot_si256(zero, outOfRange);
    if (rejectNegative) {
        // The arithmetic shift spreads the sign bit over the lane, so -0.0 counts as negative too,
        // although its magnitude passed as zero.
        invalid = _mm256_or_si256(invalid, _mm256_srai_epi32(bits, 31));
    }
    return invalid;
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE float HorizontalMinimum(__m256 v)
{
    // Folds eight candidates to four, two and one: the 128-bit halves are swapped, then the pairs
    // within a half, then the neighbours. Lane 0 ends up with the minimum over all lanes.
    v = _mm256_min_ps(v, _mm256_permute2f128_ps(v, v, 0x01));
    v = _mm256_min_ps(v, _mm256_permute_ps(v, 0x4E));
    v = _mm256_min_ps(v, _mm256_permute_ps(v, 0xB1));
    return _mm256_cvtss_f32(v);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE float HorizontalMaximum(__m256 v)
{
    v = _mm256_max_ps(v, _mm256_permute2f128_ps(v, v, 0x01));
    v = _mm256_max_ps(v, _mm256_permute_ps(v, 0x4E));
    v = _mm256_max_ps(v, _mm256_permute_ps(v, 0xB1));
    return _mm256_cvtss_f32(v);
}

// Raises no status flag; false leaves the result untouched.
OPTIMIZED_CPU_PACKET_AVX2_INLINE bool BuildPacketGroupQueryBounds(const Boxx8& queries, u32 activeMask,
                                                                  PacketGroupQueryBounds* result)
{
    if (result == nullptr || activeMask == 0) {
        return false;
    }
    const __m256 laneMask = MaskForBits(activeMask);
    __m256i invalid = InvalidPacketGroupFloatLanes(queries.center.x, false);
    invalid = _mm256_or_si256(invalid, InvalidPacketGroupFloatLanes(queries.center.y, false));
    invalid = _mm256_or_si256(invalid, InvalidPacketGroupFloatLanes(queries.center.z, false));
    invalid = _mm256_or_si256(invalid, InvalidPacketGroupFloatLanes(queries.halfExtents.x, true));
    invalid = _mm256_or_si256(invalid, InvalidPacketGroupFloatLanes(queries.halfExtents.y, true));
    invalid = _mm256_or_si256(invalid, InvalidPacketGroupFloatLanes(queries.halfExtents.z, true));
    // Judged for active lanes alone, since the others may hold any bits. One bad active lane gives
    // up the bounds for the whole packet, and the check comes before the first write to the
    // result.
    if (Bits(And(_mm256_castsi256_ps(invalid), laneMask)) != 0) {
        return false;
    }
    // Inactive lanes take a value that cannot win. With active x centres 3 and 7 the minimum sees
    // 3, 7 and six plus infinities and gives 3; the maximum sees minus infinities and gives 7.
    const __m256 plusInfinity = Constant(__builtin_huge_valf());
    const __m256 minusInfinity = Constant(-__builtin_huge_valf());
    const __m256 zero = _mm256_setzero_ps();
    const Vec3x8& c = queries.center;
    const Vec3x8& h = queries.halfExtents;
    result->minimumCenter = _mm_setr_ps(HorizontalMinimum(Select(laneMask, c.x, plusInfinity)),
                                        HorizontalMinimum(Select(laneMask, c.y, plusInfinity)),
                                        HorizontalMinimum(Select(laneMask, c.z, plusInfinity)), 0.0f);
    result->maximumCenter = _mm_setr_ps(HorizontalMaximum(Select(laneMask, c.x, minusInfinity)),
                                        HorizontalMaximum(Select(laneMask, c.y, minusInfinity)),
                                        HorizontalMaximum(Select(laneMask, c.z, minusInfinity)), 0.0f);
    // Zero is neutral here because the active half extents were found to have no sign bit set.
    result->maximumHalfExtents = _mm_setr_ps(HorizontalMaximum(Select(laneMask, h.x, zero)),
                                             HorizontalMaximum(Select(laneMask, h.y, zero)),
                                             HorizontalMaximum(Select(laneMask, h.z, zero)), 0.0f);
    return true;
}

// True only when on some axis every member lies beyond every active box's
// reach; on bounded operands it can raise nothing but inexact.
OPTIMIZED_CPU_PACKET_AVX2_INLINE bool PacketGroupRejectsAll(const PacketGroupQueryBounds& queries,
                                                            const OptimizedCpuStaticMeshPacketGroup& group)
{
    const __m128 groupMinimum =
        _mm_setr_ps(group.minimumCenter.x, group.minimumCenter.y, group.minimumCenter.z, group.minimumCenter.w);
    const __m128 groupMaximum =
        _mm_setr_ps(group.maximumCenter.x, group.maximumCenter.y, group.maximumCenter.z, group.maximumCenter.w);
    const __m128 groupHalf =
        _mm_setr_ps(group.maximumHalfExtents.x, group.maximumHalfExtents.y, group.maximumHalfExtents.z, 0.0f);
    // The largest half extents of both sides together, so no single pair of a member and a query
    // reaches further.
    const __m128 reach = _mm_add_ps(groupHalf, queries.maximumHalfExtents);
    // The group lies on the greater side of all queries. With a largest query centre of 7, a
    // smallest group centre of 12 and a reach of 3, 3 < 5 rejects; a group centre of 10 gives 3 <
    // 3 and keeps the group.
    const __m128 rejectLeft = _mm_cmp_ps(reach, _mm_sub_ps(groupMinimum, queries.maximumCenter), _CMP_LT_OQ);
    const __m128 rejectRight = _mm_cmp_ps(reach, _mm_sub_ps(queries.minimumCenter, groupMaximum), _CMP_LT_OQ);
    // Separation on one axis is enough. Lane 3 is padding, and the 0x7 keeps its comparison out of
    // the answer.
    return (_mm_movemask_ps(_mm_or_ps(rejectLeft, rejectRight)) & 0x7) != 0;
}

}  // namespace optimized_cpu_ellipsoid_mesh_packet_lanes
