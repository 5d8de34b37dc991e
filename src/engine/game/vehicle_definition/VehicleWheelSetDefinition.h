#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/VehicleWheelDefinition.h"

#include <array>
#include <cstddef>

// The four wheels in the order front-left, front-right, rear-right, rear-left.
struct VehicleWheelSetDefinition {
    static constexpr u32 OfficialWheelCount = 4;

    std::array<VehicleWheelDefinition, OfficialWheelCount> wheels{};
    float restDamperAbsorb = 0.0f;

    // Each wheel carries its slot's surface id and collision role, and every
    // number is finite.
    bool IsComplete() const;
};

static_assert(sizeof(VehicleWheelSetDefinition) == 340);
static_assert(offsetof(VehicleWheelSetDefinition, restDamperAbsorb) == 336);
