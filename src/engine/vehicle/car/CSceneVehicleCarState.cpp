/*
 * Blends two car states into one: the base vehicle state first, then the fields the car adds.
 */
#include "engine/vehicle/car/CSceneVehicleCarState.h"

namespace scene_vehicle_car {

void SVehicleCarState::SetBlend(const SVehicleCarState& from, const SVehicleCarState& to, float blend)
{
    VehicleStateSetBlend(from, to, blend);
    engineInputMemory = scene_vehicle::BlendVehicleStateValue(from.engineInputMemory, to.engineInputMemory, blend);
    // Flags and enums cannot be mixed, and the two contact angles step with them, so even at blend
    // 0 these come from to.
    airControlRefreshMemory = to.airControlRefreshMemory;
    engineControlState = to.engineControlState;
    shiftDirection = to.shiftDirection;
    hasWheelContact = to.hasWheelContact;
    hasBodyContact = to.hasBodyContact;
    bodyContactVerticalAngle = to.bodyContactVerticalAngle;
    bodyContactZPositive = to.bodyContactZPositive;
    bodyContactHorizontalAngle = to.bodyContactHorizontalAngle;
    noGroundFrictionGuard = to.noGroundFrictionGuard;
}

}  // namespace scene_vehicle_car
