#pragma once

#include "engine/core/math/GmBoxAligned.h"

// The car's start-up limits and the box that tests it for water.
struct VehicleInitialParameters {
    float linearSpeedCap = 277.77777f;
    float reverseGearSpeedThreshold = 10.0f;
    GmBoxAligned waterBoxLocal{{0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}};
};

static_assert(sizeof(VehicleInitialParameters) == 32);
