#pragma once

#include "engine/core/HostDevice.h"

// The thresholds and clamps of the car's steps, readable by the GPU kernels
// as well as by the car.
namespace scene_vehicle_car {

inline constexpr float VectorEpsilonSquared = 1.0e-10f;
inline constexpr float ScalarEpsilon = 1.0e-5f;
// Metres per second to kilometres per hour.
inline constexpr float SpeedKilometersPerHourScale = vantorel::BitCast<float>(0x40666666u);

// A NaN passes through; both zeros give +0.
VANTOREL_HOST_DEVICE inline float ClampZeroOne(float v)
{
    if (v < 0.0f || v == 0.0f) {
        return 0.0f;
    }
    if (v > 1.0f) {
        return 1.0f;
    }
    return v;
}

// A NaN passes through.
VANTOREL_HOST_DEVICE inline float ClampSymmetric(float v, float m)
{
    if (v != v) {
        return v;
    }
    if (!(-m < v)) {
        return -m;
    }
    if (!(v < m)) {
        return m;
    }
    return v;
}

}  // namespace scene_vehicle_car
