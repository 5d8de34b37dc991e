#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"

// The plain records the handling models pass between their steps. None is
// part of the car's state: each lives for one force computation.
namespace scene_vehicle_car {

// What the force computation hands to the selected handling model. All
// vectors are in the car's frame.
struct LegacyForceRequest {
    float dt = 0.0f;
    // The body's force before the car's own: scaled gravity plus damping.
    GmVec3 currentForce;
    // Side-grip and drive adherence from the body's tilt.
    float slopeAdherenceA = 1.0f;
    float slopeAdherenceB = 1.0f;
    GmVec3 linearSpeed;
    GmVec3 angularSpeed;
    // The front wheels' steer angle.
    float visualSteerYaw = 0.0f;
    bool hasGroundMaterial = false;
    // The ground averaged over the wheels in contact.
    CSceneVehicleMaterial::SBlendableVals materialVals;
};

struct GearedWheelSideForceResult {
    float force = 0.0f;
    float sideLimit = 0.0f;
    float sideRequested = 0.0f;
    bool slipped = false;
};

// A braking magnitude, applied against the direction of travel; slipped when
// the ground's cap lowered it.
struct OpposingLongitudinalResult {
    float force = 0.0f;
    bool slipped = false;
};

struct DirtSlideForces {
    GmVec3 front;
    GmVec3 rear;
};

// One wheel's yaw torque of the older models: whether the side force behind
// it hit the ground's limit, that limit and the force asked for.
struct SteeringTorqueResult {
    bool clipped = false;
    float sideLimit = 0.0f;
    float sideRequested = 0.0f;
};

// Model 4's (radius steering) values of one step.
struct Model4ForceState {
    float speedMagnitude = 0.0f;
    float steerAngle = 0.0f;
    float steerAngleSin = 0.0f;
    float steerAngleCos = 1.0f;
    GmVec3 steeredSide{1.0f, 0.0f, 0.0f};
    float forwardSpeed = 0.0f;
    float sideSpeedForExit = 0.0f;
    int wasRadiusSteeringActive = 0;
    int slipSeen = 0;
    float driveForce = 0.0f;
    float opposingLongitudinalForce = 0.0f;
};

// Model 6's (geared drive) values of one step.
struct Model6ForceState {
    // How upright the body stands: the y of its Y axis.
    float frameY = 0.0f;
    int waterActive = 0;
    // Every wheel in contact is on dirt.
    bool dirtSlideSurface = false;
    u32 tick = 0;
    int slipSeen = 0;
    float sideForceLimitTotal = 0.0f;
    float requestedSideForceTotal = 0.0f;
    u32 wheelCount = 0;
};

}  // namespace scene_vehicle_car
