#pragma once

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/CarSuspension.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleCurves.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <bit>
#include <cstddef>
#include <type_traits>

// What the lateral and the geared-drive bodies share, expanded into both.

// ---- force application: one corpus, so straight into its dynamics ----
// The body's pose does not change while its forces are added, so its
// rotation is taken once for the handling body, and its world centre of
// mass at the first force applied at a point: the same operations again
// raise no new flag. In packed builds the rotation's columns, the centre and
// each vector sit in lanes, the fourth repeating the first: every lane runs
// the scalar form's operations in its order, so the bits and the status
// flags are the scalar's.
namespace compiled_vehicle_forces_detail {

#if VANTOREL_INLINE_PACKED_ISO
namespace packed = optimized_cpu_inline_packed_iso;

static_assert(offsetof(CHmsDyna::CHmsStateDyna, position) == offsetof(CHmsDyna::CHmsStateDyna, rotation) + 36);
static_assert(offsetof(CHmsDyna::CHmsStateDyna, torque) == offsetof(CHmsDyna::CHmsStateDyna, force) + 12);

// The rotation's columns; the last one's load reaches into the position.
inline packed::MatLanes BodyColumns(const CHmsDyna::CHmsStateDyna& state)
{
    const float* f = &state.rotation.basisX.x;
    return {packed::LanesAt<0>(f), packed::LanesAt<0>(f + 3), packed::LanesAt<0>(f + 6)};
}

// A vector of a record that holds at least one float after it.
inline __m128 RecordLanes(const GmVec3& v)
{
    return packed::LanesAt<0>(&v.x);
}

// GmMath::Cross: each product pair from lanes 0 to 2 only.
inline __m128 Cross(__m128 l, __m128 r)
{
    const __m128 lYzx = _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 0, 2, 1));
    const __m128 lZxy = _mm_shuffle_ps(l, l, _MM_SHUFFLE(2, 1, 0, 2));
    const __m128 rYzx = _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 2, 1));
    const __m128 rZxy = _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(lYzx, rZxy), _mm_mul_ps(lZxy, rYzx));
}
#endif

}  // namespace compiled_vehicle_forces_detail

// What a handling body keeps of the body's pose for all its forces: the
// rotation, read when the body is set up, and the world centre of mass,
// computed at the first force at a point (a pass without one computes it
// not at all, as the reference does not).
struct OptimizedCpuVehicleForceAccess::KeptBodyFrame {
#if VANTOREL_INLINE_PACKED_ISO
    explicit KeptBodyFrame(const CHmsDyna& dyna)
        : columns(compiled_vehicle_forces_detail::BodyColumns(dyna.CurrentState()))
    {
    }

    __m128 WorldCenterOfMass(const CHmsDyna& dyna)
    {
        namespace detail = compiled_vehicle_forces_detail;
        if (!centerKnown) {
            center = _mm_add_ps(detail::packed::TransformDirection(columns, dyna.Parameters().localCenterOfMass),
                                detail::RecordLanes(dyna.CurrentState().position));
            centerKnown = true;
        }
        return center;
    }

    compiled_vehicle_forces_detail::packed::MatLanes columns;
    __m128 center;
#else
    explicit KeptBodyFrame(const CHmsDyna&) {}

    const GmVec3& WorldCenterOfMass(const CHmsDyna& dyna)
    {
        if (!centerKnown) {
            center = dyna.WorldCenterOfMass();
            centerKnown = true;
        }
        return center;
    }

    GmVec3 center;
#endif
    bool centerKnown = false;
};

namespace compiled_vehicle_forces_detail {

// The force and torque steps, expanded into each entry: the local vector
// turned to the world and added. A vector's lanes come split, so that one
// known to lie along an axis is built in registers.
#if VANTOREL_INLINE_PACKED_ISO
template <typename Steps>
[[gnu::always_inline]] inline void AddCentralForce(Steps& car, CHmsDyna& dyna, const packed::MatLanes& columns,
                                                   __m128 x, __m128 y, __m128 z, __m128 localForce)
{
    const __m128 force = packed::TransformDirection(columns, x, y, z);
    dyna.SetForce(packed::Stored(_mm_add_ps(RecordLanes(dyna.CurrentState().force), force)));
    GmVec3& accumulated = car.forceAccumulators.force;
    accumulated = packed::Stored(_mm_add_ps(RecordLanes(accumulated), localForce));
}

[[gnu::always_inline]] inline void AddTorque(CHmsDyna& dyna, const packed::MatLanes& columns, __m128 x, __m128 y,
                                             __m128 z)
{
    const __m128 torque = packed::TransformDirection(columns, x, y, z);
    dyna.SetTorque(packed::Stored(_mm_add_ps(RecordLanes(dyna.CurrentState().torque), torque)));
}
#endif

}  // namespace compiled_vehicle_forces_detail

