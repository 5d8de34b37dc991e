#pragma once

#include "engine/core/Types.h"
#include "support/pack/PackWriter.h"
#include "support/static_solid/StaticSolidFileWriter.h"
#include "support/vehicle/TuningSetWriter.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vehicletest {

// A TGA file: 18-byte head, an image-ID field, the pixels as given.
std::vector<u8> BuildTga(u16 width, u16 height, u8 bitsPerPixel, const std::vector<u8>& pixels, u8 imageType = 2,
                         u8 idLength = 0);
// width x height x bytes-per-pixel bytes of a repeating pattern.
std::vector<u8> PatternPixels(u32 width, u32 height, u32 bytesPerPixel);

// The initial-parameter file: body bytes between the table and the
// 40-byte tail chunk are filler.
struct InitialParametersSpec {
    float linearSpeedCap = 100.0f;
    float reverseGearSpeedThreshold = 5.0f;
    std::array<float, 3> center = {0.0f, 0.5f, -0.25f};
    std::array<float, 3> halfExtents = {1.0f, 0.75f, 2.0f};
    u32 fillerSize = 4;
    u32 trailingSize = 0;
};
std::vector<u8> BuildInitialParametersFile(const InitialParametersSpec& spec = {});

// One contact material node; chunks are written in the order given in
// chunkOrder (ids), so tests can drop, repeat or add chunks.
struct VehicleMaterialSpec {
    u32 nodeIndex = 1;
    u32 classId = 0x0A031000u;
    u32 textureReference = 0;
    float periodX = 0.5f;
    float periodZ = 0.25f;
    std::array<float, 4> blendStored = {1.0f, 2.0f, 3.0f, 4.0f};  // file order x, w, y, z
    u8 naturalId = 0;
    float speedScale = 1.5f;
    float depthMax = 0.125f;
    float feedbackDivisor = 8.0f;
    float feedbackScale = 0.75f;
    std::vector<u32> chunkOrder = {0x0A031004u, 0x0A031005u, 0x0A03100Eu, 0x0A03100Fu};
    // Bytes of a skippable chunk 0x0A031099 written before the known ones;
    // none when empty. skipSizeOverride replaces its size field.
    std::vector<u8> skippable;
    std::optional<u32> skipSizeOverride;
};
struct VehicleMaterialSetSpec {
    std::vector<VehicleMaterialSpec> materials;
    std::optional<u32> countOverride;
    u32 fourthHeaderWord = 7;
    std::vector<u8> trailing;
};
// count materials with node indexes 1, 2, ... and natural ids 0, 1, ...
VehicleMaterialSetSpec MakeMaterialSet(u32 count);
std::vector<u8> BuildMaterialSetFile(const VehicleMaterialSetSpec& spec);

struct WheelSpec {
    u32 killsLateral = 0;
    u32 axle = 0;
    std::string name;
};
std::array<WheelSpec, 4> DefaultWheels();
std::vector<u8> BuildWheelSettingsFile(const std::array<WheelSpec, 4>& wheels, u32 count = 4);

// A race camera file that the vehicle refers to, under "Vehicles\Car\Cameras\".
struct VehicleCameraFile {
    std::string name;
    std::vector<u8> bytes;
    // The class the pack's file table gives it.
    u32 classId = 0;
    // False leaves the referenced file out of the pack.
    bool inPack = true;
};

// The files of a complete vehicle pack, under "Vehicles\Car\".
struct VehiclePackContent {
    std::vector<u8> tuning = BuildTuningSetFile(CarTuningSpec::Complete());
    std::vector<u8> initialParameters = BuildInitialParametersFile();
    std::vector<u8> materials = BuildMaterialSetFile(MakeMaterialSet(3));
    std::vector<u8> wheels = BuildWheelSettingsFile(DefaultWheels());
    std::vector<u8> texture = BuildTga(128, 128, 24, PatternPixels(128, 128, 3));
    // The car's solid; a solid with an empty body when absent.
    std::optional<solidtest::StaticSolidFile> solid;
    // Leave one of the seven referenced files out of the pack (1..7 in graph
    // order), 0 to keep them all.
    u32 omittedNode = 0;
    // Referenced after the seven nodes, in this order.
    std::vector<VehicleCameraFile> cameras;
};

inline constexpr const char* VehiclePackName = "Vehicles";
// The vehicle's own file, which references the seven others.
inline constexpr const char* VehicleRootPath = "Vehicles\\Car\\Car.Vehicle.Gbx";

// The pack's files: the root, then the referenced files in graph order.
void AddVehicleFiles(testpack::PackWriter& writer, const VehiclePackContent& content);
// The full path of a graph node's file (index 1..7).
std::string VehicleNodePath(u32 index);

}  // namespace vehicletest
