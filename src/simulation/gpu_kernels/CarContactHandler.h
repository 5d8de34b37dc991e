#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle/VehicleWheelAxle.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"
#include "simulation/gpu_kernels/CarPointImpulse.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The car's own handling of a contact the response hands it: a wheel
// swallows its contact into its suspension state, the body counts its own,
// and each adds to the impact buckets. In the impulse wheel-force mode the
// car answers every contact with impulses of its own and vetoes the
// physics' ones.
namespace vantorel::simulation::gpu_kernels {

inline constexpr u32 NoContactWheel = 0xFFFFFFFFu;

// One contact from the car's side, in the car's frame.
struct CarContact {
    // The wheel whose surface met the peer; NoContactWheel for the body.
    u32 wheelIndex = NoContactWheel;
    EPlugSurfaceMaterialId peerMaterial = EPlugSurfaceMaterialId_Concrete;
    GmVec3 localImpulseNormal;
    GmVec3 localContactPoint;
    GmVec3 localRelativeSpeed;
    // The body's correction; the handler may rewrite it.
    GmVec3 replacement;
    // Cleared by the handler to veto the impulses.
    bool accepted = false;
    bool hasPeer = false;
    // The peer's Z axis in the world, and its corpus.
    GmVec3 peerZAxis;
    CHmsCorpusId peerCorpusId;
};

namespace car_contact_handler_detail {

inline constexpr float WheelNormalMinimumY = 0.2f;
inline constexpr float FloorNormalMaximumY = -0.75f;
// sin(pi/4) in binary32: a wheel contact whose normal leans further sideways
// is no ground contact.
inline constexpr u32 SinQuarterPiBits = 0x3F3504F3u;
inline constexpr u32 FollowAbsorbWithImpulseMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
using vehicle_constants::ScalarEpsilon;
inline constexpr u32 GearedDriveModel = CSceneVehicleCarHandlingModel_GearedDrive;

VANTOREL_HOST_DEVICE inline float DotYXZ(const GmVec3& l, const GmVec3& r)
{
    return (l.y * r.y + l.x * r.x) + l.z * r.z;
}

VANTOREL_HOST_DEVICE inline void Accumulate(GmVec3& sum, const GmVec3& v)
{
    sum = GmMath::Add(sum, v);
}

VANTOREL_HOST_DEVICE inline float LengthSquaredYXZ(const GmVec3& v)
{
    return DotYXZ(v, v);
}

VANTOREL_HOST_DEVICE inline bool IsMetal(EPlugSurfaceMaterialId material)
{
    return material == EPlugSurfaceMaterialId_Metal;
}

VANTOREL_HOST_DEVICE inline float BodyContactImpulse(const ReplayVehicleTuningContactResponse& response,
                                                     EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? response.bodyContactImpulseMetal : response.bodyContactImpulseOther;
}

VANTOREL_HOST_DEVICE inline float BodyContactTangentLimit(const ReplayVehicleTuningContactResponse& response,
                                                          EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? response.bodyContactTangentLimitMetal : response.bodyContactTangentLimitOther;
}

VANTOREL_HOST_DEVICE inline float WheelContactImpulse(const ReplayVehicleTuningContactResponse& response,
                                                      EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? response.wheelContactImpulseMetal : response.wheelContactImpulseOther;
}

// The body's push back along the contact, its tangential part limited.
VANTOREL_HOST_DEVICE inline void AbsorbBodyContactWithImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                              const CudaVehicleTuning& tuning, CarContact& contact)
{
    const GmVec3& n = contact.localImpulseNormal;
    const GmVec3& v = contact.localRelativeSpeed;
    const float vn = (n.y * v.y + n.x * v.x) + n.z * v.z;
    if (vn < 0.0f) {
        const float restitution = -BodyContactImpulse(tuning.contactResponse, contact.peerMaterial);
        const float tangentLimit = BodyContactTangentLimit(tuning.contactResponse, contact.peerMaterial);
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
            ApplyCarContactImpulse(car, body, tuning, restitution, v, impulseNormal, contact.localContactPoint);
        }
    }
    contact.accepted = false;
}

// The wheel swallows the vertical push-out into its suspension, taken off
// its absorb value at the next integration, instead of moving the body.
// True when the suspension could not take all of it.
VANTOREL_HOST_DEVICE inline bool ApplyFollowAbsorbReplacement(CudaWheelState& wheel, CarContact& contact,
                                                              const CudaVehicleTuning& tuning)
{
    const float pushY = contact.replacement.y;
    if (!(pushY > 0.0f)) {
        return true;
    }
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    float candidate = pushY;
    bool blocked = false;
    const float maxAbsorb = tuning.suspension.damperModulationMaxAbsorb;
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

VANTOREL_HOST_DEVICE inline void ApplyFollowAbsorbImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                          const CudaWheelState& wheel, const CarContact& contact,
                                                          const CudaVehicleTuning& tuning, bool blocked)
{
    const float restitution = -WheelContactImpulse(tuning.contactResponse, contact.peerMaterial);
    const GmVec3& n = contact.localImpulseNormal;
    const GmVec3& v = contact.localRelativeSpeed;
    const float vn = DotYXZ(n, v);
    if (!(vn < 0.0f)) {
        return;
    }
    const float ny = n.y * vn;
    if (blocked || !(ny < 0.0f)) {
        ApplyCarContactImpulse(car, body, tuning, restitution, v, n, contact.localContactPoint);
        return;
    }
    // The suspension took the vertical part; only the rest of the speed pushes.
    const GmVec3 rest{v.x, v.y - ny, v.z};
    if (DotYXZ(n, rest) < 0.0f) {
        ApplyCarContactImpulse(car, body, tuning, restitution, rest, n, wheel.currentPose.translation);
    }
}

