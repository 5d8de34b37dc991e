/*
 * Names the states of the car's engine control, gear shifts, radius steering, impacts, burnout,
 * special contacts and turbo. Except for the shift direction, the zero value is the resting or
 * empty state, so zeroed storage starts out idle.
 */
#pragma once

#include "engine/core/Types.h"

enum CSceneVehicleCarEngineControlState : u8 {
    CSceneVehicleCarEngineControlState_Steady = 0,
    CSceneVehicleCarEngineControlState_GearShift = 1,
    CSceneVehicleCarEngineControlState_ForwardTransition = 2,
    CSceneVehicleCarEngineControlState_ReverseTransition = 3,
    CSceneVehicleCarEngineControlState_BurnoutHold = 4,
};

// Has no neutral value: a zeroed field reads as Up, so the direction alone can't tell whether a
// shift is under way.
enum CSceneVehicleCarShiftDirection : u8 {
    CSceneVehicleCarShiftDirection_Up = 0,
    CSceneVehicleCarShiftDirection_Down = 1,
};

enum CSceneVehicleCarRadiusSteeringPhase : u8 {
    CSceneVehicleCarRadiusSteeringPhase_Idle = 0,
    CSceneVehicleCarRadiusSteeringPhase_DirectInput = 1,
    CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle = 2,
};

enum CSceneVehicleCarImpactState : u8 {
    CSceneVehicleCarImpactState_None = 0,
    CSceneVehicleCarImpactState_Low = 1,
    CSceneVehicleCarImpactState_High = 2,
};

enum CSceneVehicleCarBurnoutPhase : u8 {
    CSceneVehicleCarBurnoutPhase_Inactive = 0,
    CSceneVehicleCarBurnoutPhase_TimedSpin = 1,
    CSceneVehicleCarBurnoutPhase_CircularDrift = 2,
    CSceneVehicleCarBurnoutPhase_ExitFade = 3,
};

enum CSceneVehicleCarSpecialContactMode : u8 {
    CSceneVehicleCarSpecialContactMode_None = 0,
    CSceneVehicleCarSpecialContactMode_ImpulseFromForce = 1,
    CSceneVehicleCarSpecialContactMode_SolidFeedback = 2,
    CSceneVehicleCarSpecialContactMode_Turbo = 3,
};

namespace scene_vehicle_car {

// Four bytes wide, unlike the one-byte enums above, so changing the base type changes the size of
// records holding it.
enum ETurboType : u32 {
    ETurboType_Inactive = 0,
    ETurboType_Direct = 1,
    ETurboType_Roulette = 2,
};

}  // namespace scene_vehicle_car
