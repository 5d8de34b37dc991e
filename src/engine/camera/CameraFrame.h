#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "vantorel/camera/RaceCameraValues.h"

#include <array>

namespace vantorel::camera::detail {

// Field of view in degrees, two lens values, and clip distances (-1: not set).
using CameraLens = RaceCameraLens;

// What a controller answers for one frame: +Z of the rotation's rows is the
// direction of view.
struct CameraFrame {
    GmIso4 transform;
    CameraLens lens;
};

// The car as the controllers see it; the fields of the public vehicle state.
struct VehicleFrame {
    u32 targetId = 0;
    u32 timeMs = 0;
    // Car axes to world axes through TransformDirection.
    GmIso4 transform;
    GmVec3 linearSpeed;
    float signedSpeed = 0.0f;
    float steering = 0.0f;
    float accelerate = 0.0f;
    float brake = 0.0f;
    float turbo = 0.0f;
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    bool isVehicleCar = true;
    std::array<bool, 4> wheelContact = {true, true, true, true};
    std::array<bool, 4> wheelHasSurface = {true, true, true, true};
    GmVec3 cameraSupportUp;

    bool AllWheelsWithoutContact() const
    {
        return !(wheelContact[0] || wheelContact[1] || wheelContact[2] || wheelContact[3]);
    }
    bool AllWheelsWithoutSurface() const
    {
        return !(wheelHasSurface[0] || wheelHasSurface[1] || wheelHasSurface[2] || wheelHasSurface[3]);
    }
};

}  // namespace vantorel::camera::detail
