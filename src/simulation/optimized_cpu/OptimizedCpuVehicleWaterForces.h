#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CSceneVehicleWaterZone.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <cmath>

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

// The zone's water, or null.
inline const CSceneVehicleWaterZone* WaterZoneOf(const CHmsItem& item)
{
    const CHmsZone* zone = item.GetZone(0);
    return zone != nullptr ? zone->WaterZone() : nullptr;
}

// The placed box's centre (GmMath::TransformPoint) and its vertical half
// extent, then the lower and upper heights, all left unused.
inline void PlaceBoxSpanForItsFlags(const GmBoxAligned& box, const GmIso4& iso)
{
    const GmMat3& r = iso.rotation;
    const GmVec3& e = box.halfExtents;
#if VANTOREL_INLINE_PACKED_ISO
    namespace packed = optimized_cpu_inline_packed_iso;
    const packed::HeldIso held = packed::Hold(iso);
    const __m128 center = _mm_add_ps(packed::TransformDirection(held.rotation, box.center), held.translation);
    Keep(center);
    const float centerY = _mm_cvtss_f32(packed::Splat<1>(center));
#else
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
inline void PlaceBoxSampleForItsFlags(const GmBoxAligned& box, const GmIso4& iso)
{
    const GmMat3& r = iso.rotation;
    const GmVec3& c = box.center;
    Keep(((r.basisX.x * c.x + r.basisY.x * c.y) + r.basisZ.x * c.z) + iso.translation.x);
    Keep(((r.basisX.z * c.x + r.basisY.z * c.y) + r.basisZ.z * c.z) + iso.translation.z);
}

}  // namespace optimized_cpu_vehicle_water_detail

inline int OptimizedCpuVehicleForceAccess::ApplyVehicleWaterForces(Steps& car, const GmVec3& forceToSubtract)
{
    namespace detail = optimized_cpu_vehicle_water_detail;
    const CHmsItem* item = car.car.HmsItem();
    CHmsCorpus* corpus = item != nullptr ? item->CorpusAt(0) : nullptr;
    if (corpus == nullptr) {
        return 0;
    }
    const CSceneVehicleWaterZone* water = detail::WaterZoneOf(*item);
    if (water != nullptr && water->IsEnabled()) {
        return car.ApplyWaterForces(forceToSubtract);
    }
    if (water != nullptr) {
        detail::PlaceBoxSpanForItsFlags(car.car.WaterBoxLocal(), corpus->LocationIso());
    } else {
        detail::PlaceBoxSampleForItsFlags(car.car.WaterBoxLocal(), corpus->LocationIso());
    }
    return 0;
}
