#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The car takes over the contacts the physics reports for it: wheels swallow
// theirs into the suspension, and in the impulse wheel-force mode the car
// answers every contact with impulses of its own.

namespace scene_vehicle_car_contacts_detail {

constexpr float WheelNormalMinimumY = 0.2f;
constexpr float FloorNormalMaximumY = -0.75f;

bool IsMetal(EPlugSurfaceMaterialId material)
{
    return material == EPlugSurfaceMaterialId_Metal;
}

float BodyContactImpulse(const CSceneVehicleCarTuning& tuning, EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? tuning.contactResponse.bodyContactImpulseMetal
                             : tuning.contactResponse.bodyContactImpulseOther;
}

float BodyContactTangentLimit(const CSceneVehicleCarTuning& tuning, EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? tuning.contactResponse.bodyContactTangentLimitMetal
                             : tuning.contactResponse.bodyContactTangentLimitOther;
}

float WheelContactImpulse(const CSceneVehicleCarTuning& tuning, EPlugSurfaceMaterialId material)
{
    return IsMetal(material) ? tuning.contactResponse.wheelContactImpulseMetal
                             : tuning.contactResponse.wheelContactImpulseOther;
}

}  // namespace scene_vehicle_car_contacts_detail

namespace contacts_detail = scene_vehicle_car_contacts_detail;
using SceneVehicleMath::DotYXZ;
using SceneVehicleMath::LengthSquaredYXZ;

void CSceneVehicleCar::AbsorbContact(CHmsPhysicalContact& contact)
{
    if (contact.peerMaterial == EPlugSurfaceMaterialId_Water || contact.peerMaterial == EPlugSurfaceMaterialId_GolfBall) {
        contact.accepted = false;
        contact.replacement = GmVec3::Zero();
        return;
    }
    airControl_.refreshMemory = true;
    const u32 wheelIndex = GetWheelFromSurfaceTree(contact.ContactTree());
    const GmVec3& normal = contact.localImpulseNormal;
    const float impact = std::fabs(DotYXZ(normal, contact.localRelativeSpeed));

    // A wheel contact with a steep normal counts as a body impact, yet the
    // wheel still absorbs it.
    if (wheelIndex == NoWheel || !(normal.y > contacts_detail::WheelNormalMinimumY)) {
        contacts_.bodyImpactBucket = contacts_.bodyImpactBucket + impact;
    } else if (wheels_[wheelIndex].IsFront()) {
        contacts_.frontWheelImpactBucket = contacts_.frontWheelImpactBucket + impact;
    } else {
        contacts_.rearWheelImpactBucket = contacts_.rearWheelImpactBucket + impact;
    }

    if (wheelIndex != NoWheel) {
        contacts_.lastWheelContactMaterial = contact.peerMaterial;
        WheelAbsorbContact(wheels_[wheelIndex], contact);
        ++contacts_.wheelContactCount;
        return;
    }

    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    if (normal.y < contacts_detail::FloorNormalMaximumY && tuning.handlingModel == CSceneVehicleCarHandlingModel_GearedDrive) {
        contact.replacement = SceneVehicleMath::Scale(normal, DotYXZ(normal, contact.replacement));
    }
    SceneVehicleMath::Accumulate(contacts_.bodyContactPointSum, contact.localContactPoint);
    SceneVehicleMath::Accumulate(contacts_.bodyContactNormalSum, normal);
    ++contacts_.bodyContactCount;
    contacts_.bodyContactPresent = true;
    contacts_.lastBodyContactMaterial = contact.peerMaterial;
    // Otherwise the contact keeps the acceptance the physics gave it.
    if (tuning.wheelForceMode == CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse) {
        AbsorbBodyContactWithImpulse(contact, tuning);
    }
}

void CSceneVehicleCar::AbsorbBodyContactWithImpulse(CHmsPhysicalContact& contact, const CSceneVehicleCarTuning& tuning)
{
    const GmVec3& n = contact.localImpulseNormal;
    const GmVec3& v = contact.localRelativeSpeed;
    const float vn = (n.y * v.y + n.x * v.x) + n.z * v.z;
    if (vn < 0.0f) {
        const float restitution = -contacts_detail::BodyContactImpulse(tuning, contact.peerMaterial);
        const float tangentLimit = contacts_detail::BodyContactTangentLimit(tuning, contact.peerMaterial);
        const GmVec3 normalSpeed = SceneVehicleMath::Scale(n, vn);
        GmVec3 tangentSpeed = SceneVehicleMath::Subtract(v, normalSpeed);
        const float normalLength = CIsqrt(LengthSquaredYXZ(normalSpeed));
        const float tangentLength = CIsqrt(LengthSquaredYXZ(tangentSpeed));
        const float tangentMaximum = normalLength * tangentLimit;
        if (tangentLength > tangentMaximum) {
            tangentSpeed = SceneVehicleMath::Scale(tangentSpeed, tangentMaximum / tangentLength);
        }
        GmVec3 impulseNormal = SceneVehicleMath::Add(tangentSpeed, normalSpeed).Negated();
        const float length = CIsqrt(LengthSquaredYXZ(impulseNormal));
        if (SceneVehicleCarDynamics::ScalarEpsilon < length) {
            impulseNormal = SceneVehicleMath::Scale(impulseNormal, 1.0f / length);
            ComputeAndApplyContactImpulse(restitution, v, impulseNormal, contact.localContactPoint);
        }
    }
    contact.accepted = false;
}

