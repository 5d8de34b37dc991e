#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CarScalarRules.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"

// The car takes over the contacts the physics reports for it: wheels swallow
// theirs into the suspension, the body counts its own, each adds to the
// impact buckets, and in the impulse wheel-force mode the car answers every
// contact with impulses of its own and vetoes the physics' ones.
//
// The contact is the physics' record or a candidate's; both carry the peer's
// material, the impulse normal, the contact point, the relative speed (all
// in the car's frame), the replacement and the acceptance. The car is an
// adapter over the car or a candidate:
//   response, handlingModel, wheelForceMode, maxAbsorb   the tuning's values
//   WheelOf(contact)            the wheel whose surface met the peer, or NoContactWheel
//   IsFrontWheel(w), WheelState(w), WheelSurfacePoint(w)
//   PeerAxis(contact, axis, id) the peer's Z axis in the car's frame, if it has a peer
//   CenterOfMassY(y)            the body's centre of mass height, if it has a solid
//   SinQuarterPi()              sin(pi/4): a wheel contact whose normal leans further
//                               sideways is no ground contact
//   ApplyContactImpulse(restitution, speed, normal, point)
namespace scene_vehicle_car {

inline constexpr u32 NoContactWheel = 0xFFFFFFFFu;

namespace contacts_detail {

inline constexpr float WheelNormalMinimumY = 0.2f;
inline constexpr float FloorNormalMaximumY = -0.75f;

VANTOREL_HOST_DEVICE inline float DotYXZ(const GmVec3& l, const GmVec3& r)
{
    return (l.y * r.y + l.x * r.x) + l.z * r.z;
}

VANTOREL_HOST_DEVICE inline float LengthSquaredYXZ(const GmVec3& v)
{
    return DotYXZ(v, v);
}

VANTOREL_HOST_DEVICE inline bool IsMetal(EPlugSurfaceMaterialId material)
{
    return material == EPlugSurfaceMaterialId_Metal;
}

template <typename Response>
VANTOREL_HOST_DEVICE float BodyContactImpulse(const Response& response, EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? response.bodyContactImpulseMetal : response.bodyContactImpulseOther;
}

template <typename Response>
VANTOREL_HOST_DEVICE float BodyContactTangentLimit(const Response& response, EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? response.bodyContactTangentLimitMetal : response.bodyContactTangentLimitOther;
}

template <typename Response>
VANTOREL_HOST_DEVICE float WheelContactImpulse(const Response& response, EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? response.wheelContactImpulseMetal : response.wheelContactImpulseOther;
}

// The body's push back along the contact, its tangential part limited.
template <typename Contact, typename Car>
VANTOREL_HOST_DEVICE void AbsorbBodyContactWithImpulse(Contact& contact, Car& car)
{
    const GmVec3& n = contact.localImpulseNormal;
    const GmVec3& v = contact.localRelativeSpeed;
    const float vn = (n.y * v.y + n.x * v.x) + n.z * v.z;
    if (vn < 0.0f) {
        const float restitution = -BodyContactImpulse(car.response, contact.peerMaterial);
        const float tangentLimit = BodyContactTangentLimit(car.response, contact.peerMaterial);
        const GmVec3 normalSpeed = GmMath::Scale(n, vn);
        GmVec3 tangentSpeed = GmMath::Subtract(v, normalSpeed);
        const float normalLength = GmMath::Sqrt(LengthSquaredYXZ(normalSpeed));
        const float tangentLength = GmMath::Sqrt(LengthSquaredYXZ(tangentSpeed));
        const float tangentMaximum = normalLength * tangentLimit;
        if (tangentLength > tangentMaximum) {
            tangentSpeed = GmMath::Scale(tangentSpeed, tangentMaximum / tangentLength);
        }
        GmVec3 impulseNormal = GmMath::Add(tangentSpeed, normalSpeed).Negated();
        const float length = GmMath::Sqrt(LengthSquaredYXZ(impulseNormal));
        if (ScalarEpsilon < length) {
            impulseNormal = GmMath::Scale(impulseNormal, 1.0f / length);
            car.ApplyContactImpulse(restitution, v, impulseNormal, contact.localContactPoint);
        }
    }
    contact.accepted = false;
}

// The wheel swallows the vertical push-out into its suspension, taken off
// its absorb value at the next integration, instead of moving the body.
// True when the suspension could not take all of it.
template <typename Contact>
VANTOREL_HOST_DEVICE bool ApplyFollowAbsorbReplacement(SSimulationWheel::SRealTimeState& state, Contact& contact,
                                                       float maxAbsorb)
{
    const float pushY = contact.replacement.y;
    if (!(pushY > 0.0f)) {
        return true;
    }
    float candidate = pushY;
    bool blocked = false;
    if (maxAbsorb >= -ScalarEpsilon) {
        const float clamped = state.damperAbsorb - maxAbsorb;
        if (clamped <= pushY) {
            candidate = clamped;
            blocked = true;
        }
    }
    if (candidate > state.maxReplacementY) {
        state.maxReplacementY = candidate;
    }
    contact.replacement.y = contact.replacement.y - candidate;
    return blocked;
}

template <typename Contact, typename Car>
VANTOREL_HOST_DEVICE void ApplyFollowAbsorbImpulse(const Contact& contact, const GmVec3& wheelSurfacePoint,
                                                   bool blocked, Car& car)
{
    const float restitution = -WheelContactImpulse(car.response, contact.peerMaterial);
    const GmVec3& n = contact.localImpulseNormal;
    const GmVec3& v = contact.localRelativeSpeed;
    const float vn = DotYXZ(n, v);
    if (!(vn < 0.0f)) {
        return;
    }
    const float ny = n.y * vn;
    if (blocked || !(ny < 0.0f)) {
        car.ApplyContactImpulse(restitution, v, n, contact.localContactPoint);
        return;
    }
    // The suspension took the vertical part; only the rest of the speed pushes.
    const GmVec3 rest{v.x, v.y - ny, v.z};
    if (DotYXZ(n, rest) < 0.0f) {
        car.ApplyContactImpulse(restitution, rest, n, wheelSurfacePoint);
    }
}

// AbsorbWheelContact's steps, inline wherever they are taken.
template <typename Contact, typename Car>
VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void AbsorbWheelContactInline(SContacts& contacts,
                                                                             SSimulationWheel::SRealTimeState& state,
                                                                             const GmVec3& wheelSurfacePoint,
                                                                             Contact& contact, Car& car)
{
    namespace d = contacts_detail;
    const GmVec3& n = contact.localImpulseNormal;
    const bool present = GmMath::Abs(n.x) < car.SinQuarterPi();
    state.contactPresent = present;
    if (!present) {
        contacts.lateralSlowDownContactActive = true;
        state.rejectedNormalContactPoint = contact.localContactPoint;
        state.rejectedNormalContact = true;
    } else {
        ++state.contactNormalSampleCount;
        state.accumulatedContactNormal = GmMath::Add(state.accumulatedContactNormal, n);
        state.contactMaterial = contact.peerMaterial;
    }
    // The physics never resolves a wheel contact itself.
    contact.accepted = false;
    GmVec3 axis;
    CHmsCorpusId peerId;
    if (car.PeerAxis(contact, axis, peerId)) {
        state.peerZAxisInCarLocal = axis;
        state.peerCorpusId = peerId;
    }
    state.latestContactPoint = contact.localContactPoint;

    if (car.wheelForceMode != CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse) {
        return;
    }
    const bool blocked = d::ApplyFollowAbsorbReplacement(state, contact, car.maxAbsorb);
    if (present) {
        d::ApplyFollowAbsorbImpulse(contact, wheelSurfacePoint, blocked, car);
        return;
    }
    // A side-on contact pushes like a body contact, lifted to the centre of mass.
    const float restitution = -d::BodyContactImpulse(car.response, contact.peerMaterial);
    const GmVec3& v = contact.localRelativeSpeed;
    float centerY = 0.0f;
    if (d::DotYXZ(n, v) < 0.0f && car.CenterOfMassY(centerY)) {
        const GmVec3 point{contact.localContactPoint.x, centerY, contact.localContactPoint.z};
        car.ApplyContactImpulse(restitution, v, n, point);
    }
}

// An adapter whose car's contacts are nearly all wheel contacts may ask for
// the wheel's part inline in AbsorbCarContact (InlinesWheelContact).
template <typename Car>
concept InlinesWheelContact = requires { requires Car::InlinesWheelContact; };

}  // namespace contacts_detail

// A contact of the wheel whose real-time state and surface point (in the
// car's frame) are given; also the path of the ground texture's bumps, which
// never reach the impact buckets.
template <typename Contact, typename Car>
VANTOREL_HOST_DEVICE void AbsorbWheelContact(SContacts& contacts, SSimulationWheel::SRealTimeState& state,
                                             const GmVec3& wheelSurfacePoint, Contact& contact, Car& car)
{
    contacts_detail::AbsorbWheelContactInline(contacts, state, wheelSurfacePoint, contact, car);
}

template <typename Contact, typename Car>
VANTOREL_HOST_DEVICE void AbsorbCarContact(SContacts& contacts, SAirControl& airControl, Contact& contact, Car& car)
{
    namespace d = contacts_detail;
    if (contact.peerMaterial == EPlugSurfaceMaterialId_Water || contact.peerMaterial == EPlugSurfaceMaterialId_GolfBall) {
        contact.accepted = false;
        contact.replacement = GmVec3{};
        return;
    }
    airControl.refreshMemory = true;
    const u32 wheelIndex = car.WheelOf(contact);
    const GmVec3& normal = contact.localImpulseNormal;
    const float impact = GmMath::Abs(d::DotYXZ(normal, contact.localRelativeSpeed));

    // A wheel contact with a steep normal counts as a body impact, yet the
    // wheel still absorbs it.
    if (wheelIndex == NoContactWheel || !(normal.y > d::WheelNormalMinimumY)) {
        contacts.bodyImpactBucket = contacts.bodyImpactBucket + impact;
    } else if (car.IsFrontWheel(wheelIndex)) {
        contacts.frontWheelImpactBucket = contacts.frontWheelImpactBucket + impact;
    } else {
        contacts.rearWheelImpactBucket = contacts.rearWheelImpactBucket + impact;
    }

    if (wheelIndex != NoContactWheel) {
        contacts.lastWheelContactMaterial = contact.peerMaterial;
        if constexpr (d::InlinesWheelContact<Car>) {
            d::AbsorbWheelContactInline(contacts, car.WheelState(wheelIndex), car.WheelSurfacePoint(wheelIndex),
                                        contact, car);
        } else {
            AbsorbWheelContact(contacts, car.WheelState(wheelIndex), car.WheelSurfacePoint(wheelIndex), contact, car);
        }
        ++contacts.wheelContactCount;
        return;
    }

    if (normal.y < d::FloorNormalMaximumY && car.handlingModel == CSceneVehicleCarHandlingModel_GearedDrive) {
        contact.replacement = GmMath::Scale(normal, d::DotYXZ(normal, contact.replacement));
    }
    contacts.bodyContactPointSum = GmMath::Add(contacts.bodyContactPointSum, contact.localContactPoint);
    contacts.bodyContactNormalSum = GmMath::Add(contacts.bodyContactNormalSum, normal);
    ++contacts.bodyContactCount;
    contacts.bodyContactPresent = true;
    contacts.lastBodyContactMaterial = contact.peerMaterial;
    // Otherwise the contact keeps the acceptance the physics gave it.
    if (car.wheelForceMode == CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse) {
        d::AbsorbBodyContactWithImpulse(contact, car);
    }
}

}  // namespace scene_vehicle_car