inline void OptimizedCpuVehicleForceAccess::AddVehicleCentralForce(Steps& car, CHmsDyna& dyna,
                                                                   const GmVec3& localForce,
                                                                   const KeptBodyFrame& frame)
{
#if VANTOREL_INLINE_PACKED_ISO
    namespace detail = compiled_vehicle_forces_detail;
    detail::AddCentralForce(car, dyna, frame.columns, _mm_set1_ps(localForce.x), _mm_set1_ps(localForce.y),
                            _mm_set1_ps(localForce.z), detail::packed::Lanes(localForce));
#else
    static_cast<void>(frame);
    dyna.AddForce(dyna.LocalDirectionToWorld(localForce));
    SceneVehicleMath::Accumulate(car.forceAccumulators.force, localForce);
#endif
}

inline void OptimizedCpuVehicleForceAccess::AddVehicleTorque(CHmsDyna& dyna, const GmVec3& localTorque,
                                                             const KeptBodyFrame& frame)
{
#if VANTOREL_INLINE_PACKED_ISO
    compiled_vehicle_forces_detail::AddTorque(dyna, frame.columns, _mm_set1_ps(localTorque.x),
                                              _mm_set1_ps(localTorque.y), _mm_set1_ps(localTorque.z));
#else
    static_cast<void>(frame);
    dyna.AddTorque(dyna.LocalDirectionToWorld(localTorque));
#endif
}

namespace compiled_vehicle_forces_detail {

// The force-at-point step, expanded into each of its two entries: the
// force and its point taken to the world, the force added and its torque
// about the kept centre. localForce's lanes come split, as above.
#if VANTOREL_INLINE_PACKED_ISO
template <typename Steps, typename KeptBodyFrame>
[[gnu::always_inline]] inline void AddForceAtPoint(Steps& car, CHmsDyna& dyna, __m128 x, __m128 y, __m128 z,
                                                   __m128 localForce, const GmVec3& localPoint, KeptBodyFrame& frame)
{
    const CHmsDyna::CHmsStateDyna& state = dyna.CurrentState();
    const __m128 force = packed::TransformDirection(frame.columns, x, y, z);
    const __m128 point = _mm_add_ps(packed::TransformDirection(frame.columns, localPoint), RecordLanes(state.position));
    const __m128 arm = _mm_sub_ps(point, frame.WorldCenterOfMass(dyna));
    // Each stored whole: read back as floats, GCC writes the force and the
    // torque beside it as one block put together lane by lane.
    const auto whole = [](__m128 lanes) {
        GmVec3 v;
        packed::Store(lanes, v);
        return v;
    };
    dyna.SetForce(whole(_mm_add_ps(RecordLanes(state.force), force)));
    dyna.SetTorque(whole(_mm_add_ps(RecordLanes(state.torque), Cross(arm, force))));
    GmVec3& accumulated = car.forceAccumulators.force;
    accumulated = whole(_mm_add_ps(RecordLanes(accumulated), localForce));
}
#else
template <typename Steps, typename KeptBodyFrame>
[[gnu::always_inline]] inline void AddForceAtPoint(Steps& car, CHmsDyna& dyna, const GmVec3& localForce,
                                                   const GmVec3& localPoint, KeptBodyFrame& frame)
{
    dyna.AddForceAbout(dyna.LocalDirectionToWorld(localForce), dyna.LocalPointToWorld(localPoint),
                       frame.WorldCenterOfMass(dyna));
    SceneVehicleMath::Accumulate(car.forceAccumulators.force, localForce);
}
#endif

}  // namespace compiled_vehicle_forces_detail

inline void OptimizedCpuVehicleForceAccess::AddVehicleForceAt(Steps& car, CHmsDyna& dyna, GmVec3 localForce,
                                                              const GmVec3& localPoint, KeptBodyFrame& frame)
{
#if VANTOREL_INLINE_PACKED_ISO
    compiled_vehicle_forces_detail::AddForceAtPoint(car, dyna, _mm_set1_ps(localForce.x), _mm_set1_ps(localForce.y),
                                                    _mm_set1_ps(localForce.z),
                                                    compiled_vehicle_forces_detail::packed::Lanes(localForce), localPoint,
                                                    frame);
#else
    compiled_vehicle_forces_detail::AddForceAtPoint(car, dyna, localForce, localPoint, frame);
#endif
}

[[gnu::noinline]] inline void OptimizedCpuVehicleForceAccess::AddVehicleVerticalForceAt(
    Steps& car, CHmsDyna& dyna, float vertical, const GmVec3& localPoint, KeptBodyFrame& frame)
{
#if VANTOREL_INLINE_PACKED_ISO
    const __m128 zero = _mm_setzero_ps();
    const __m128 y = _mm_set1_ps(vertical);
    compiled_vehicle_forces_detail::AddForceAtPoint(car, dyna, zero, y, zero, _mm_setr_ps(0.0f, vertical, 0.0f, 0.0f),
                                                    localPoint, frame);
#else
    compiled_vehicle_forces_detail::AddForceAtPoint(car, dyna, GmVec3{0.0f, vertical, 0.0f}, localPoint, frame);
#endif
}

