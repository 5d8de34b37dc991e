/*
 * Joins a car's dynamics, item and solid through one corpus, and moves parameters and clones in
 * and out of them. The constructor gives the item its solid first, because Solid() dereferences it
 * and the tree, parameter and clone methods rely on that. Mass and its companion values exist
 * twice, in the dynamics and in the solid: InstallDynaParameters writes the first copy,
 * InstallPhysicalParameters the second, and MirrorDynaParametersIntoSolid carries the first over
 * to the second.
 */
#include "simulation/runtime/body/ReplayVehicleBody.h"

#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/vehicle_definition/VehicleBodyDynaParameters.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"

#include <memory>
#include <utility>

namespace replay_vehicle_body_detail {

constexpr float SpawnAngularSpeedLimit = 100.0f;

// Of the flags set here only collision is on, so the tree counts for collision without being
// drawn, picked or casting a shadow.
CPlugTree::SFlags EmptyCollisionTreeState()
{
    CPlugTree::SFlags flags;
    flags.visible = false;
    flags.collisionEnabled = true;
    flags.pickableVisual = false;
    flags.castsShadows = false;
    flags.rooted = false;
    flags.locationDirty = false;
    return flags;
}

}  // namespace replay_vehicle_body_detail

ReplayVehicleBody::ReplayVehicleBody()
{
    // This local reference ends with the constructor; from then on the solid lives through the
    // item.
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    item_.SetSolid(solid.Get());
}

// Only the dynamics receive the parameters here; the solid keeps its own values until they are
// mirrored or installed.
void ReplayVehicleBody::InitializeAtSpawn(const ReplayDynaParameters& parameters, const GmIso4& spawn)
{
    dyna_.SetDynamicType(CHmsDyna::EDynamicType_FullAngularDynamics);
    InstallDynaParameters(parameters);
    dyna_.SetLocation(spawn);
    dyna_.SetAngularSpeedLimit(replay_vehicle_body_detail::SpawnAngularSpeedLimit);
    dyna_.SetDynamicActive(true);
}

void ReplayVehicleBody::SetSpawnLocation(const std::optional<GmIso4>& location)
{
    if (location.has_value()) {
        dyna_.SetLocation(*location);
    }
}

// Both pointers lead to members of this same object, so they hold only while it stays at one
// address.
void ReplayVehicleBody::BuildCorpus()
{
    corpus_.SetDynamics(&dyna_);
    corpus_.SetItem(&item_);
}

void ReplayVehicleBody::InstallEmptyCollisionTree()
{
    auto tree = std::make_unique<CPlugTree>();
    tree->ApplyLoadedState(replay_vehicle_body_detail::EmptyCollisionTreeState());
    Solid().SetOwnedTree(std::move(tree), 0);
}

ReplayDynaParameters ReplayVehicleBody::CaptureDynaParameters() const
{
    const CHmsDynaParams& source = dyna_.Parameters();
    ReplayDynaParameters parameters;
    parameters.mass = source.mass;
    parameters.inverseBodyInertia = source.bodyInertiaLike;
    parameters.linearDampingScale = source.linearDampingScale;
    parameters.angularDampingScale = source.angularDampingScale;
    parameters.maxStepDistance = source.maxStepDistance;
    parameters.forceScale = source.forceScale;
    parameters.localCenterOfMass = source.localCenterOfMass;
    return parameters;
}

void ReplayVehicleBody::InstallDynaParameters(const ReplayDynaParameters& parameters)
{
    InstallVehicleDynaParameters(dyna_.Parameters(), parameters);
}

// Writes the same seven values that CaptureDynaParameters reads, under the solid's names: angular
// damping goes to physicalResponseCoefA, the step distance to physicalResponseCoefB and the force
// scale to vehicleContactFeedbackScale.
void ReplayVehicleBody::InstallPhysicalParameters(const ReplayDynaParameters& parameters)
{
    CPlugPhysicalParameters& target = Solid().Physical().Parameters();
    target.mass = parameters.mass;
    target.impulseInertia = parameters.inverseBodyInertia;
    target.linearFluidFriction = parameters.linearDampingScale;
    target.physicalResponseCoefA = parameters.angularDampingScale;
    target.physicalResponseCoefB = parameters.maxStepDistance;
    target.vehicleContactFeedbackScale = parameters.forceScale;
    target.localCenterOfMass = parameters.localCenterOfMass;
}

// With a mass of 900 in the dynamics, the solid's mass is 900 afterwards, whatever it held before.
void ReplayVehicleBody::MirrorDynaParametersIntoSolid()
{
    InstallPhysicalParameters(CaptureDynaParameters());
}

ReplayVehicleBody::RuntimeClone ReplayVehicleBody::CaptureRuntimeClone() const
{
    RuntimeClone clone;
    CaptureRuntimeClone(clone);
    return clone;
}

// The dynamics fill the base part of the clone; the two fields the body adds are filled here.
void ReplayVehicleBody::CaptureRuntimeClone(RuntimeClone& clone) const
{
    dyna_.CaptureRuntimeClone(clone);
    clone.physicalParameters = Solid().Physical().Parameters();
    clone.corpusLocalIso = corpus_.LocalLocation();
}

void ReplayVehicleBody::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    RestoreSolidAndCorpus(clone);
    dyna_.RestoreRuntimeClone(static_cast<const CHmsDyna::RuntimeClone&>(clone));
}

void ReplayVehicleBody::RestoreRuntimeClone(RuntimeClone&& clone) noexcept
{
    // The body's own fields are copied before the base part is given away, and the cast limits the
    // move to that base part.
    RestoreSolidAndCorpus(clone);
    dyna_.RestoreRuntimeClone(std::move(static_cast<CHmsDyna::RuntimeClone&>(clone)));
}

void ReplayVehicleBody::RestoreSolidAndCorpus(const RuntimeClone& clone) noexcept
{
    Solid().Physical().Parameters() = clone.physicalParameters;
    corpus_.RestoreLocalLocation(clone.corpusLocalIso);
}
