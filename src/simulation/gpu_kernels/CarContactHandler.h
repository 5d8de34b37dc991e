#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/VehicleWheelAxle.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/car/CarContacts.h"
#include "simulation/gpu_kernels/CarPointImpulse.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The car's own handling of a contact the response hands it, over the
// candidate's vehicle record and body.
namespace vantorel::simulation::gpu_kernels {

using scene_vehicle_car::NoContactWheel;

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

// sin(pi/4) in binary32.
inline constexpr u32 SinQuarterPiBits = 0x3F3504F3u;

// The candidate's car and body as the shared contact steps see them.
struct CandidateContactSteps {
    CudaVehicleState& car;
    CudaDynamicBodyState& body;
    const CudaVehicleTuning& tuning;
    const ReplayVehicleTuningContactResponse& response;
    u32 handlingModel;
    u32 wheelForceMode;
    float maxAbsorb;

    VANTOREL_HOST_DEVICE CandidateContactSteps(CudaVehicleState& vehicle, CudaDynamicBodyState& dynamics,
                                               const CudaVehicleTuning& vehicleTuning)
        : car(vehicle),
          body(dynamics),
          tuning(vehicleTuning),
          response(vehicleTuning.contactResponse),
          handlingModel(vehicleTuning.handlingModel),
          wheelForceMode(vehicleTuning.wheelForceMode),
          maxAbsorb(vehicleTuning.suspension.damperModulationMaxAbsorb)
    {
    }

    VANTOREL_HOST_DEVICE u32 WheelOf(const CarContact& contact) const
    {
        return contact.wheelIndex < car.wheels.count ? contact.wheelIndex : NoContactWheel;
    }
    VANTOREL_HOST_DEVICE bool IsFrontWheel(u32 w) const
    {
        return car.wheels.values[w].axle == static_cast<u32>(VehicleWheelAxle::Front);
    }
    VANTOREL_HOST_DEVICE CudaSimulationWheel::SRealTimeState& WheelState(u32 w) { return car.wheels.values[w].realTime; }
    VANTOREL_HOST_DEVICE const GmVec3& WheelSurfacePoint(u32 w) const
    {
        return car.wheels.values[w].currentPose.translation;
    }
    VANTOREL_HOST_DEVICE bool PeerAxis(const CarContact& contact, GmVec3& axis, CHmsCorpusId& id) const
    {
        if (!contact.hasPeer) {
            return false;
        }
        axis = contact.peerZAxis;
        axis.MultTranspose(body.current.rotation);
        id = contact.peerCorpusId;
        return true;
    }
    VANTOREL_HOST_DEVICE bool CenterOfMassY(float& y) const
    {
        y = body.physicalParameters.localCenterOfMass.y;
        return true;
    }
    VANTOREL_HOST_DEVICE static float SinQuarterPi() { return vantorel::BitCast<float>(SinQuarterPiBits); }
    VANTOREL_HOST_DEVICE void ApplyContactImpulse(float restitution, const GmVec3& speed, const GmVec3& normal,
                                                  const GmVec3& point)
    {
        ApplyCarContactImpulse(car, body, tuning, restitution, speed, normal, point);
    }
};

VANTOREL_HOST_DEVICE inline void AbsorbWheelContact(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                    CudaWheelState& wheel, const CudaVehicleTuning& tuning,
                                                    CarContact& contact)
{
    CandidateContactSteps steps(car, body, tuning);
    scene_vehicle_car::AbsorbWheelContact(car.contacts, wheel.realTime, wheel.currentPose.translation, contact, steps);
}

}  // namespace car_contact_handler_detail

// The car's handler over its record and its body.
VANTOREL_HOST_DEVICE inline void AbsorbCarContact(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                  const CudaVehicleTuning& tuning, CarContact& contact)
{
    car_contact_handler_detail::CandidateContactSteps steps(car, body, tuning);
    scene_vehicle_car::AbsorbCarContact(car.contacts, car.airControl, contact, steps);
}

}  // namespace vantorel::simulation::gpu_kernels
