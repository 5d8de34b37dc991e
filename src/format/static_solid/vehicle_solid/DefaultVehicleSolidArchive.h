#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleSolidDefinition.h"

#include <optional>

class CPlugFilePack;

namespace DodoFormat {

class InstalledVehicleAssetGraph;

// The car's wheels and collision shapes, read from the vehicle pack's solid:
// the trees named "BodySurf" and "Sphere" are body shapes, "FLSurf",
// "FRSurf", "RRSurf" and "RLSurf" the wheels. Empty on any failure and
// whenever the result would be incomplete.
class DefaultVehicleSolidArchive {
public:
    static std::optional<ReplayVehicleSolidDefinition> LoadFromPack(const CPlugFilePack& pack,
                                                                    const InstalledVehicleAssetGraph& graph);
    // Resolves the pack's asset graph first.
    static std::optional<ReplayVehicleSolidDefinition> LoadFromPack(const CPlugFilePack& pack);
};

}  // namespace DodoFormat
