#pragma once

#include "engine/camera/CameraFrame.h"
#include "engine/camera/CameraMath.h"
#include "engine/core/math/GmVec3.h"
#include "vantorel/camera/RaceCameraValues.h"

#include <cmath>

// Car states for the controller tests: an upright car heading +Z unless
// turned, at rest on all four wheels.
namespace camera_test {

using vantorel::camera::RaceCameraVehicleState;
using vantorel::camera::Vector3;
using vantorel::camera::detail::CameraFrame;

inline RaceCameraVehicleState CarAt(u32 timeMs, const Vector3& position = {}, u32 targetId = 1)
{
    RaceCameraVehicleState car;
    car.targetId = targetId;
    car.timeMs = timeMs;
    car.transform.position = position;
    return car;
}

// Turned about world up so that car +Z points along (sin yaw, 0, cos yaw):
// the rotation takes car axes to world axes through the transposed matrix.
inline RaceCameraVehicleState TurnedCar(u32 timeMs, float yaw)
{
    RaceCameraVehicleState car = CarAt(timeMs);
    car.transform.rotation = {std::cos(yaw * 0.5f), 0.0f, -std::sin(yaw * 0.5f), 0.0f};
    return car;
}

inline GmVec3 ViewDirection(const CameraFrame& camera)
{
    return camera.transform.rotation.Row(GmAxis::Z);
}

inline float HorizontalDistance(const GmVec3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace camera_test
