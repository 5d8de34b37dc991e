#pragma once

#include "engine/core/nod/CMwNod.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The tunings a vehicle reads: the active one, kept elsewhere.
class CSceneVehicleTunings : public CMwNod {
public:
    CSceneVehicleTunings() = default;
    ~CSceneVehicleTunings() override = default;

    void SetActiveTuning(CSceneVehicleCarTuning& tuning) { activeTuning_ = &tuning; }
    // Null until one is set.
    CSceneVehicleCarTuning* ActiveTuning() const { return activeTuning_; }

private:
    CSceneVehicleCarTuning* activeTuning_ = nullptr;
};
