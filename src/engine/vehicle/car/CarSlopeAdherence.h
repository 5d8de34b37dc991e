#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarScalarRules.h"

namespace scene_vehicle_car {

// 0 below the minimum, 1 above the maximum, a cosine ramp between; the ramp's
// angle is taken in double and rounded once.
template <typename Arithmetic = ReferenceArithmetic>
VANTOREL_HOST_DEVICE float SlopeAdherenceBlend(float slope, float minimum, float maximum)
{
    if (!(minimum <= slope)) {
        return 0.0f;
    }
    if (!(maximum >= slope)) {
        return 1.0f;
    }
    const float ratio = (slope - minimum) / (maximum - minimum);
    const double angle = static_cast<double>(ratio) * SceneVehicleCarDynamics::SlopeAdherenceCosineRampPi
                         * SceneVehicleCarDynamics::SlopeAdherenceCosineRampHalf;
    return 1.0f - Arithmetic::Cos(Arithmetic::FromDouble(angle));
}

// The two slope adherences at the ground normal; both untouched for a normal
// too short to give a direction. air is the tuning's body and air response,
// in whichever of its records the caller holds.
template <typename Arithmetic = ReferenceArithmetic, typename AirResponse>
VANTOREL_HOST_DEVICE void SlopeAdherence(const AirResponse& air, const GmVec3& normal, float& first, float& second)
{
    const float squared = (normal.y * normal.y + normal.x * normal.x) + normal.z * normal.z;
    if (!(VectorEpsilonSquared < squared)) {
        return;
    }
    const float slope = Arithmetic::Abs(Arithmetic::FromDouble(static_cast<double>(normal.y)
                                                           / static_cast<double>(Arithmetic::Sqrt(squared))));
    first = SlopeAdherenceBlend<Arithmetic>(slope, air.slopeAdherence1Min, air.slopeAdherence1Max);
    second = SlopeAdherenceBlend<Arithmetic>(slope, air.slopeAdherence2Min, air.slopeAdherence2Max);
}

}  // namespace scene_vehicle_car
