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

#include <cmath>
#include <cstddef>

// The car's water step on the optimized path. Most zones hold no enabled
// water, and there the car's own step computes only what it reads of its
// water box placed in the world before it finds no water: the box's
// horizontal centre, for the sample point, and once a water zone is found
// (enabled or not) the vertical span. Those operations alone run here, for
// the status flags they raise; with enabled water the car's own step runs.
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

// The placed box's centre (GmMath::TransformPoint) and its vertical half
// extent, then the lower and upper heights, all left unused. pose is the
// body's state, whose rotation and position are the corpus's location.
inline void PlaceBoxSpanForItsFlags(const GmBoxAligned& box, const CHmsDyna::CHmsStateDyna& pose)
{
    const GmMat3& r = pose.rotation;
    const GmVec3& e = box.halfExtents;
#if VANTOREL_INLINE_PACKED_ISO
    namespace packed = optimized_cpu_inline_packed_iso;
    static_assert(offsetof(CHmsDyna::CHmsStateDyna, position) == offsetof(CHmsDyna::CHmsStateDyna, rotation) + 36);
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

// The placed box's horizontal centre alone, left unused.
inline void PlaceBoxSampleForItsFlags(const GmBoxAligned& box, const CHmsDyna::CHmsStateDyna& pose)
{
    const GmMat3& r = pose.rotation;
    const GmVec3& c = box.center;
    Keep(((r.basisX.x * c.x + r.basisY.x * c.y) + r.basisZ.x * c.z) + pose.position.x);
    Keep(((r.basisX.z * c.x + r.basisY.z * c.y) + r.basisZ.z * c.z) + pose.position.z);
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
    if (water != nullptr && water->IsEnabled()) {
        return car.ApplyWaterForces(forceToSubtract);
    }
    if (water != nullptr) {
        detail::PlaceBoxSpanForItsFlags(car.car.WaterBoxLocal(), dyna.CurrentState());
    } else {
        detail::PlaceBoxSampleForItsFlags(car.car.WaterBoxLocal(), dyna.CurrentState());
    }
    return 0;
}