VANTOREL_HOST_DEVICE inline void AbsorbWheelContact(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                    CudaWheelState& wheel, const CudaVehicleTuning& tuning,
                                                    CarContact& contact)
{
    const GmMat3& bodyRotation = body.current.rotation;
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    const GmVec3& n = contact.localImpulseNormal;
    const bool present = GmMath::Abs(n.x) < vantorel::BitCast<float>(SinQuarterPiBits);
    state.contactPresent = present;
    if (!present) {
        car.contacts.lateralSlowDownContactActive = true;
        state.rejectedNormalContactPoint = contact.localContactPoint;
        state.rejectedNormalContact = true;
    } else {
        ++state.contactNormalSampleCount;
        Accumulate(state.accumulatedContactNormal, n);
        state.contactMaterial = contact.peerMaterial;
    }
    // The physics never resolves a wheel contact itself.
    contact.accepted = false;
    if (contact.hasPeer) {
        GmVec3 axis = contact.peerZAxis;
        axis.MultTranspose(bodyRotation);
        state.peerZAxisInCarLocal = axis;
        state.peerCorpusId = contact.peerCorpusId;
    }
    state.latestContactPoint = contact.localContactPoint;

    if (tuning.wheelForceMode != FollowAbsorbWithImpulseMode) {
        return;
    }
    const bool blocked = ApplyFollowAbsorbReplacement(wheel, contact, tuning);
    if (present) {
        ApplyFollowAbsorbImpulse(car, body, wheel, contact, tuning, blocked);
        return;
    }
    // A side-on contact pushes like a body contact, lifted to the centre of mass.
    const float restitution = -BodyContactImpulse(tuning.contactResponse, contact.peerMaterial);
    const GmVec3& v = contact.localRelativeSpeed;
    if (DotYXZ(n, v) < 0.0f) {
        const GmVec3 point{contact.localContactPoint.x, body.physicalParameters.localCenterOfMass.y,
                           contact.localContactPoint.z};
        ApplyCarContactImpulse(car, body, tuning, restitution, v, n, point);
    }
}

}  // namespace car_contact_handler_detail

// The car's handler over its record and its body.
VANTOREL_HOST_DEVICE inline void AbsorbCarContact(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                  const CudaVehicleTuning& tuning, CarContact& contact)
{
    namespace d = car_contact_handler_detail;
    if (contact.peerMaterial == EPlugSurfaceMaterialId_Water || contact.peerMaterial == EPlugSurfaceMaterialId_GolfBall) {
        contact.accepted = false;
        contact.replacement = {};
        return;
    }
    car.airControl.refreshMemory = true;
    const u32 wheelIndex = contact.wheelIndex < car.wheels.count ? contact.wheelIndex : NoContactWheel;
    const GmVec3& normal = contact.localImpulseNormal;
    const float impact = GmMath::Abs(d::DotYXZ(normal, contact.localRelativeSpeed));
    scene_vehicle_car::SContacts& contacts = car.contacts;

    // A wheel contact with a steep normal counts as a body impact, yet the
    // wheel still absorbs it.
    if (wheelIndex == NoContactWheel || !(normal.y > d::WheelNormalMinimumY)) {
        contacts.bodyImpactBucket = contacts.bodyImpactBucket + impact;
    } else if (car.wheels.values[wheelIndex].axle == static_cast<u32>(VehicleWheelAxle::Front)) {
        contacts.frontWheelImpactBucket = contacts.frontWheelImpactBucket + impact;
    } else {
        contacts.rearWheelImpactBucket = contacts.rearWheelImpactBucket + impact;
    }

    if (wheelIndex != NoContactWheel) {
        contacts.lastWheelContactMaterial = contact.peerMaterial;
        d::AbsorbWheelContact(car, body, car.wheels.values[wheelIndex], tuning, contact);
        ++contacts.wheelContactCount;
        return;
    }

    if (normal.y < d::FloorNormalMaximumY && tuning.handlingModel == d::GearedDriveModel) {
        contact.replacement = GmMath::Scale(normal, d::DotYXZ(normal, contact.replacement));
    }
    d::Accumulate(contacts.bodyContactPointSum, contact.localContactPoint);
    d::Accumulate(contacts.bodyContactNormalSum, normal);
    ++contacts.bodyContactCount;
    contacts.bodyContactPresent = true;
    contacts.lastBodyContactMaterial = contact.peerMaterial;
    // Otherwise the contact keeps the acceptance the physics gave it.
    if (tuning.wheelForceMode == d::FollowAbsorbWithImpulseMode) {
        d::AbsorbBodyContactWithImpulse(car, body, tuning, contact);
    }
}

}  // namespace vantorel::simulation::gpu_kernels
