#include "simulation/optimized_cpu/OptimizedCpuPackedWheelContactFrames.h"

#include "engine/core/math/PhysicsTolerance.h"
#include "engine/vehicle/car/CarScalarRules.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"

#include <bit>

// Lanes give each wheel the scalar step's exact operations, and a packed
// operation's status flags are the union of its lanes', as the four scalar
// steps leave them. clang gives the scalar forms other NaNs and flags at the
// edges, so its builds keep the scalar step.
#if defined(__SSE2__) && !defined(__clang__)
#define VANTOREL_PACKED_WHEEL_FRAMES 1
#include <emmintrin.h>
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

inline Lanes Gather(const GmVec3& a, const GmVec3& b, const GmVec3& c, const GmVec3& d)
{
    return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

inline void Scatter(const Lanes& v, GmVec3& a, GmVec3& b, GmVec3& c, GmVec3& d)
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
    const detail::Lanes summed =
        detail::Gather(a.accumulatedContactNormal, b.accumulatedContactNormal, c.accumulatedContactNormal,
                       d.accumulatedContactNormal);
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
    detail::Scatter(normal, a.accumulatedContactNormal, b.accumulatedContactNormal, c.accumulatedContactNormal,
                    d.accumulatedContactNormal);
    detail::Scatter(basisX, a.contactFrame.basisX, b.contactFrame.basisX, c.contactFrame.basisX,
                    d.contactFrame.basisX);
    detail::Scatter(basisY, a.contactFrame.basisY, b.contactFrame.basisY, c.contactFrame.basisY,
                    d.contactFrame.basisY);
    detail::Scatter(basisZ, a.contactFrame.basisZ, b.contactFrame.basisZ, c.contactFrame.basisZ,
                    d.contactFrame.basisZ);
#else
    detail::StandEachOnItsOwn(a, b, c, d);
#endif
}

}  // namespace vantorel::simulation
