#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/ContactPairImpulseSolve.h"
#include "engine/physics/dynamics/ImpulseSolveMath.h"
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

// An impulse through the centre of mass, and one at a world point: each
// activates the body and changes its speeds, unless frozen.
VANTOREL_HOST_DEVICE inline void AddBodyImpulse(CudaDynamicBodyState& body, const GmVec3& impulse)
{
    if (body.dynamicType == CHmsDyna::EDynamicType_Frozen) {
        return;
    }
    body.dynamicActive = 1;
    const float inverseMass = 1.0f / body.parameters.mass;
    body.current.linearSpeed = GmMath::Add(body.current.linearSpeed, GmMath::Scale(impulse, inverseMass));
}

VANTOREL_HOST_DEVICE inline void AddBodyImpulseAt(CudaDynamicBodyState& body, const GmVec3& impulse, const GmVec3& point)
{
    if (body.dynamicType == CHmsDyna::EDynamicType_Frozen) {
        return;
    }
    AddBodyImpulse(body, impulse);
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

// The car's body under an impulse.
struct CandidateImpulseBody {
    CudaDynamicBodyState& body;

    VANTOREL_HOST_DEVICE float InverseMass() const { return 1.0f / body.parameters.mass; }
    VANTOREL_HOST_DEVICE bool UsesFullAngularDynamics() const
    {
        return body.dynamicType == CHmsDyna::EDynamicType_FullAngularDynamics;
    }
    VANTOREL_HOST_DEVICE static bool LinearImpulseOnly() { return CarItemUsesLinearImpulseOnly; }
    VANTOREL_HOST_DEVICE float AngularEffectiveMassTerm(const GmVec3& point, const GmVec3& direction, int sideB) const
    {
        const GmVec3 com = GmMath::TransformPoint(BodyPose(body), body.parameters.localCenterOfMass);
        return impulse_solve_math::AngularEffectiveMassTerm(point, com, body.current.inverseInertiaWorld,
                                                            InverseMass(), direction, sideB);
    }
    VANTOREL_HOST_DEVICE void AddImpulse(const GmVec3& impulse) { AddBodyImpulse(body, impulse); }
    VANTOREL_HOST_DEVICE void AddImpulse(const GmVec3& impulse, const GmVec3& point)
    {
        AddBodyImpulseAt(body, impulse, point);
    }
};

// The car's side of the pair: its body, its handler (when it has one) and the
// candidate's replacement queue.
template <typename State>
struct CarSide {
    State& state;
    const CudaVehicleTuning& tuning;
    CarContact* contact;

    VANTOREL_HOST_DEVICE static u32 DynamicType() { return CarItemDynamicType; }
    // The car's solid mass is its tuning's.
    VANTOREL_HOST_DEVICE bool SolidMass(float& mass) const
    {
        mass = tuning.bodyAirResponse.solidPhysicalMass;
        return true;
    }
    VANTOREL_HOST_DEVICE GmVec3 SpeedAt(const GmVec3& point) const { return BodySpeedAt(state.body, point); }
    VANTOREL_HOST_DEVICE void RunHandler(GmVec3& replacement, GmVec3& relativeSpeed, bool sideA)
    {
        if (contact == nullptr) {
            return;
        }
        // The static side's handler reads no speed.
        contact_pair_impulse::RunSideHandler(
            *contact, state.body.current.rotation, replacement, relativeSpeed, sideA,
            [this](CarContact& shown) { AbsorbCarContact(state.vehicle, state.body, tuning, shown); }, false);
    }
    VANTOREL_HOST_DEVICE bool AddReplacement(const GmVec3& replacement)
    {
        return CandidateReplacements{state}.Add(replacement);
    }
    VANTOREL_HOST_DEVICE bool Vetoed() const { return contact != nullptr && !contact->accepted; }
    VANTOREL_HOST_DEVICE void ApplyImpulse(const GmVec3& point, const GmVec3& normal, const GmVec3& speed,
                                           float restitution, float friction, int sideB)
    {
        CandidateImpulseBody body{state.body};
        contact_pair_impulse::ApplyStoppingImpulse(body, point, normal, speed, restitution, friction, sideB);
    }
    VANTOREL_HOST_DEVICE void Inform(const GmVec3& relativeSpeed)
    {
        if (contact == nullptr) {
            return;
        }
        if (CarItemRequestsLocalContacts) {
            GmVec3 local = relativeSpeed;
            local.MultTranspose(state.body.current.rotation);
            contact->localRelativeSpeed = local;
        }
        AbsorbCarContact(state.vehicle, state.body, tuning, *contact);
    }
};

// The static side: it moves nothing, and its handler cannot veto.
template <typename PeerHandler>
struct StaticSide {
    const StaticContactPeer& peer;
    PeerHandler& handler;

    VANTOREL_HOST_DEVICE u32 DynamicType() const { return peer.dynamicType; }
    VANTOREL_HOST_DEVICE bool SolidMass(float& mass) const
    {
        mass = peer.solidMass;
        return true;
    }
    VANTOREL_HOST_DEVICE static GmVec3 SpeedAt(const GmVec3&) { return {}; }
    VANTOREL_HOST_DEVICE void RunHandler(GmVec3&, GmVec3&, bool) { handler(); }
    VANTOREL_HOST_DEVICE static bool AddReplacement(const GmVec3&) { return true; }
    VANTOREL_HOST_DEVICE static bool Vetoed() { return false; }
    VANTOREL_HOST_DEVICE static void ApplyImpulse(const GmVec3&, const GmVec3&, const GmVec3&, float, float, int) {}
    VANTOREL_HOST_DEVICE void Inform(const GmVec3&) { handler(); }
};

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
    d::CarSide<State> car{state, tuning, carContact};
    d::StaticSide<PeerHandler> staticSide{peer, peerHandler};
    return contact_pair_impulse::SolvePair(collision, carMaterial, peer.material, car, staticSide)
               ? ContactSolveStatus::Solved
               : ContactSolveStatus::ReplacementOverflow;
}

// One contact without impulses: only the handlers hear of it, with the
// speed of the peer relative to the car.
template <typename State, typename PeerHandler>
VANTOREL_HOST_DEVICE ContactSolveStatus InformCarStaticContact(State& state, const CudaVehicleTuning& tuning,
                                                               const cuda::collision::CudaCollision& collision,
                                                               const StaticContactPeer& peer, CarContact* carContact,
                                                               PeerHandler&& peerHandler)
{
    namespace d = contact_impulse_solve_detail;
    d::CarSide<State> car{state, tuning, carContact};
    d::StaticSide<PeerHandler> staticSide{peer, peerHandler};
    contact_pair_impulse::InformPair(collision, car, staticSide);
    return ContactSolveStatus::Solved;
}

}  // namespace vantorel::simulation::gpu_kernels
