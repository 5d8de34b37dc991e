#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmScalar.h"

namespace scene_vehicle_car {

// The binary32 leaves of the car's steps as the reference and the GPU
// kernels compute them. A step templated on its arithmetic takes this or the
// optimized path's native leaves, which give the same bits faster.
struct ReferenceArithmetic {
    VANTOREL_HOST_DEVICE static float Sqrt(float v) { return GmMath::Sqrt(v); }
    VANTOREL_HOST_DEVICE static float Sin(float v) { return binary32_portable::Sin(v); }
    VANTOREL_HOST_DEVICE static float Cos(float v) { return binary32_portable::Cos(v); }
    VANTOREL_HOST_DEVICE static float FromDouble(double v) { return Binary32::NarrowDouble(v); }
    VANTOREL_HOST_DEVICE static float Abs(float v) { return GmMath::Abs(v); }
};

}  // namespace scene_vehicle_car
