#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/solid/CPlugPhysicalParameters.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"

#if VANTOREL_INLINE_PACKED_ISO
namespace optimized_cpu_car_frame_detail {

// The first three lanes taken in registers, for scalar steps that go on
// with them: a store read back at once stalls.
inline GmVec3 Components(__m128 lanes)
{
    return {_mm_cvtss_f32(lanes), _mm_cvtss_f32(_mm_shuffle_ps(lanes, lanes, _MM_SHUFFLE(1, 1, 1, 1))),
            _mm_cvtss_f32(_mm_movehl_ps(lanes, lanes))};
}

}  // namespace optimized_cpu_car_frame_detail
#endif

// A matrix applied as GmMath::TransformDirection applies it, its columns in
// lanes under the same rule as the frame's; Applied(v) as
// SDynaMath::MatrixInertia gives it.
class OptimizedCpuPackedMatrix {
public:
    explicit OptimizedCpuPackedMatrix(const GmMat3& m)
#if VANTOREL_INLINE_PACKED_ISO
        : columns_{optimized_cpu_inline_packed_iso::LanesAt<0>(&m.basisX.x),
                   optimized_cpu_inline_packed_iso::LanesAt<0>(&m.basisY.x),
                   optimized_cpu_inline_packed_iso::LanesAt<1>(&m.basisY.z)}
#else
        : matrix_(m)
#endif
    {
    }

    GmVec3 Applied(const GmVec3& v) const
    {
#if VANTOREL_INLINE_PACKED_ISO
        return optimized_cpu_car_frame_detail::Components(
            optimized_cpu_inline_packed_iso::TransformDirection(columns_, v));
#else
        return GmMath::TransformDirection(matrix_, v);
#endif
    }

private:
#if VANTOREL_INLINE_PACKED_ISO
    optimized_cpu_inline_packed_iso::MatLanes columns_;
#else
    GmMat3 matrix_;
#endif
};

// The car's frame for a walk of its own contacts, in which nothing moves or
// turns the car. Its rotation's columns and rows go into lanes once, so that
// each record's changes of frame are a few packed steps. Each lane runs the
// scalar form's operations in its order and the fourth repeats another
// (the first for the columns, the third for the rows), so the bits and the
// status flags are the scalar's; builds without the packed placements run
// the scalar forms themselves.
class OptimizedCpuCarFrame {
public:
    explicit OptimizedCpuCarFrame(const CHmsDyna::CHmsStateDyna& state)
        :
#if !VANTOREL_INLINE_PACKED_ISO
          rotation_(state.rotation),
#endif
          translation_(state.position),
          inverseInertia_(state.inverseInertiaWorld)
    {
#if VANTOREL_INLINE_PACKED_ISO
        namespace lanes = optimized_cpu_inline_packed_iso;
        const GmMat3& r = state.rotation;
        columns_ = {lanes::LanesAt<0>(&r.basisX.x), lanes::LanesAt<0>(&r.basisY.x), lanes::LanesAt<1>(&r.basisY.z)};
        // The transpose from the columns' lanes, in five shuffles.
        const __m128 xyLow = _mm_unpacklo_ps(columns_.x, columns_.y);
        const __m128 xyHigh = _mm_unpackhi_ps(columns_.x, columns_.y);
        rows_ = {_mm_shuffle_ps(xyLow, columns_.z, _MM_SHUFFLE(0, 0, 1, 0)),
                 _mm_shuffle_ps(xyLow, columns_.z, _MM_SHUFFLE(1, 1, 3, 2)),
                 _mm_shuffle_ps(xyHigh, columns_.z, _MM_SHUFFLE(2, 2, 1, 0))};
        translationLanes_ = optimized_cpu_inline_packed_iso::LanesAt<0>(&state.position.x);
#endif
    }

