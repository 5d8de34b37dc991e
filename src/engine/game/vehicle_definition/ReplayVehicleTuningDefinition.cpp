/*
 * Builds the default car tuning by overwriting a few fields of a default-constructed definition.
 */
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"

ReplayVehicleTuningDefinition MakeDefaultVehicleTuningDefinition()
{
    // Fields not assigned below keep the initial values of their own types, so changing a default
    // there changes this result too.
    ReplayVehicleTuningDefinition tuning;
    tuning.contactResponse.pointImpulseAngularYScale = 1.0f;
    tuning.contactResponse.specialContactImpulseMagnitude = 10.0f;
    tuning.contactResponse.specialSolidFeedbackValue = 0.1f;
    tuning.bodyAirResponse.solidPhysicalResponseCoefB = 0.3f;
    // pi / 4 rounded to binary32.
    tuning.radiusSteering.steerAngleLimit = 0.785398163f;
    tuning.slipResponse.slippingAccelScale = 1.0f;
    tuning.gearedDrive.driveSideFrictionSlipBlend = 1.0f;
    tuning.gearedDrive.burnout.tangentAngularDamping = 0.5f;
    tuning.gearedDrive.input.engineInputMaximum = 0.8f;
    return tuning;
}
