#pragma once

#include "engine/core/nod/CMwId.h"
#include "engine/game/vehicle_definition/VehicleWheelSurfaceId.h"

// Names a wheel's tree in the vehicle solid by number: the wheel's surface
// id 1 to 4, or invalid.
class SSurfaceId {
public:
    SSurfaceId() = default;

    SSurfaceId& operator=(VehicleWheelSurfaceId surface)
    {
        if (surface == VehicleWheelSurfaceId::Invalid) {
            id_.SetInvalid();
        } else {
            id_.SetNumber(static_cast<u32>(surface));
        }
        return *this;
    }

    void Reset() { id_.SetInvalid(); }
    const CMwId& Id() const { return id_; }

private:
    CMwId id_;
};
