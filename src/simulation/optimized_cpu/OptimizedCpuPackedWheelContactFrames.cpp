#include "simulation/optimized_cpu/OptimizedCpuPackedWheelContactFrames.h"

#include "engine/core/math/PhysicsTolerance.h"
#include "engine/vehicle/car/CarScalarRules.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"

#include <bit>
#include <cstddef>

// Lanes give each wheel the scalar step's exact operations, and a packed
// operation's status flags are the union of its lanes', as the four scalar
// steps leave them. clang gives the scalar forms other NaNs and flags at the
// edges, so its builds keep the scalar step.
#if defined(__SSE2__) && !defined(__clang__)
#define VANTOREL_PACKED_WHEEL_FRAMES 1
#include <emmintrin.h>
#include <xmmintrin.h>
#else
#define VANTOREL_PACKED_WHEEL_FRAMES 0
#endif

namespace vantorel::simulation {

namespace packed_wheel_contact_frames_detail {

using State = scene_vehicle_car::SSimulationWheel::SRealTimeState;

inline void StandEachOnItsOwn(State& a, State& b, State& c, State& d)
{
    using Native = native_vehicle_math::NativeArithmetic;
    scene_vehicle_car::StandWheelContactFrameOnNormal<Native>(a);
    scene_vehicle_car::StandWheelContactFrameOnNormal<Native>(b);
    scene_vehicle_car::StandWheelContactFrameOnNormal<Native>(c);
    scene_vehicle_car::StandWheelContactFrameOnNormal<Native>(d);
}

#if VANTOREL_PACKED_WHEEL_FRAMES

struct Lanes {
    __m128 x;
    __m128 y;
    __m128 z;
};

// Whether every lane's squared length exceeds the minimum, decided on the
// bits: a float compare would raise invalid on a NaN lane. A sum of squares
// is +0, positive or NaN, and for those the bits order as the values do,
// NaNs above infinity (or negative, with the sign set).
inline bool AllExceed(__m128 lengthSquared, float minimum)
{
    const __m128i bits = _mm_castps_si128(lengthSquared);
    const __m128i above = _mm_cmpgt_epi32(bits, _mm_set1_epi32(static_cast<int>(std::bit_cast<u32>(minimum))));
    const __m128i finiteOrInfinite = _mm_cmplt_epi32(bits, _mm_set1_epi32(0x7F800001));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(above, finiteOrInfinite))) == 0xF;
}

// The root's leaf takes every lane here: each is positive or +infinity.
inline Lanes Scaled(const Lanes& v, __m128 lengthSquared)
{
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSquared));
    return {_mm_mul_ps(v.x, inverse), _mm_mul_ps(v.y, inverse), _mm_mul_ps(v.z, inverse)};
}

// GmMath::Dot(v, v): (x x + y y) + z z.
inline __m128 DotSelf(const Lanes& v)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
}

// GmMath::Cross.
inline Lanes Cross(const Lanes& l, const Lanes& r)
{
    return {_mm_sub_ps(_mm_mul_ps(l.y, r.z), _mm_mul_ps(l.z, r.y)),
            _mm_sub_ps(_mm_mul_ps(l.z, r.x), _mm_mul_ps(l.x, r.z)),
            _mm_sub_ps(_mm_mul_ps(l.x, r.y), _mm_mul_ps(l.y, r.x))};
}

// The float after each normal rides along in a fourth row, so each wheel's
// normal moves as one 16-byte load and, unchanged in that lane, one store.
static_assert(offsetof(State, wheelSpinAngle) == offsetof(State, accumulatedContactNormal) + sizeof(GmVec3));

struct NormalLanes {
    Lanes normal;
    __m128 following;
};

inline NormalLanes GatherNormals(const State& a, const State& b, const State& c, const State& d)
{
    __m128 ra = _mm_loadu_ps(&a.accumulatedContactNormal.x);
    __m128 rb = _mm_loadu_ps(&b.accumulatedContactNormal.x);
    __m128 rc = _mm_loadu_ps(&c.accumulatedContactNormal.x);
    __m128 rd = _mm_loadu_ps(&d.accumulatedContactNormal.x);
    _MM_TRANSPOSE4_PS(ra, rb, rc, rd);
    return {{ra, rb, rc}, rd};
}

