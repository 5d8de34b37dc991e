#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarContacts.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

namespace car_contacts_detail {

// The rotation LocationIso would give, read in place rather than through the
// corpus's pose scratch.
const GmMat3& CurrentRotationOf(const CHmsCorpus& corpus)
{
    const CHmsDyna* dyna = corpus.Dynamics();
    return dyna != nullptr ? dyna->CurrentState().rotation : corpus.LocalLocation().rotation;
}

}  // namespace car_contacts_detail

struct CSceneVehicleCar::ContactSteps {
    CSceneVehicleCar& car;
    const CSceneVehicleCarTuningContactResponse& response;
    u32 handlingModel;
    u32 wheelForceMode;
    float maxAbsorb;

    ContactSteps(CSceneVehicleCar& owner, const CSceneVehicleCarTuning& tuning)
        : car(owner),
          response(tuning.contactResponse),
          handlingModel(tuning.handlingModel),
          wheelForceMode(tuning.wheelForceMode),
          maxAbsorb(tuning.suspension.damperModulationMaxAbsorb)
    {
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
        using car_contacts_detail::CurrentRotationOf;
        axis = CurrentRotationOf(*contact.peer).basisZ;
        if (const CHmsCorpus* own = car.VehicleCorpus()) {
            axis.MultTranspose(CurrentRotationOf(*own));
        }
        id = contact.peer->Id();
        return true;
    }

    bool CenterOfMassY(float& y) const
    {
        const CPlugSolid* solid = car.VehicleSolid();
        if (solid == nullptr) {
            return false;
        }
        y = solid->Physical().Parameters().localCenterOfMass.y;
        return true;
    }

    // Raises inexact as the full sine would: the optimized backends read that flag.
    static float SinQuarterPi() { return CIsinQuarterPi(); }

    void ApplyContactImpulse(float restitution, const GmVec3& speed, const GmVec3& normal, const GmVec3& point)
    {
        car.ComputeAndApplyContactImpulse(restitution, speed, normal, point);
    }
};

void CSceneVehicleCar::AbsorbContact(CHmsPhysicalContact& contact)
{
    ContactSteps steps(*this, GetVehicleTuning());
    scene_vehicle_car::AbsorbCarContact(contacts_, airControl_, contact, steps);
}

void CSceneVehicleCar::WheelAbsorbContact(SSimulationWheel& wheel, CHmsPhysicalContact& contact)
{
    ContactSteps steps(*this, GetVehicleTuning());
    scene_vehicle_car::AbsorbWheelContact(contacts_, wheel.realTimeState, wheel.surfaceHandler.CurrentPoint(), contact,
                                          steps);
}
