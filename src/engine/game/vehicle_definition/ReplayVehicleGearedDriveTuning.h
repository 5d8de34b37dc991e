#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleTransmissionTuning.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"

// The geared drive's scalars, which every handling model reads.
struct ReplayVehicleGearedDriveScalars {
    float forwardAccelBase = 0.0f;
    float forwardAccelSpeedCoef = 0.0f;
    float forwardAccelCapWhenSlipping = 0.0f;
    float forwardAccelCap = 0.0f;
    float speedLimitForce = 0.0f;
    float forceZScale = 0.0f;
    float sideForceToDriveTorqueScale = 0.0f;
    float slippingSteerTorqueScale = 0.0f;
    float lateralForceScale = 0.0f;
    float slippingSideFrictionScale = 0.0f;
    float sideFrictionSlipBlend = 0.0f;
    float driveSideFrictionSlipBlend = 0.0f;
    float slipRatioScale = 0.0f;
    float currentForceTorqueMin = 0.0f;
    float currentTorqueXScale = 0.0f;
    float currentTorqueZScale = 0.0f;
    float perSlippingWheelAccelScale = 0.0f;
    float lowSpeedBSlippingGripScale = 0.0f;
    float forwardAccelCapWhenSlippingReverse = 0.0f;
    float forwardAccelCapReverse = 0.0f;
    float dirtSlideSideForceScale = 0.0f;
    float dirtSlideGateScale = 0.0f;
    float dirtSlideForwardForceScale = 0.0f;
    float dirtSlideForwardGateScale = 0.0f;
};

// The geared-drive handling's constants, gearbox, burnout and engine input.
struct ReplayVehicleGearedDriveTuning : ReplayVehicleGearedDriveScalars {
    ReplayVehicleTransmissionTuning transmission;
    ReplayVehicleBurnoutTuning burnout;
    ReplayVehicleEngineInputTuning input;
};

static_assert(sizeof(ReplayVehicleGearedDriveScalars) == 96);