void CSceneVehicleCar::WheelAbsorbContact(SSimulationWheel& wheel, CHmsPhysicalContact& contact)
{
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    const GmVec3& n = contact.localImpulseNormal;
    // CIsinQuarterPi raises inexact as the full sine would: the optimized
    // backends read that flag.
    const bool present = std::fabs(n.x) < CIsinQuarterPi();
    state.contactPresent = present;
    if (!present) {
        contacts_.lateralSlowDownContactActive = true;
        state.rejectedNormalContactPoint = contact.localContactPoint;
        state.rejectedNormalContact = true;
    } else {
        ++state.contactNormalSampleCount;
        SceneVehicleMath::Accumulate(state.accumulatedContactNormal, n);
        state.contactMaterial = contact.peerMaterial;
    }
    // The physics never resolves a wheel contact itself.
    contact.accepted = false;
    if (contact.peer != nullptr) {
        GmVec3 axis = contact.peer->LocationIso().GetDir();
        if (CHmsCorpus* own = VehicleCorpus()) {
            axis.MultTranspose(own->LocationIso().rotation);
        }
        state.peerZAxisInCarLocal = axis;
        state.peerCorpusId = contact.peer->Id();
    }
    state.latestContactPoint = contact.localContactPoint;

    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    if (tuning.wheelForceMode != CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse) {
        return;
    }
    const bool blocked = ApplyFollowAbsorbReplacement(wheel, contact, tuning);
    if (present) {
        ApplyFollowAbsorbImpulse(wheel, contact, tuning, blocked);
        return;
    }
    // A side-on contact pushes like a body contact, lifted to the centre of mass.
    const float restitution = -contacts_detail::BodyContactImpulse(tuning, contact.peerMaterial);
    const GmVec3& v = contact.localRelativeSpeed;
    const CPlugSolid* solid = VehicleSolid();
    if (DotYXZ(n, v) < 0.0f && solid != nullptr) {
        const GmVec3 point{contact.localContactPoint.x, solid->Physical().Parameters().localCenterOfMass.y,
                           contact.localContactPoint.z};
        ComputeAndApplyContactImpulse(restitution, v, n, point);
    }
}

// The wheel swallows the vertical push-out into its suspension, taken off
// its absorb value at the next integration, instead of moving the body.
bool CSceneVehicleCar::ApplyFollowAbsorbReplacement(SSimulationWheel& wheel, CHmsPhysicalContact& contact,
                                                    const CSceneVehicleCarTuning& tuning)
{
    const float pushY = contact.replacement.y;
    if (!(pushY > 0.0f)) {
        return true;
    }
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    float candidate = pushY;
    bool blocked = false;
    const float maxAbsorb = tuning.suspension.damperModulationMaxAbsorb;
    if (maxAbsorb >= -SceneVehicleCarDynamics::ScalarEpsilon) {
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

void CSceneVehicleCar::ApplyFollowAbsorbImpulse(SSimulationWheel& wheel, const CHmsPhysicalContact& contact,
                                                const CSceneVehicleCarTuning& tuning, bool blocked)
{
    const float restitution = -contacts_detail::WheelContactImpulse(tuning, contact.peerMaterial);
    const GmVec3& n = contact.localImpulseNormal;
    const GmVec3& v = contact.localRelativeSpeed;
    const float vn = DotYXZ(n, v);
    if (!(vn < 0.0f)) {
        return;
    }
    const float ny = n.y * vn;
    if (blocked || !(ny < 0.0f)) {
        ComputeAndApplyContactImpulse(restitution, v, n, contact.localContactPoint);
        return;
    }
    // The suspension took the vertical part; only the rest of the speed pushes.
    const GmVec3 rest{v.x, v.y - ny, v.z};
    if (DotYXZ(n, rest) < 0.0f) {
        ComputeAndApplyContactImpulse(restitution, rest, n, wheel.surfaceHandler.CurrentPoint());
    }
}
