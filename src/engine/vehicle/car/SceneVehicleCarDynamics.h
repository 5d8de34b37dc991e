#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The small pure helpers shared by all of the car's force code; its
// constants are in CarDynamicsConstants.h.
namespace SceneVehicleCarDynamics {

// Milliseconds from earlier to later, wrapping like the engine clock.
inline float UnsignedTickDelta(u32 later, u32 earlier)
{
    return Binary32::FromUnsignedInteger(later - earlier);
}

// Row r of the rotation dotted with v: (e(r,x) v.x + e(r,y) v.y) + e(r,z) v.z.
inline GmVec3 TransformDirection(const GmIso4& iso, const GmVec3& v)
{
    return GmMath::TransformDirection(iso.rotation, v);
}

inline GmVec3 TransformPoint(const GmIso4& iso, const GmVec3& p)
{
    return GmMath::Add(TransformDirection(iso, p), iso.translation);
}

inline GmVec3 InverseTransformPoint(const GmIso4& iso, const GmVec3& p)
{
    GmIso4 inverse;
    inverse.SetInverse(iso);
    GmVec3 local;
    local.SetMult(p, inverse);
    return local;
}

inline GmVec3 SolidLeverToPoint(const CPlugSolid& solid, const GmVec3& p)
{
    return GmMath::Subtract(p, solid.Physical().Parameters().localCenterOfMass);
}

using scene_vehicle_car::ClampZeroOne;
using scene_vehicle_car::ClampSymmetric;

// NaN and -0 count as non-negative.
inline float SignNonNegative(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

}  // namespace SceneVehicleCarDynamics
