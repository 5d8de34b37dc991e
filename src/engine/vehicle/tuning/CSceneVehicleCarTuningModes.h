#pragma once

#include "engine/core/Types.h"

// How a wheel's suspension turns into force.
enum CSceneVehicleCarWheelForceMode : u8 {
    CSceneVehicleCarWheelForceMode_DirectSpring = 0,
    CSceneVehicleCarWheelForceMode_FollowAbsorb = 1,
    CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse = 2,
};

// Which ground-force model the car runs. There is no value 2; any value but
// 3, 4 and 5 runs the standard model, so a tuning's value is kept as read.
enum CSceneVehicleCarHandlingModel : u8 {
    CSceneVehicleCarHandlingModel_Standard = 0,
    CSceneVehicleCarHandlingModel_Lateral = 1,
    CSceneVehicleCarHandlingModel_RadiusSteering = 3,
    CSceneVehicleCarHandlingModel_SlipResponse = 4,
    CSceneVehicleCarHandlingModel_GearedDrive = 5,
};
