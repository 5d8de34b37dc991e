#pragma once

#include "engine/core/Types.h"
#include "engine/vehicle/CSceneVehicleState.h"
#include "engine/vehicle/car/CSceneVehicleCarEnums.h"

namespace scene_vehicle_car {

// The vehicle state with what the car adds to it.
struct SVehicleCarState : scene_vehicle::SVehicleState {
    float engineInputMemory = 0.0f;
    bool airControlRefreshMemory = false;
    CSceneVehicleCarEngineControlState engineControlState = CSceneVehicleCarEngineControlState_Steady;
    CSceneVehicleCarShiftDirection shiftDirection = CSceneVehicleCarShiftDirection_Up;
    bool hasWheelContact = false;
    bool hasBodyContact = false;
    u8 padding0[3] = {};
    float bodyContactVerticalAngle = 0.0f;
    bool bodyContactZPositive = false;
    u8 padding1[3] = {};
    float bodyContactHorizontalAngle = 0.0f;
    bool noGroundFrictionGuard = false;
    u8 padding2[3] = {};

    void Reset()
    {
        *this = SVehicleCarState{};
        VehicleStateReset();
    }
    void Set(const SVehicleCarState& rhs) { *this = rhs; }
    // The vehicle state's blend; the engine memory blended too, the rest from to.
    void SetBlend(const SVehicleCarState& from, const SVehicleCarState& to, float blend);
};

static_assert(sizeof(SVehicleCarState) == sizeof(scene_vehicle::SVehicleState) + 7 * 4);

// The last two physics samples and the last two presented states.
struct SFrameHistory {
    SVehicleCarState physicsPrevious;
    SVehicleCarState physicsCurrent;
    SVehicleCarState asyncCurrent;
    SVehicleCarState asyncPrevious;
};

}  // namespace scene_vehicle_car