// The wheel's suspension force at its application point, as the car's own
// step adds it through the item.
inline void OptimizedCpuVehicleForceAccess::AddVehicleSuspensionForce(Steps& car, CHmsDyna& dyna,
                                                                      const CSceneVehicleCarTuning& tuning, u32 w,
                                                                      KeptBodyFrame& frame)
{
    const CSceneVehicleCar::SSimulationWheel& wheel = car.wheels[w];
    float vertical = 0.0f;
    if (scene_vehicle_car::SuspensionForce(wheel.realTimeState, tuning.wheelForceMode, tuning.suspension, vertical)) {
        AddVehicleVerticalForceAt(car, dyna, vertical, wheel.forceApplicationPoint, frame);
    }
}

namespace compiled_vehicle_forces_detail {

// A look-up's value at the last key it was asked for. A look-up gives the
// same value and raises the same sticky flags for the same key, so one force
// computation reads each speed curve once for all its wheels and wheels on
// the same material share one material look-up. A key is compared by its
// bits, widened so that a value no key has marks an empty memo: a hit costs
// one compare.
template <typename Key, typename Value>
class RememberedLookUp {
public:
    template <typename LookUp>
    const Value& At(Key key, const LookUp& lookUp)
    {
        const u64 bits = BitsOf(key);
        if (bits != keyBits_) {
            value_ = lookUp(key);
            keyBits_ = bits;
        }
        return value_;
    }

private:
    static_assert(sizeof(Key) <= sizeof(u32) && std::has_single_bit(sizeof(Key)));
    using KeyBits = std::conditional_t<sizeof(Key) == 1, u8, std::conditional_t<sizeof(Key) == 2, u16, u32>>;
    static constexpr u64 NoKey = u64{1} << 32;

    static u64 BitsOf(Key key) { return std::bit_cast<KeyBits>(key); }

    u64 keyBits_ = NoKey;
    Value value_{};
};

using RememberedCurveValue = RememberedLookUp<float, float>;

// The values of the material under the last wheel asked, read where the
// material keeps them: a copy handed back in two registers was stored in
// halves and read back whole.
class KeptWheelMaterial {
public:
    // valuesAt(id) gives the address of the material's values.
    template <typename ValuesAt>
    CSceneVehicleMaterial::SBlendableVals At(EPlugSurfaceMaterialId id, const ValuesAt& valuesAt)
    {
        return *values_.At(id, valuesAt);
    }

private:
    RememberedLookUp<EPlugSurfaceMaterialId, const CSceneVehicleMaterial::SBlendableVals*> values_;
};

// A curve read at x in its own mode; 0 for an unbound link.
[[gnu::always_inline]] inline float ReadCurve(const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* compiled,
                       vantorel::simulation::OptimizedCpuCompiledVehicleCurves::Curve which,
                       const CSceneVehicleTuningCurve& link, float x)
{
    if (const auto* curve = compiled != nullptr ? compiled->For(which, link) : nullptr) {
        return curve->Evaluate(x);
    }
    return link.IsBound() ? OptimizedCpuVehicleForceAccess::EvaluateCurve<true>(link.Value(), x) : 0.0f;
}

// A speed in km/h as the tuning's speed curves convert it, for the last
// speed asked: a handling body reads most of its speed curves at the same
// forward speed.
class RememberedKilometersPerHour {
public:
    float operator()(float speed) const
    {
        return kilometersPerHour_.At(speed,
                                     [](float v) { return OptimizedCpuVehicleForceAccess::KilometersPerHour<true>(v); });
    }

private:
    mutable RememberedCurveValue kilometersPerHour_;
};

// A speed curve read in its own mode (Linear false) or switched to constant
// interpolation for good first (Linear true), as the reference accessors
// read them: from its compiled form where one follows the curve, else from
// the curve itself.
template <bool Linear>
[[gnu::always_inline]] inline float ReadSpeedCurve(const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* compiled,
                     vantorel::simulation::OptimizedCpuCompiledVehicleCurves::Curve which,
                     const CSceneVehicleTuningCurve& link, float speed, const RememberedKilometersPerHour& kmh)
{
    if constexpr (Linear) {
        if (link.IsBound()) {
            link.Value().SetInterpolation(CFuncKeysReal::Constant);
        }
        // Keys alone: the mode was just set.
        if (const auto* curve = compiled != nullptr ? compiled->ForConstant(which, link) : nullptr) {
            return curve->EvaluateConstant(kmh(speed));
        }
    }
    return ReadCurve(compiled, which, link, kmh(speed));
}

}  // namespace compiled_vehicle_forces_detail

// The front wheels' steer turn on the native leaves, taken at the first
// front wheel and kept for the rest of the force pass.
struct OptimizedCpuVehicleForceAccess::KeptSteerTurn {
    mutable bool known = false;
    mutable scene_vehicle_car::SteerTurn turn;

    scene_vehicle_car::SteerTurn operator()(float visualSteerYaw) const
    {
        if (!known) {
            turn = scene_vehicle_car::SteerTurnOf<vantorel::simulation::native_vehicle_math::NativeArithmetic>(
                visualSteerYaw);
            known = true;
        }
        return turn;
    }
};
