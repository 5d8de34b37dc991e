#pragma once

#include "engine/core/nod/CMwNod.h"

// Base of the vehicle tunings.
class CSceneVehicleTuning : public CMwNod {
public:
    CSceneVehicleTuning() = default;
    ~CSceneVehicleTuning() override = default;

    virtual void CreateDefaultData() {}
};
