#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/ImpulseSolveMath.h"
#include "engine/physics/surface/CPlugSurfaceMaterialData.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/BodyReplacement.h"
#include "simulation/gpu_kernels/CarContactHandler.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The impulse solve of one contact between the car's body and a static
// body: the correction goes to the body of lower priority (bodies of one
// priority share it), the car's handler may rewrite or veto it, then the car
// gets the impulse that stops its speed at the contact. The static side has
// no dynamics and moves nothing.
namespace vantorel::simulation::gpu_kernels {

// What the car's item is, for every candidate: it asks for its contacts in
// its own frame, takes part in the solve at normal priority and spins under
// its impulses.
inline constexpr u32 CarItemDynamicType = CHmsItem::EDynamicType_Normal;
inline constexpr bool CarItemRequestsLocalContacts = true;
inline constexpr bool CarItemUsesLinearImpulseOnly = false;

enum class ContactSolveStatus : u32 {
    Solved = 0,
    ReplacementOverflow = 2,
};

// The static side of one contact.
struct StaticContactPeer {
    u32 dynamicType = CHmsItem::EDynamicType_Static;
    EPlugSurfaceMaterialId material = EPlugSurfaceMaterialId_Concrete;
    GmVec3 zAxis;
    CHmsCorpusId corpusId;
    // The mass of the static body's solid.
    float solidMass = 0.0f;
};

// The body's velocity at a world point; zero when frozen.
VANTOREL_HOST_DEVICE inline GmVec3 BodySpeedAt(const CudaDynamicBodyState& body, const GmVec3& point)
{
    if (body.dynamicType == CHmsDyna::EDynamicType_Frozen) {
        return {};
    }
    GmVec3 out = body.current.linearSpeed;
    if (body.dynamicType == CHmsDyna::EDynamicType_FullAngularDynamics) {
        const GmVec3 arm = GmMath::Subtract(point, GmMath::TransformPoint(BodyPose(body), body.parameters.localCenterOfMass));
        out = GmMath::Add(out, GmMath::Cross(body.current.angularSpeed, arm));
    }
    return out;
}

// An impulse at a world point: it activates the body and changes its speeds,
// unless frozen.
VANTOREL_HOST_DEVICE inline void AddBodyImpulseAt(CudaDynamicBodyState& body, const GmVec3& impulse, const GmVec3& point)
{
    if (body.dynamicType == CHmsDyna::EDynamicType_Frozen) {
        return;
    }
    body.dynamicActive = 1;
    const float inverseMass = 1.0f / body.parameters.mass;
    body.current.linearSpeed = GmMath::Add(body.current.linearSpeed, GmMath::Scale(impulse, inverseMass));
    if (body.dynamicType != CHmsDyna::EDynamicType_FullAngularDynamics) {
        return;
    }
    const GmVec3 arm = GmMath::Subtract(point, GmMath::TransformPoint(BodyPose(body), body.parameters.localCenterOfMass));
    const GmVec3 change = GmMath::TransformDirection(body.current.inverseInertiaWorld, GmMath::Cross(arm, impulse));
    body.current.angularSpeed = GmMath::Add(body.current.angularSpeed, change);
}

namespace contact_impulse_solve_detail {

// The car's view of the contact, in its frame as the body stands.
VANTOREL_HOST_DEVICE inline void LocalizeContact(const cuda::collision::CudaCollision& collision, const GmIso4& pose,
                                                 CarContact& contact)
{
    if (!CarItemRequestsLocalContacts) {
        return;
    }
    GmVec3 normal = collision.impulseNormal;
    normal.MultTranspose(pose.rotation);
    contact.localImpulseNormal = normal;
    GmVec3 point = collision.contactPoint - pose.translation;
    point.MultTranspose(pose.rotation);
    contact.localContactPoint = point;
}

// The car's impulse: the speed it had before the handler ran, stopped along
// the contact.
VANTOREL_HOST_DEVICE inline void ApplyCarImpulse(CudaDynamicBodyState& body, const cuda::collision::CudaCollision& collision,
                                                 const GmVec3& speed, float restitution, float friction)
{
    GmVec3 direction;
    float length = 0.0f;
    if (!impulse_solve_math::StoppingDirection(speed, collision.impulseNormal, friction, direction, length)) {
        return;
    }
    const float inverseMass = 1.0f / body.parameters.mass;
    float denominator = inverseMass;
    if (body.dynamicType == CHmsDyna::EDynamicType_FullAngularDynamics && !CarItemUsesLinearImpulseOnly) {
        const GmVec3 com = GmMath::TransformPoint(BodyPose(body), body.parameters.localCenterOfMass);
        denominator = impulse_solve_math::AngularEffectiveMassTerm(collision.contactPoint, com,
                                                                   body.current.inverseInertiaWorld, inverseMass,
                                                                   direction, 0);
    }
    AddBodyImpulseAt(body, impulse_solve_math::ImpulseAlong(direction, length, restitution, denominator),
                     collision.contactPoint);
}

}  // namespace contact_impulse_solve_detail

// The car's contact prepared for its handler: its wheel, the peer, and the
// geometry in the car's frame.
VANTOREL_HOST_DEVICE inline CarContact CarContactFor(const CudaDynamicBodyState& body,
                                                     const cuda::collision::CudaCollision& collision, u32 wheelIndex,
                                                     const StaticContactPeer& peer)
{
    CarContact contact;
    contact.wheelIndex = wheelIndex;
    contact.peerMaterial = peer.material;
    contact_impulse_solve_detail::LocalizeContact(collision, BodyPose(body), contact);
    contact.hasPeer = true;
    contact.peerZAxis = peer.zAxis;
    contact.peerCorpusId = peer.corpusId;
    return contact;
}

// One contact with impulses. carContact is null when the car has no
// handler; peerHandler runs where the static body's handler would, and
// cannot veto. carMaterial is the surface material of the car's side.
template <typename State, typename PeerHandler>
VANTOREL_HOST_DEVICE ContactSolveStatus SolveCarStaticImpulse(State& state, const CudaVehicleTuning& tuning,
                                                              const cuda::collision::CudaCollision& collision,
                                                              EPlugSurfaceMaterialId carMaterial,
                                                              const StaticContactPeer& peer, CarContact* carContact,
                                                              PeerHandler&& peerHandler)
{
    namespace d = contact_impulse_solve_detail;
    CudaDynamicBodyState& body = state.body;
    const CPlugSurfaceMaterialData materialA = CPlugSurfaceMaterialData::ForMaterial(carMaterial);
    const CPlugSurfaceMaterialData materialB = CPlugSurfaceMaterialData::ForMaterial(peer.material);
    const float restitution = materialA.GetRestitutionCoefWith(materialB);

    // The body of lower priority takes the whole correction; bodies of one
    // priority share it by the masses of their solids (the car's is its
    // tuning's). The static side's share moves nothing.
    GmVec3 replacement;
    if (peer.dynamicType < CarItemDynamicType) {
        replacement = collision.separation.Negated();
    } else if (peer.dynamicType == CarItemDynamicType) {
        GmVec3 peerShare;
        impulse_solve_math::SplitEqualPriorityReplacement(collision.separation,
                                                          tuning.bodyAirResponse.solidPhysicalMass, peer.solidMass,
                                                          replacement, peerShare);
    }

    const GmVec3 speed = BodySpeedAt(body, collision.contactPoint);
    const GmVec3 zero;
    const GmVec3 relative = zero - speed;

    if (carContact != nullptr) {
        const GmMat3 rotation = body.current.rotation;
        carContact->accepted = true;
        GmVec3 local = replacement;
        local.MultTranspose(rotation);
        carContact->replacement = local;
        GmVec3 localSpeed = relative.Negated();
        localSpeed.MultTranspose(rotation);
        carContact->localRelativeSpeed = localSpeed;
        AbsorbCarContact(state.vehicle, body, tuning, *carContact);
        GmVec3 corrected = carContact->replacement;
        corrected.LocalToWorldMat3SideAForSolveImpulse(rotation);
        replacement = corrected;
    }
    if (!CandidateReplacements{state}.Add(replacement)) {
        return ContactSolveStatus::ReplacementOverflow;
    }
    peerHandler();
    if (carContact != nullptr && !carContact->accepted) {
        return ContactSolveStatus::Solved;
    }
    d::ApplyCarImpulse(body, collision, speed, restitution, materialA.frictionCoef * materialB.frictionCoef);
    return ContactSolveStatus::Solved;
}

}  // namespace vantorel::simulation::gpu_kernels
