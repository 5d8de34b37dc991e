#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CSceneVehicleWaterZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <bit>
#include <cmath>
#include <cstddef>

// The car's water step on the optimized path. Most zones hold water that is
// switched off, and there the car's own step, as compiled, computes only what
// it reads of its water box placed in the world: the box's centre and its
// vertical span. Those operations alone run here, for the status flags they
// raise. The compiled step also multiplies some of the pose's components by
// zero, and adds others to zero, in lanes it leaves unused: on a finite pose
// those raise only what an operation here on the same component raises (a
// subnormal's denormal flag, a signalling NaN's invalid), so a pose with an
// infinity, enabled water and a car outside any water zone take the car's
// own step.
namespace optimized_cpu_vehicle_water_detail {

#if VANTOREL_INLINE_PACKED_ISO
// Keeps an otherwise unused result, so its operations and their flags happen.
inline void Keep(__m128 lanes)
{
    __asm__ volatile("" : : "x"(lanes));
}
#endif

inline void Keep(float value)
{
    __asm__ volatile("" : : "x"(value));
}

// The water of the corpus's zone, or null: CHmsItem::GetZone(0) for the
// item's first corpus.
inline const CSceneVehicleWaterZone* WaterZoneOf(const CHmsCorpus& corpus)
{
    const CHmsZone* zone = corpus.OwningZone();
    return zone != nullptr ? zone->WaterZone() : nullptr;
}

// Whether the twelve floats of the pose (rotation, then position) are all
// finite.
inline bool IsFinitePose(const CHmsDyna::CHmsStateDyna& pose)
{
    static_assert(offsetof(CHmsDyna::CHmsStateDyna, position) == offsetof(CHmsDyna::CHmsStateDyna, rotation) + 36);
    const float* f = &pose.rotation.basisX.x;
#if VANTOREL_INLINE_PACKED_ISO
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    const __m128i largestFinite = _mm_set1_epi32(0x7F7FFFFF);
    const auto beyond = [&](int offset) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + offset));
        return _mm_cmpgt_epi32(_mm_and_si128(bits, magnitude), largestFinite);
    };
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(beyond(0), beyond(4)), beyond(8))) == 0;
#else
    for (int i = 0; i < 12; ++i) {
        if ((std::bit_cast<u32>(f[i]) & 0x7FFFFFFFu) > 0x7F7FFFFFu) {
            return false;
        }
    }
    return true;
#endif
}

// The placed box's centre (GmMath::TransformPoint) and its vertical half
// extent, then the lower and upper heights, all left unused. pose is the
// body's state, whose rotation and position are the corpus's location.
inline void PlaceBoxSpanForItsFlags(const GmBoxAligned& box, const CHmsDyna::CHmsStateDyna& pose)
{
    const GmMat3& r = pose.rotation;
    const GmVec3& e = box.halfExtents;
#if VANTOREL_INLINE_PACKED_ISO
    namespace packed = optimized_cpu_inline_packed_iso;
    const float* f = &r.basisX.x;
    const packed::MatLanes rotation{packed::LanesAt<0>(f), packed::LanesAt<0>(f + 3), packed::LanesAt<0>(f + 6)};
    // The load reaches into the linear speed that follows the position.
    const __m128 position = packed::LanesAt<0>(&pose.position.x);
    const __m128 center = _mm_add_ps(packed::TransformDirection(rotation, box.center), position);
    Keep(center);
    const float centerY = _mm_cvtss_f32(packed::Splat<1>(center));
#else
    GmIso4 iso;
    iso.Set(pose.rotation, pose.position);
    const GmVec3 center = GmMath::TransformPoint(iso, box.center);
    Keep(center.x);
    Keep(center.z);
    const float centerY = center.y;
#endif
    const float halfY = (std::fabs(r.basisX.y) * e.x + std::fabs(r.basisY.y) * e.y) + std::fabs(r.basisZ.y) * e.z;
    const float h = std::fabs(halfY);
    Keep(centerY - h);
    Keep(centerY + h);
}

}  // namespace optimized_cpu_vehicle_water_detail

inline int OptimizedCpuVehicleForceAccess::ApplyVehicleWaterForces(Steps& car, const CHmsDyna& dyna,
                                                                   const GmVec3& forceToSubtract)
{
    namespace detail = optimized_cpu_vehicle_water_detail;
    const CHmsItem* item = car.car.HmsItem();
    const CHmsCorpus* corpus = item != nullptr ? item->CorpusAt(0) : nullptr;
    if (corpus == nullptr) {
        return 0;
    }
    const CSceneVehicleWaterZone* water = detail::WaterZoneOf(*corpus);
    const CHmsDyna::CHmsStateDyna& pose = dyna.CurrentState();
    if (water == nullptr || water->IsEnabled() || !detail::IsFinitePose(pose)) {
        return car.ApplyWaterForces(forceToSubtract);
    }
    detail::PlaceBoxSpanForItsFlags(car.car.WaterBoxLocal(), pose);
    return 0;
}
