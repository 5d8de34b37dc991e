#include "simulation/backends/optimized/OptimizedCpuDynaIntegration.h"

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynaReplacementMerge.h"
#include "engine/physics/dynamics/DynaStateIntegration.h"
#include "engine/physics/dynamics/DynamicsConstants.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"

#include <cstddef>
#include <optional>

namespace optimized_cpu_dyna_integration_detail {

using State = CHmsDyna::CHmsStateDyna;

// GmMath::Sqrt, or on the native ticks the processor's root where it gives
// the same bits (inline: no call, no spilled lanes).
template <bool NativeBinary32>
inline float SquareRoot(float value)
{
    if constexpr (NativeBinary32) {
        return vantorel::simulation::OptimizedCpuBinary32SqrtX86Sse2(value);
    } else {
        return GmMath::Sqrt(value);
    }
}

#if VANTOREL_INLINE_PACKED_ISO

namespace lanes = optimized_cpu_inline_packed_iso;

// The vectors loaded whole are followed by another field of the state.
static_assert(offsetof(State, torque) + sizeof(GmVec3) < sizeof(State)
              && offsetof(State, force) < offsetof(State, torque) && offsetof(State, position) < offsetof(State, force)
              && offsetof(State, linearSpeed) < offsetof(State, force)
              && offsetof(State, linearCorrectionSpeed) < offsetof(State, force)
              && offsetof(State, angularSpeed) < offsetof(State, force));

inline __m128 VectorLanes(const GmVec3& v)
{
    return lanes::LanesAt<0>(&v.x);
}

// The last column is loaded from inside the matrix.
inline lanes::MatLanes MatrixLanes(const GmMat3& m)
{
    return {lanes::LanesAt<0>(&m.basisX.x), lanes::LanesAt<0>(&m.basisY.x), lanes::LanesAt<1>(&m.basisY.z)};
}

// From a matrix just computed: its stores are not read back by wider loads.
inline lanes::MatLanes MatrixLanesOf(const GmMat3& m)
{
    return {_mm_setr_ps(m.basisX.x, m.basisX.y, m.basisX.z, m.basisX.x),
            _mm_setr_ps(m.basisY.x, m.basisY.y, m.basisY.z, m.basisY.x),
            _mm_setr_ps(m.basisZ.x, m.basisZ.y, m.basisZ.z, m.basisZ.x)};
}

// Each column's fourth lane lands on the next column's first, which the next
// store writes; the last store stops at the end of the matrix.
inline void StoreMatrix(const lanes::MatLanes& m, GmMat3& out)
{
    float* o = &out.basisX.x;
    _mm_storeu_ps(o, m.x);
    _mm_storeu_ps(o + 3, m.y);
    lanes::Store(m.z, out.basisZ);
}

// source + rate * dt: the product, then the sum.
inline __m128 Advanced(__m128 source, __m128 rate, __m128 dt)
{
    return _mm_add_ps(source, _mm_mul_ps(rate, dt));
}

// IntegrateDynaState's world inverse inertia: the transpose of r, times
// body, times r. Column j of the transpose is lane j of r's columns.
inline lanes::MatLanes PlacedInverseInertia(const lanes::MatLanes& r, const lanes::MatLanes& body)
{
    using lanes::Splat;
    using lanes::TransformDirection;
    const lanes::MatLanes turned{TransformDirection(body, Splat<0>(r.x), Splat<0>(r.y), Splat<0>(r.z)),
                                 TransformDirection(body, Splat<1>(r.x), Splat<1>(r.y), Splat<1>(r.z)),
                                 TransformDirection(body, Splat<2>(r.x), Splat<2>(r.y), Splat<2>(r.z))};
    return {TransformDirection(r, Splat<0>(turned.x), Splat<1>(turned.x), Splat<2>(turned.x)),
            TransformDirection(r, Splat<0>(turned.y), Splat<1>(turned.y), Splat<2>(turned.y)),
            TransformDirection(r, Splat<0>(turned.z), Splat<1>(turned.z), Splat<2>(turned.z))};
}

// hms_dyna_integration::IntegrateDynaState from s onto s: everything it
// reads of the source is loaded before the field is written.
template <bool NativeBinary32>
inline void IntegrateInPlace(CHmsDyna::EDynamicType type, const CHmsDynaParams& params,
                             const std::optional<float>& angularSpeedLimit, State& s, float dt)
{
    if (type == CHmsDyna::EDynamicType_Frozen) {
        return;
    }
    const __m128 step = _mm_set1_ps(dt);
    const float inverseMass = 1.0f / params.mass;
    const __m128 linearSpeed = VectorLanes(s.linearSpeed);
    const __m128 acceleration = _mm_mul_ps(VectorLanes(s.force), _mm_set1_ps(inverseMass));
    __m128 position = Advanced(VectorLanes(s.position), linearSpeed, step);
    position = Advanced(position, VectorLanes(s.linearCorrectionSpeed), step);
    s.linearCorrectionSpeed = {};
    lanes::Store(Advanced(linearSpeed, acceleration, step), s.linearSpeed);

    if (type == CHmsDyna::EDynamicType_LinearOnly) {
        lanes::Store(position, s.position);
        return;
    }

    const __m128 angularAcceleration = lanes::TransformDirection(MatrixLanes(s.inverseInertiaWorld), s.torque);
    const __m128 angularSpeed = VectorLanes(s.angularSpeed);
    lanes::MatLanes rotation = MatrixLanes(s.rotation);
    if (dynamics_constants::SquaredLengthEpsilon < s.angularSpeed.LengthSquaredYXZ()) {
        namespace integration = hms_dyna_integration;
        GmQuat quat = integration::AdvancedQuaternion(
            s.rotationQuat, integration::QuaternionDerivative(s.rotationQuat, s.angularSpeed), dt);
        quat.Normalize(SquareRoot<NativeBinary32>);
        s.rotationQuat = quat;
        GmMat3 turned;
        turned.Set(quat);
        const lanes::MatLanes before = rotation;
        rotation = MatrixLanesOf(turned);
        StoreMatrix(rotation, s.rotation);
        // The body turns about its centre of mass, not its origin.
        const GmVec3& com = params.localCenterOfMass;
        const __m128 cx = _mm_set1_ps(com.x);
        const __m128 cy = _mm_set1_ps(com.y);
        const __m128 cz = _mm_set1_ps(com.z);
        const __m128 moved = _mm_sub_ps(lanes::TransformDirection(rotation, cx, cy, cz),
                                        lanes::TransformDirection(before, cx, cy, cz));
        position = _mm_sub_ps(position, moved);
    }
    lanes::Store(position, s.position);
    lanes::Store(Advanced(angularSpeed, angularAcceleration, step), s.angularSpeed);

    if (angularSpeedLimit.has_value()) {
        const float limit = *angularSpeedLimit;
        const float lengthSquared = s.angularSpeed.LengthSquaredYXZ();
        if (limit * limit < lengthSquared) {
            s.angularSpeed = GmMath::Scale(s.angularSpeed, limit / SquareRoot<NativeBinary32>(lengthSquared));
        }
    }

    StoreMatrix(PlacedInverseInertia(rotation, MatrixLanes(params.bodyInertiaLike)), s.inverseInertiaWorld);
}

#else

template <bool NativeBinary32>
inline void IntegrateInPlace(CHmsDyna::EDynamicType type, const CHmsDynaParams& params,
                             const std::optional<float>& angularSpeedLimit, State& s, float dt)
{
    const State source = s;
    hms_dyna_integration::IntegrateDynaState(type, params, angularSpeedLimit.has_value(),
                                             angularSpeedLimit.value_or(0.0f), source, s, dt);
}

#endif

template <bool NativeBinary32>
void DoPreCollisionDynamic(CHmsDyna& dyna, float dt)
{
    dyna.DoPreCollisionDynamicWith(dt, [](CHmsDyna::EDynamicType type, const CHmsDynaParams& params,
                                          const std::optional<float>& limit, State& state, float step) {
        IntegrateInPlace<NativeBinary32>(type, params, limit, state, step);
    });
}

}  // namespace optimized_cpu_dyna_integration_detail

void DoPreCollisionDynamicOptimizedCpu(CHmsDyna& dyna, float dt)
{
    optimized_cpu_dyna_integration_detail::DoPreCollisionDynamic<false>(dyna, dt);
}

void DoPreCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna, float dt)
{
    optimized_cpu_dyna_integration_detail::DoPreCollisionDynamic<true>(dyna, dt);
}

void DoPostCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna)
{
    namespace d = optimized_cpu_dyna_integration_detail;
    dyna.ApplyReplacement(
        hms_dyna_replacement_merge::MergedReplacement(dyna.PendingCollisionReplacements(), d::SquareRoot<true>));
}
