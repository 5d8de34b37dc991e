#pragma once

#include "engine/core/math/GmIso4.h"
#include "vantorel/camera/RaceCameraValues.h"

namespace vantorel::camera::detail {

// Field of view in degrees, two lens values, and clip distances (-1: not set).
using CameraLens = RaceCameraLens;

// What a controller answers for one frame: +Z of the rotation's rows is the
// direction of view.
struct CameraFrame {
    GmIso4 transform;
    CameraLens lens;
};

}  // namespace vantorel::camera::detail
