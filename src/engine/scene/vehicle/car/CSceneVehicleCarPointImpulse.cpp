/*
 * Holds the three steps that turn an impulse at a point into a change of angular speed: the arm
 * from the centre of mass to the point, the cross product of arm and impulse, and the scaled
 * addition to the state.
 */
#include "engine/scene/vehicle/car/CSceneVehicleCar.h"
#include "engine/scene/vehicle/tuning/CSceneVehicleCarTuning.h"

void CSceneVehicleCar::BuildWorldComToImpulsePoint(GmVec3& out, const GmVec3& worldPoint, const GmVec3& worldCom)
{
    out.x = worldPoint.x - worldCom.x;
    out.y = worldPoint.y - worldCom.y;
    out.z = worldPoint.z - worldCom.z;
}

void CSceneVehicleCar::BuildPointImpulseTorqueSeed(GmVec3& out, const GmVec3& r, const GmVec3& j)
{
    // With r = (1, 0, 0) and j = (0, 2, 0) the result is (0, 0, 2). out must be neither r nor j,
    // as they are still read after out.x is written.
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
    // Y is scaled twice: with both factors 0.5, a y of 8 becomes 4, then 2, while an x of 8 stops
    // at 4. The caller's delta keeps the scaled values.
    delta.y = tuning.contactResponse.pointImpulseAngularYScale * delta.y;
    state.angularSpeed.x = state.angularSpeed.x + delta.x;
    state.angularSpeed.y = state.angularSpeed.y + delta.y;
    state.angularSpeed.z = state.angularSpeed.z + delta.z;
}
