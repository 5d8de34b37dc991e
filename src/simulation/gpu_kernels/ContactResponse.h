#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/CarContactHandler.h"
#include "simulation/gpu_kernels/ContactImpulseSolve.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The collision response to the car's contacts with the static scene, in the
// order detection sorted them: each contact takes the rule of the collision
// group table for the car's group and its peer's, which says whether it gets
// impulses and whose handlers hear of it.
namespace vantorel::simulation::gpu_kernels {

// One rule of the group table with the car's group on its first side.
struct CarGroupRule {
    u32 peerGroup = 0;
    bool solveImpulse = false;
    bool carHandler = false;
    bool peerHandler = false;
};

// The table's rules for the car's group, in table order. (A function: a
// namespace-scope array is not visible to device code.)
inline constexpr u32 CarGroupRuleCount = 3;
VANTOREL_HOST_DEVICE constexpr CarGroupRule CarGroupRuleAt(u32 index)
{
    return index == 0 ? CarGroupRule{1, false, false, true}
         : index == 1 ? CarGroupRule{3, true, true, true}
                      : CarGroupRule{4, true, true, true};
}

// The static scene as the response reads it.
struct StaticResponseScene {
    const CudaSceneSurface* surfaces = nullptr;
    const CudaSceneActor* actors = nullptr;
    const u32* materials = nullptr;
};

struct CarContactResponseResult {
    ContactSolveStatus status = ContactSolveStatus::Solved;
    // The contact that stopped the response; count when none did.
    u32 stoppedAt = 0;
};

// The corpus a static actor's body gets: the static scene is registered
// before anything else, in installation order.
VANTOREL_HOST_DEVICE inline CHmsCorpusId StaticActorCorpusId(const CudaSceneActor& actor)
{
    return CHmsCorpusId::FromRegistrationOrder(actor.installationOrder);
}

namespace contact_response_detail {

// False when the table has no rule for the pair.
VANTOREL_HOST_DEVICE inline bool RuleFor(u32 peerGroup, CarGroupRule& rule)
{
    for (u32 i = 0; i < CarGroupRuleCount; ++i) {
        if (CarGroupRuleAt(i).peerGroup == peerGroup) {
            rule = CarGroupRuleAt(i);
            return true;
        }
    }
    return false;
}

// The surface material of a surface's local index; concrete past its list.
VANTOREL_HOST_DEVICE inline EPlugSurfaceMaterialId SurfaceMaterial(const StaticResponseScene& scene,
                                                                   const CudaSceneSurface& surface, u32 local)
{
    if (local >= surface.materialCount) {
        return EPlugSurfaceMaterialId_Concrete;
    }
    return static_cast<EPlugSurfaceMaterialId>(scene.materials[surface.firstMaterial + local]);
}

// Each of the car's shapes has its one material at local index 0.
VANTOREL_HOST_DEVICE inline EPlugSurfaceMaterialId CarMaterial(const CudaVehicleCollisionShape& shape, u32 local)
{
    return local == 0 ? static_cast<EPlugSurfaceMaterialId>(shape.surfaceMaterial) : EPlugSurfaceMaterialId_Concrete;
}

}  // namespace contact_response_detail

// Responds to count sorted contacts. onPeerContact(index) is called for each
// contact whose rule gives the static side a handler, where that handler
// would run; whether the actor has one (a race line has) is the caller's
// to judge. A contact the kernels cannot answer stops the response there,
// with what came before it applied (for a full replacement queue, also the
// car's handler of that contact): the candidate cannot go on.
template <typename State, typename PeerContactHandler>
VANTOREL_HOST_DEVICE CarContactResponseResult RespondToCarStaticContacts(
    State& state, const CudaVehicleTuning& tuning, const CudaVehicleCollisionShape* shapes,
    const StaticResponseScene& scene, const cuda::collision::CudaCollision* contacts, u32 count,
    PeerContactHandler&& onPeerContact)
{
    namespace d = contact_response_detail;
    CarContactResponseResult result;
    const bool carHandler = state.vehicle.mobil.absorbContactEnabled;
    for (u32 i = 0; i < count; ++i) {
        const cuda::collision::CudaCollision& collision = contacts[i];
        const CudaSceneSurface& surface = scene.surfaces[collision.staticSurfaceIndex];
        const CudaSceneActor& actor = scene.actors[surface.actorIndex];
        CarGroupRule rule;
        if (!d::RuleFor(actor.itemProperties.collisionGroup, rule)) {
            continue;
        }
        const CudaVehicleCollisionShape& shape = shapes[collision.movingShapeIndex];
        StaticContactPeer peer;
        peer.dynamicType = actor.itemProperties.dynamicType;
        peer.material = d::SurfaceMaterial(scene, surface, collision.materialB);
        peer.zAxis = actor.worldPose.GetDir();
        peer.corpusId = StaticActorCorpusId(actor);
        peer.solidMass = actor.solidMass;

        CarContact contact;
        CarContact* carContact = nullptr;
        if (rule.carHandler && carHandler) {
            contact = CarContactFor(state.body, collision, shape.wheelIndex, peer);
            carContact = &contact;
        }
        const auto peerHandler = [&] {
            if (rule.peerHandler) {
                onPeerContact(i);
            }
        };
        const ContactSolveStatus status =
            rule.solveImpulse
                ? SolveCarStaticImpulse(state, tuning, collision, d::CarMaterial(shape, collision.materialA), peer,
                                        carContact, peerHandler)
                : InformCarStaticContact(state, tuning, collision, peer, carContact, peerHandler);
        if (status != ContactSolveStatus::Solved) {
            result.status = status;
            result.stoppedAt = i;
            return result;
        }
    }
    result.stoppedAt = count;
    return result;
}

// The response when no static actor's handler matters.
template <typename State>
VANTOREL_HOST_DEVICE CarContactResponseResult RespondToCarStaticContacts(
    State& state, const CudaVehicleTuning& tuning, const CudaVehicleCollisionShape* shapes,
    const StaticResponseScene& scene, const cuda::collision::CudaCollision* contacts, u32 count)
{
    return RespondToCarStaticContacts(state, tuning, shapes, scene, contacts, count, [](u32) {});
}

}  // namespace vantorel::simulation::gpu_kernels
