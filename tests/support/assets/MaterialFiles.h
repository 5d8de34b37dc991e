#pragma once

#include "engine/core/Types.h"
#include "format/archive/ids/PlugIds.h"
#include "support/gbx/ChunkWriter.h"
#include "support/pack/PackWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace materialtest {

inline constexpr const char* PackName = "Stadium";
inline constexpr const char* Folder = "Stadium\\Media\\Material\\";
inline constexpr const char* RoadPath = "Stadium\\Media\\Material\\Road.Material.Gbx";
inline constexpr const char* RoadDirtPath = "Stadium\\Media\\Material\\RoadDirt.Material.Gbx";

std::string InFolder(const std::string& name);
// The stored key word whose device key is `key`.
u32 KeyWord(u32 key);

// A material whose flags chunk gives the surface id.
std::vector<u8> MaterialWithSurface(u32 surface);
// Road and RoadDirt, with the collection listing, terrain modifier and
// replacement that remap Road to RoadDirt on dirt. listWord other than 10 or
// lastEntryWord other than 0 break the remap files.
testpack::PackWriter RemapPack(u32 listWord = 10, u32 lastEntryWord = 0);

// A water material, its model, shader and two bitmaps.
struct RenderSpec {
    std::vector<u32> keys = {0x30004u};
    u32 shaderFlags = 0x00800000u;
    bool waterRender = true;
    bool shaderFlagsChunk = true;
    u32 shaderPackClass = DodoFormat::PlugIds::ShaderApply::ClassId;
    bool flagsChunkInMaterial = false;
};
std::vector<u8> BitmapFile(const std::function<void(gbxtest::ChunkWriter&)>& chunks);
void WaterBitmapChunks(gbxtest::ChunkWriter& b);
// Water.Material.Gbx and the files it leads to, under Folder.
testpack::PackWriter RenderPack(const RenderSpec& spec);

}  // namespace materialtest