static_assert(sizeof(GmMat3) == 9 * sizeof(float) && offsetof(GmMat3, basisY) == 3 * sizeof(float)
              && offsetof(GmMat3, basisZ) == 6 * sizeof(float));

// Lane i of four rows as wheel i's four consecutive floats.
inline void Transpose(__m128 r0, __m128 r1, __m128 r2, __m128 r3, float* a, float* b, float* c, float* d)
{
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(a, r0);
    _mm_storeu_ps(b, r1);
    _mm_storeu_ps(c, r2);
    _mm_storeu_ps(d, r3);
}

inline void ScatterNormals(const Lanes& normal, __m128 following, State& a, State& b, State& c, State& d)
{
    Transpose(normal.x, normal.y, normal.z, following, &a.accumulatedContactNormal.x, &b.accumulatedContactNormal.x,
              &c.accumulatedContactNormal.x, &d.accumulatedContactNormal.x);
}

// The frames' nine floats each, the columns one after another: two
// transposed blocks of four and the last float alone.
inline void ScatterFrames(const Lanes& x, const Lanes& y, const Lanes& z, GmMat3& a, GmMat3& b, GmMat3& c,
                          GmMat3& d)
{
    Transpose(x.x, x.y, x.z, y.x, &a.basisX.x, &b.basisX.x, &c.basisX.x, &d.basisX.x);
    Transpose(y.y, y.z, z.x, z.y, &a.basisY.y, &b.basisY.y, &c.basisY.y, &d.basisY.y);
    alignas(16) float last[4];
    _mm_store_ps(last, z.z);
    a.basisZ.z = last[0];
    b.basisZ.z = last[1];
    c.basisZ.z = last[2];
    d.basisZ.z = last[3];
}

#endif

}  // namespace packed_wheel_contact_frames_detail

void StandFourWheelContactFramesOnNormals(scene_vehicle_car::SSimulationWheel::SRealTimeState& a,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& b,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& c,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& d) noexcept
{
    namespace detail = packed_wheel_contact_frames_detail;
#if VANTOREL_PACKED_WHEEL_FRAMES
    // Every operation below is one the per-wheel step makes on the same
    // operands before its branch, so handing over after any of them adds no
    // flag the step would not raise.
    const detail::NormalLanes gathered = detail::GatherNormals(a, b, c, d);
    const detail::Lanes& summed = gathered.normal;
    // LengthSquaredYXZ: (y y + x x) + z z.
    const __m128 normalSq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(summed.y, summed.y), _mm_mul_ps(summed.x, summed.x)),
                                       _mm_mul_ps(summed.z, summed.z));
    if (!detail::AllExceed(normalSq, SceneVehicleCarDynamics::VectorEpsilonSquared)) {
        detail::StandEachOnItsOwn(a, b, c, d);
        return;
    }
    const detail::Lanes normal = detail::Scaled(summed, normalSq);
    // Cross(normal, {0, -normal.z, normal.y}), the zero lane multiplied as written.
    const detail::Lanes view = {_mm_setzero_ps(), _mm_xor_ps(normal.z, _mm_set1_ps(-0.0f)), normal.y};
    const detail::Lanes side = detail::Cross(normal, view);
    const float minimum = PhysicsTolerance::SurfaceDirectionLengthSquared;
    const __m128 sideSq = detail::DotSelf(side);
    const __m128 upSq = detail::DotSelf(normal);
    if (!detail::AllExceed(sideSq, minimum) || !detail::AllExceed(upSq, minimum)) {
        detail::StandEachOnItsOwn(a, b, c, d);
        return;
    }
    const detail::Lanes basisX = detail::Scaled(side, sideSq);
    const detail::Lanes basisY = detail::Scaled(normal, upSq);
    const detail::Lanes basisZ = detail::Cross(basisX, basisY);
    detail::ScatterNormals(normal, gathered.following, a, b, c, d);
    detail::ScatterFrames(basisX, basisY, basisZ, a.contactFrame, b.contactFrame, c.contactFrame, d.contactFrame);
#else
    detail::StandEachOnItsOwn(a, b, c, d);
#endif
}

}  // namespace vantorel::simulation
