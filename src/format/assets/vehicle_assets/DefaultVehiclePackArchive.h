#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleSourceDefinition.h"
#include "engine/game/vehicle_definition/VehicleMaterialDefinition.h"
#include "format/assets/vehicle_assets/DefaultVehiclePackData.h"
#include "format/assets/vehicle_assets/InstalledVehicleAssetGraph.h"

#include <optional>
#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

class ArchiveByteReader;

// Reads the tuning, initial parameters, contact materials, fake-contact
// texture and wheel contact settings of the vehicle in an opened pack.
class DefaultVehiclePackArchive {
public:
    static std::optional<DefaultVehiclePackData> LoadFromPack(const CPlugFilePack& pack);
    static std::optional<DefaultVehiclePackData> LoadFromPack(const CPlugFilePack& pack,
                                                              const InstalledVehicleAssetGraph& graph);
};

// The whole file; false for a missing or empty file. out is empty on failure.
bool ReadPackFileBytes(const CPlugFilePack& pack, std::string_view path, std::vector<u8>& out);

// Each sets its own member of vehicle on success only, except the wheel
// reader, which keeps the wheels read before a failure.
bool ReadVehicleInitialParameters(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle);
bool ReadVehicleMaterialSet(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle);
bool ReadVehicleWheelContactSettings(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle);
// Needs the material set already read: the texture is stored in it.
bool ReadVehicleFakeContactTexture(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle);

bool ReadVehicleMaterialNode(ArchiveByteReader& reader, VehicleMaterialDefinition& material);
// A chunk this reader does not know: "SKIP", a size, that many bytes.
bool SkipUnknownVehicleChunk(ArchiveByteReader& reader);

}  // namespace DodoFormat
