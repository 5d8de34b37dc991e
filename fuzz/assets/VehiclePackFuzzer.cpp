#include "engine/game/vehicle_definition/ReplayVehicleSourceDefinition.h"
#include "format/assets/vehicle_assets/DefaultVehiclePackArchive.h"
#include "format/assets/vehicle_assets/VehicleTuningAssembly.h"
#include "fuzz/support/FuzzPackInput.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

// The vehicle of a pack as the validation loads it, then every file read
// alone by each vehicle reader: tuning set with its curves and transmission
// tables, initial parameters, contact materials with the fake-contact
// texture, and wheels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<fuzzpack::PackFile> files = fuzzpack::DecodePackFiles(data, size);
    const auto opened = fuzzpack::OpenPackOf(files, "Vehicles");
    if (!opened) {
        return 0;
    }
    DefaultVehiclePackArchive::LoadFromPack(opened->pack);
    for (const fuzzpack::PackFile& file : files) {
        LoadVehicleTuningArchive(file.bytes);
        ReplayVehicleSourceDefinition vehicle;
        ReadVehicleInitialParameters(file.bytes, vehicle);
        ReadVehicleWheelContactSettings(file.bytes, vehicle);
        if (ReadVehicleMaterialSet(file.bytes, vehicle)) {
            for (const fuzzpack::PackFile& texture : files) {
                ReadVehicleFakeContactTexture(texture.bytes, vehicle);
            }
        }
    }
    return 0;
}
