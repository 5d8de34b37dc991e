#pragma once

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningCurves.h"

#include <array>

class CSceneVehicleCarTuning;
class CSceneVehicleStruct;
struct ReplayVehicleTuningDefinition;

// Fills a car tuning from its definition and owns the 26 key curves the
// tuning and the vehicle structure link to; it must outlive their use.
class ReplayVehicleTuningInstallation {
public:
    // The tuning from its defaults with every field of the definition, and
    // each of the definition's curves bound in the order of the curve table;
    // a curve the definition lacks leaves its link unbound.
    void Install(const ReplayVehicleTuningDefinition& definition, CSceneVehicleCarTuning& tuning,
                 CSceneVehicleStruct& vehicleStruct);
    // Every owned curve empty and linear.
    void Reset();

    const std::array<CFuncKeysReal, ReplayVehicleTuningCurves::CurveCount>& Curves() const { return curves_; }

private:
    std::array<CFuncKeysReal, ReplayVehicleTuningCurves::CurveCount> curves_;
};
