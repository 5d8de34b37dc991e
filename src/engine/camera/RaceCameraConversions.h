#pragma once

#include "engine/camera/CameraFrame.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"
#include "vantorel/camera/RaceCameraValues.h"

// Between the public camera values and the engine records the controllers use.
namespace vantorel::camera::detail {

GmVec3 ToInternal(const Vector3& v);
Vector3 ToPublic(const GmVec3& v);
// Normalised on the way in; copied as it is on the way out.
GmQuat ToInternal(const Quaternion& q);
Quaternion ToPublic(const GmQuat& q);
GmIso4 ToInternal(const Transform& transform);
// The rotation becomes a quaternion again, normalised.
Transform ToPublic(const GmIso4& transform);
RaceCameraOutput ToPublic(const CameraFrame& camera);

}  // namespace vantorel::camera::detail
