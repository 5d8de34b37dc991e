#pragma once

#include "engine/camera/CameraFrame.h"
#include "engine/camera/CameraMath.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmVec3.h"

#include <cmath>

// Car frames for the controller tests: an upright car heading +Z unless
// turned, at rest on all four wheels.
namespace camera_test {

using vantorel::camera::detail::CameraFrame;
using vantorel::camera::detail::VehicleFrame;

inline VehicleFrame CarAt(u32 timeMs, const GmVec3& position = {}, u32 targetId = 1)
{
    VehicleFrame car;
    car.targetId = targetId;
    car.timeMs = timeMs;
    car.transform.SetIdentity();
    car.transform.translation = position;
    car.cameraSupportUp = {0.0f, 1.0f, 0.0f};
    return car;
}

// Turned about world up so that car +Z points along (sin yaw, 0, cos yaw).
inline VehicleFrame TurnedCar(u32 timeMs, float yaw)
{
    VehicleFrame car = CarAt(timeMs);
    const float s = CIsin(yaw);
    const float c = CIcos(yaw);
    // Rows are the car's axes in world terms.
    car.transform.rotation.SetRow(GmAxis::X, {c, 0.0f, -s});
    car.transform.rotation.SetRow(GmAxis::Y, {0.0f, 1.0f, 0.0f});
    car.transform.rotation.SetRow(GmAxis::Z, {s, 0.0f, c});
    return car;
}

inline GmVec3 ViewDirection(const CameraFrame& camera)
{
    return camera.transform.rotation.Row(GmAxis::Z);
}

inline float HorizontalDistance(const GmVec3& a, const GmVec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace camera_test
