#include "simulation/optimized_cpu/OptimizedCpuPackedWheelContactFrames.h"

#include "engine/core/math/PhysicsTolerance.h"
#include "engine/vehicle/car/CarScalarRules.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "simulation/optimized_cpu/OptimizedCpuFourLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"

#include <bit>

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

#if VANTOREL_FOUR_LANES

using Lanes = optimized_cpu_four_lanes::Vec3x4;
using optimized_cpu_four_lanes::Cross;
using optimized_cpu_four_lanes::DotSelf;
using optimized_cpu_four_lanes::Gather;
using optimized_cpu_four_lanes::Scatter;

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

#endif

}  // namespace packed_wheel_contact_frames_detail

void StandFourWheelContactFramesOnNormals(scene_vehicle_car::SSimulationWheel::SRealTimeState& a,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& b,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& c,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& d) noexcept
{
    namespace detail = packed_wheel_contact_frames_detail;
#if VANTOREL_FOUR_LANES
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
