#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleGearedDriveTuning.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningCurves.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"

enum class ReplayVehicleWheelForceMode : u32 {
    DirectSpring = 0,
    FollowAbsorb = 1,
    FollowAbsorbWithImpulse = 2,
};

enum class ReplayVehicleHandlingModel : u32 {
    Standard = 0,
    Lateral = 1,
    RadiusSteering = 3,
    SlipResponse = 4,
    GearedDrive = 5,
};

// The car's handling constants, curves and gear tables as read from its
// tuning file. A default-constructed record is all zeros; the values a file
// does not set come from MakeDefaultVehicleTuningDefinition.
struct ReplayVehicleTuningDefinition {
    float engineSpeedNorm = 0.0f;
    float lowSpeedFrictionMagnitude = 0.0f;
    float lowSpeedLinearDamping = 0.0f;
    ReplayVehicleWheelForceMode wheelForceMode = ReplayVehicleWheelForceMode::DirectSpring;
    ReplayVehicleHandlingModel handlingModel = ReplayVehicleHandlingModel::Standard;
    ReplayVehicleTuningVisualSettings visual;
    ReplayVehicleTuningSteering steering;
    ReplayVehicleTuningSuspension suspension;
    ReplayVehicleTuningContactResponse contactResponse;
    ReplayVehicleTuningBodyAirResponse bodyAirResponse;
    ReplayVehicleRadiusSteeringTuning radiusSteering;
    ReplayVehicleSlipResponseTuning slipResponse;
    ReplayVehicleGearedDriveTuning gearedDrive;
    ReplayVehicleTuningWater water;
    ReplayVehicleTuningTurbo turbo;
    ReplayVehicleTuningFeedback feedback;
    ReplayVehicleTuningCurves curves;
};

// The base on which a tuning file's values are laid.
ReplayVehicleTuningDefinition MakeDefaultVehicleTuningDefinition();
