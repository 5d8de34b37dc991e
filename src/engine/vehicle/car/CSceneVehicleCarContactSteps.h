#pragma once

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarContacts.h"
#include "engine/vehicle/car/CarImpulseSpeeds.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The car as the shared contact steps (CarContacts.h) see it. The car's
// corpus, solid and dynamics are looked up once: nothing the handler does
// changes them, so steps built once serve every contact until something
// else may have changed the car.
struct CSceneVehicleCar::ContactSteps {
    CSceneVehicleCar& car;
    const CSceneVehicleCarTuningContactResponse& response;
    u32 handlingModel;
    u32 wheelForceMode;
    float maxAbsorb;
    const CHmsCorpus* corpus;
    const CPlugSolid* solid;
    CHmsDyna* dyna;

    ContactSteps(CSceneVehicleCar& owner, const CSceneVehicleCarTuning& tuning)
        : car(owner),
          response(tuning.contactResponse),
          handlingModel(tuning.handlingModel),
          wheelForceMode(tuning.wheelForceMode),
          maxAbsorb(tuning.suspension.damperModulationMaxAbsorb),
          corpus(owner.VehicleCorpus()),
          solid(owner.VehicleSolid()),
          dyna(corpus != nullptr ? corpus->Dynamics() : nullptr)
    {
    }

    // The rotation LocationIso would give, read in place rather than through
    // the corpus's pose scratch.
    static const GmMat3& CurrentRotationOf(const CHmsCorpus& body)
    {
        const CHmsDyna* bodyDyna = body.Dynamics();
        return bodyDyna != nullptr ? bodyDyna->CurrentState().rotation : body.LocalLocation().rotation;
    }

    u32 WheelOf(const CHmsPhysicalContact& contact) const { return car.GetWheelFromSurfaceTree(contact.ContactTree()); }
    bool IsFrontWheel(u32 w) const { return car.wheels_[w].IsFront(); }
    SSimulationWheel::SRealTimeState& WheelState(u32 w) { return car.wheels_[w].realTimeState; }
    const GmVec3& WheelSurfacePoint(u32 w) const { return car.wheels_[w].surfaceHandler.CurrentPoint(); }

    bool PeerAxis(const CHmsPhysicalContact& contact, GmVec3& axis, CHmsCorpusId& id) const
    {
        if (contact.peer == nullptr) {
            return false;
        }
        axis = CurrentRotationOf(*contact.peer).basisZ;
        if (corpus != nullptr) {
            axis.MultTranspose(CurrentRotationOf(*corpus));
        }
        id = contact.peer->Id();
        return true;
    }

    bool CenterOfMassY(float& y) const
    {
        if (solid == nullptr) {
            return false;
        }
        y = solid->Physical().Parameters().localCenterOfMass.y;
        return true;
    }

    // Raises inexact as the full sine would: the optimized backends read that flag.
    static float SinQuarterPi() { return CIsinQuarterPi(); }

    // The contact impulse at a local point against the solid's mass and
    // inertia, written straight into the current dynamics state; nothing
    // without a solid or dynamics.
    void ApplyContactImpulse(float restitution, const GmVec3& speed, const GmVec3& normal, const GmVec3& point)
    {
        ApplyContactImpulseAbout([this] { return dyna->WorldCenterOfMass(); }, restitution, speed, normal, point);
    }
    // The same with the world centre of mass from the caller.
    template <typename WorldCenterOfMassOf>
    void ApplyContactImpulseAbout(WorldCenterOfMassOf&& worldCenterOfMass, float restitution, const GmVec3& speed,
                                  const GmVec3& normal, const GmVec3& point)
    {
        ApplyContactImpulseIn(ScalarImpulseForms{}, worldCenterOfMass, restitution, speed, normal, point);
    }
    // The same with the solid's inertia and the state's pose in the forms the
    // caller holds them: forms.Inertia(parameters) and forms.Pose(state), as
    // ScalarImpulseForms gives them.
    template <typename Forms, typename WorldCenterOfMassOf>
    void ApplyContactImpulseIn(const Forms& forms, WorldCenterOfMassOf&& worldCenterOfMass, float restitution,
                               const GmVec3& speed, const GmVec3& normal, const GmVec3& point)
    {
        if (solid == nullptr) {
            return;
        }
        const CPlugPhysicalParameters& parameters = solid->Physical().Parameters();
        AddPointImpulseIn(forms, worldCenterOfMass,
                          scene_vehicle_car::ContactImpulseWith(parameters, forms.Inertia(parameters), restitution,
                                                                speed, normal, point),
                          point);
    }
    // A local impulse at a local point, written straight into the current
    // dynamics state; nothing without dynamics.
    void AddPointImpulse(const GmVec3& impulse, const GmVec3& point)
    {
        AddPointImpulseAbout([this] { return dyna->WorldCenterOfMass(); }, impulse, point);
    }
    // The same with the world centre of mass from the caller.
    template <typename WorldCenterOfMassOf>
    void AddPointImpulseAbout(WorldCenterOfMassOf&& worldCenterOfMass, const GmVec3& impulse, const GmVec3& point)
    {
        AddPointImpulseIn(ScalarImpulseForms{}, worldCenterOfMass, impulse, point);
    }
    template <typename Forms, typename WorldCenterOfMassOf>
    void AddPointImpulseIn(const Forms& forms, WorldCenterOfMassOf&& worldCenterOfMass, const GmVec3& impulse,
                           const GmVec3& point)
    {
        if (dyna == nullptr) {
            return;
        }
        const CHmsDyna::CHmsStateDyna& state = dyna->CurrentState();
        GmVec3 linearSpeed;
        GmVec3 angularSpeed;
        scene_vehicle_car::PointImpulseSpeedsIn(forms.Pose(state), state, dyna->Parameters(), worldCenterOfMass(),
                                                response, impulse, point, linearSpeed, angularSpeed);
        dyna->SetLinearSpeed(linearSpeed);
        dyna->SetAngularSpeed(angularSpeed);
        car.AccumulateCentralImpulse(impulse);
    }

    // The solid's inertia and the state's pose as their records hold them.
    struct ScalarImpulseForms {
        SDynaMath::MatrixInertia Inertia(const CPlugPhysicalParameters& parameters) const
        {
            return {parameters.impulseInertia};
        }
        scene_vehicle_car::StateImpulsePose Pose(const CHmsDyna::CHmsStateDyna& state) const { return {state}; }
    };
};

template <typename Steps>
void CSceneVehicleCar::AbsorbContactWith(Steps& steps, CHmsPhysicalContact& contact)
{
    scene_vehicle_car::AbsorbCarContact(contacts_, airControl_, contact, steps);
}
