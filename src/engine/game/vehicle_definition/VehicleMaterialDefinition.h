#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec4.h"

#include <cstddef>

// One contact material of the car, copied byte for byte to the GPU.
struct VehicleMaterialDefinition {
    u32 naturalId = 0;
    GmVec4 blendableValues;
    float fakeContactPeriodX = 0.0f;
    float fakeContactPeriodZ = 0.0f;
    float fakeContactSpeedScale = 0.0f;
    float fakeContactDepthMax = 0.0f;
    float feedbackSpeedDivisor = 0.0f;
    float feedbackScale = 0.0f;
    bool usesFakeContactTexture = false;

    // All ten numbers are finite.
    bool HasFiniteParameters() const;
};

static_assert(sizeof(VehicleMaterialDefinition) == 48);
static_assert(offsetof(VehicleMaterialDefinition, usesFakeContactTexture) == 44);
