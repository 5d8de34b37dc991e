/*
 * Carries vectors, rotations and poses across the API boundary field by field, building the larger
 * conversions from the smaller ones. A pose's quaternion becomes a matrix on the way in and is
 * rebuilt from it on the way out, so it can return with the opposite sign while still meaning the
 * same rotation.
 */
#include "engine/camera/RaceCameraConversions.h"

#include "engine/core/math/GmMat3.h"

namespace vantorel::camera::detail {

GmVec3 ToInternal(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

Vector3 ToPublic(const GmVec3& v)
{
    return {v.x, v.y, v.z};
}

GmQuat ToInternal(const Quaternion& q)
{
    GmQuat quaternion{q.w, q.x, q.y, q.z};
    quaternion.Normalize();
    return quaternion;
}

Quaternion ToPublic(const GmQuat& q)
{
    return {q.w, q.x, q.y, q.z};
}

GmIso4 ToInternal(const Transform& transform)
{
    GmMat3 rotation;
    rotation.Set(ToInternal(transform.rotation));
    GmIso4 iso;
    iso.Set(rotation, ToInternal(transform.position));
    return iso;
}

Transform ToPublic(const GmIso4& transform)
{
    GmQuat rotation;
    rotation.Set(transform.rotation);
    rotation.Normalize();
    return {ToPublic(rotation), ToPublic(transform.translation)};
}

RaceCameraOutput ToPublic(const CameraFrame& camera)
{
    return {ToPublic(camera.transform), camera.lens};
}

}  // namespace vantorel::camera::detail
