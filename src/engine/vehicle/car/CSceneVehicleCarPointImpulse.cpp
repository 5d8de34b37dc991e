#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SDynaMath.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

static_assert(SDynaMath::DenominatorEpsilon == SceneVehicleCarDynamics::ScalarEpsilon);

void CSceneVehicleCar::BuildWorldComToImpulsePoint(GmVec3& out, const GmVec3& worldPoint, const GmVec3& worldCom)
{
    out.x = worldPoint.x - worldCom.x;
    out.y = worldPoint.y - worldCom.y;
    out.z = worldPoint.z - worldCom.z;
}

void CSceneVehicleCar::BuildPointImpulseTorqueSeed(GmVec3& out, const GmVec3& r, const GmVec3& j)
{
    out.x = r.y * j.z - r.z * j.y;
    out.y = r.z * j.x - j.z * r.x;
    out.z = j.y * r.x - r.y * j.x;
}

void CSceneVehicleCar::ScaleAndAddPointImpulseAngularDelta(CHmsDyna::CHmsStateDyna& state, GmVec3& delta,
                                                           const CSceneVehicleCarTuning& tuning)
{
    const float scale = tuning.contactResponse.pointImpulseAngularScale;
    delta.x = scale * delta.x;
    delta.y = scale * delta.y;
    delta.z = scale * delta.z;
    delta.y = tuning.contactResponse.pointImpulseAngularYScale * delta.y;
    state.angularSpeed.x = state.angularSpeed.x + delta.x;
    state.angularSpeed.y = state.angularSpeed.y + delta.y;
    state.angularSpeed.z = state.angularSpeed.z + delta.z;
}

void CSceneVehicleCar::ComputeAndApplyContactImpulse(float restitution, const GmVec3& speed, const GmVec3& normal,
                                                     const GmVec3& point)
{
    const CPlugSolid* solid = VehicleSolid();
    if (solid == nullptr) {
        return;
    }
    const CPlugPhysicalParameters& parameters = solid->Physical().Parameters();
    GmVec3 impulse;
    SDynaMath::ComputeImpulse(parameters.mass, parameters.impulseInertia, restitution, speed, normal,
                              SceneVehicleCarDynamics::SolidLeverToPoint(*solid, point), impulse);
    AddVehicleImpulse(impulse, point);
}

// The body's speeds are written in place rather than through the dynamics'
// own impulse, so that a push that would make the body too fast stops it.
void CSceneVehicleCar::AddVehicleImpulse(const GmVec3& impulseLocal, const GmVec3& pointLocal)
{
    const CHmsCorpus* corpus = VehicleCorpus();
    CHmsDyna* dyna = corpus != nullptr ? corpus->Dynamics() : nullptr;
    if (dyna == nullptr) {
        return;
    }
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CSceneVehicleCarTuningContactResponse& response = tuning.contactResponse;
    CHmsDyna::CHmsStateDyna state = dyna->CurrentState();

    GmVec3 j;
    j.SetMult(impulseLocal, state.rotation);
    GmIso4 pose;
    pose.Set(state.rotation, state.position);
    GmVec3 worldPoint;
    worldPoint.SetMult(pointLocal, pose);
    GmVec3 worldCom;
    worldCom.SetMult(dyna->Parameters().localCenterOfMass, pose);

    const float inverseMass = 1.0f / dyna->Parameters().mass;
    GmVec3 candidate{state.linearSpeed.x + j.x * inverseMass, state.linearSpeed.y + j.y * inverseMass,
                     state.linearSpeed.z + j.z * inverseMass};
    const float speedSq = state.linearSpeed.LengthSquaredYXZ();
    const float candidateSq = candidate.LengthSquaredYXZ();
    if (speedSq < candidateSq && response.pointImpulseLinearSpeedGrowthLimitSq < candidateSq - speedSq) {
        candidate = GmVec3::Zero();
    }
    state.linearSpeed = candidate;

    GmVec3 lever;
    BuildWorldComToImpulsePoint(lever, worldPoint, worldCom);
    GmVec3 torque;
    BuildPointImpulseTorqueSeed(torque, lever, j);
    torque.Mult(state.inverseInertiaWorld);
    ScaleAndAddPointImpulseAngularDelta(state, torque, tuning);

    const float maximum = response.pointImpulseAngularSpeedMax;
    const float angularSq = state.angularSpeed.LengthSquaredYXZ();
    if (angularSq > maximum * maximum) {
        const float scale =
            Binary32::FromDouble(static_cast<double>(maximum) / static_cast<double>(CIsqrt(angularSq)));
        state.angularSpeed = {state.angularSpeed.x * scale, state.angularSpeed.y * scale, state.angularSpeed.z * scale};
    }
    dyna->SetLinearSpeed(state.linearSpeed);
    dyna->SetAngularSpeed(state.angularSpeed);
    AccumulateCentralImpulse(impulseLocal);
}