    // out = v.MultTranspose(rotation): each column dotted with v. out may be v.
    void ToLocal(const GmVec3& v, GmVec3& out) const
    {
#if VANTOREL_INLINE_PACKED_ISO
        const __m128 xy = _mm_add_ps(_mm_mul_ps(rows_.x, _mm_set1_ps(v.x)), _mm_mul_ps(rows_.y, _mm_set1_ps(v.y)));
        optimized_cpu_inline_packed_iso::Store(_mm_add_ps(xy, _mm_mul_ps(rows_.z, _mm_set1_ps(v.z))), out);
#else
        out = v;
        out.MultTranspose(rotation_);
#endif
    }

    // out = v.LocalToWorldMat3SideAForSolveImpulse(rotation). out may be v.
    void ToWorldSideA(const GmVec3& v, GmVec3& out) const
    {
#if VANTOREL_INLINE_PACKED_ISO
        const __m128 yx =
            _mm_add_ps(_mm_mul_ps(columns_.y, _mm_set1_ps(v.y)), _mm_mul_ps(columns_.x, _mm_set1_ps(v.x)));
        optimized_cpu_inline_packed_iso::Store(_mm_add_ps(yx, _mm_mul_ps(columns_.z, _mm_set1_ps(v.z))), out);
#else
        out = v;
        out.LocalToWorldMat3SideAForSolveImpulse(rotation_);
#endif
    }

    // The state's pose and world inertia as scene_vehicle_car::StateImpulsePose
    // applies them: the contact impulses' changes of frame.
    GmVec3 Rotated(const GmVec3& v) const
    {
#if VANTOREL_INLINE_PACKED_ISO
        return optimized_cpu_car_frame_detail::Components(
            optimized_cpu_inline_packed_iso::TransformDirection(columns_, v));
#else
        return GmMath::TransformDirection(rotation_, v);
#endif
    }
    GmVec3 Placed(const GmVec3& p) const
    {
#if VANTOREL_INLINE_PACKED_ISO
        return optimized_cpu_car_frame_detail::Components(
            _mm_add_ps(optimized_cpu_inline_packed_iso::TransformDirection(columns_, p), translationLanes_));
#else
        return GmMath::Add(GmMath::TransformDirection(rotation_, p), translation_);
#endif
    }
    GmVec3 InverseInertiaApplied(const GmVec3& v) const { return inverseInertia_.Applied(v); }

    // The record's normal and point in the car's frame, as
    // CHmsPhysicalContact::LocalGeometryIn gives them.
    void LocalGeometry(const GmVec3& worldNormal, const GmVec3& worldPoint, GmVec3& normal, GmVec3& point) const
    {
        ToLocal(worldNormal, normal);
        ToLocal(worldPoint - translation_, point);
    }

private:
#if !VANTOREL_INLINE_PACKED_ISO
    GmMat3 rotation_;
#endif
    GmVec3 translation_;
    OptimizedCpuPackedMatrix inverseInertia_;
#if VANTOREL_INLINE_PACKED_ISO
    optimized_cpu_inline_packed_iso::MatLanes columns_;
    optimized_cpu_inline_packed_iso::MatLanes rows_;
    __m128 translationLanes_;
#endif
};

// The contact impulses' forms (CSceneVehicleCar::ContactSteps::ApplyContactImpulseIn)
// in a walk: the frame's pose and the solid's inertia in lanes.
class OptimizedCpuCarImpulseForms {
public:
    OptimizedCpuCarImpulseForms(const OptimizedCpuCarFrame& frame, const CPlugPhysicalParameters& solid)
        : frame_(frame), solidInertia_(solid.impulseInertia)
    {
    }

    const OptimizedCpuPackedMatrix& Inertia(const CPlugPhysicalParameters&) const { return solidInertia_; }
    const OptimizedCpuCarFrame& Pose(const CHmsDyna::CHmsStateDyna&) const { return frame_; }

private:
    const OptimizedCpuCarFrame& frame_;
    OptimizedCpuPackedMatrix solidInertia_;
};
