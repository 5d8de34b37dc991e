#pragma once

#include "engine/core/Types.h"
#include "support/gbx/ChunkWriter.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace blockinfotest {

// The collector chunks that open every block-info body.
void WriteCollectorPrefix(gbxtest::ChunkWriter& body, const std::string& identifier, const std::string& collection,
                          const std::string& author = "Author");

struct UnitSpec {
    u32 x = 0;
    u32 y = 0;
    u32 z = 0;
    std::string surface;
    u32 helper = 0;
    // Node indices of clip references.
    std::vector<u32> clips;
};

// A node reference followed by an inline unit node.
void WriteInlineUnit(gbxtest::ChunkWriter& body, u32 nodeIndex, const UnitSpec& unit);
// A counted unit list of inline units with node indices from firstNode on.
void WriteUnitList(gbxtest::ChunkWriter& body, u32 firstNode, const std::vector<UnitSpec>& units);

// The head of a main chunk, up to the ground unit list.
void WriteMainChunkHead(gbxtest::ChunkWriter& body, u32 chunkId = 0x0304E000u);

// The first item word of the inline scene mobils: active, one casted
// shadow, static collision, and no collision group (a placed block's model
// takes the block defaults, which bring their own).
inline constexpr u32 MobilItemWord0 = 0x00080001u;

// An inline scene mobil: reference, class id, name, and a trigger chunk whose
// solid is the external reference solidNode; item words when given, the
// first of them itemWord0.
void WriteInlineSceneMobil(gbxtest::ChunkWriter& body, u32 nodeIndex, const std::string& name, u32 solidNode,
                           bool withItemWords = true, u32 itemWord0 = MobilItemWord0);

inline constexpr u32 BlockFileSolidNode = 1;

// A block-info file with one external solid (node BlockFileSolidNode), the
// given units, and a ground variant list of `groundVariants` variants, each
// with one inline scene mobil named `mobilName`; optional chunks follow.
struct BlockFileSpec {
    u32 classId = 0x03051000u;
    std::string identifier = "Block";
    std::vector<UnitSpec> groundUnits;
    std::vector<UnitSpec> airUnits;
    u32 groundVariants = 1;
    std::string mobilName = "Road";
    bool spawnChunk = false;
    bool helperChunk = false;
    bool pylonChunk = false;
    bool terrainModifierKind4 = false;
};
std::vector<u8> BuildBlockFile(const BlockFileSpec& spec);

// A block-info file whose ground variant 0 holds one scene mobil per solid,
// each naming its solid as an external reference under "Media\Solid".
struct BlockInfoFileSpec {
    u32 classId = 0x03051000u;
    std::string identifier;
    std::string collection;
    // File names of the solids, in mobil order.
    std::vector<std::string> solids;
    // The references' use-file flag.
    u32 useFile = 0;
    // The first item word of every mobil.
    u32 itemWord0 = MobilItemWord0;
    std::vector<UnitSpec> groundUnits = {UnitSpec{}};
    // The ground spawn, then the air spawn: basis vectors and translation each.
    std::optional<std::array<float, 24>> spawns;
};
std::vector<u8> BlockInfoFile(const BlockInfoFileSpec& spec);

// The spawn chunk of a block-info body: the ground spawn, then the air spawn.
void WriteSpawnChunk(gbxtest::ChunkWriter& body, const std::array<float, 24>& spawns);

}  // namespace blockinfotest
