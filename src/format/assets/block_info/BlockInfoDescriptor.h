#pragma once

#include "engine/core/Types.h"
#include "format/assets/block_info/BlockMobilList.h"
#include "format/assets/block_info/BlockMobilPlacement.h"
#include "format/assets/block_info/BlockUnitDescriptor.h"
#include "format/assets/block_info/BlockUnitGrid.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

struct BlockInfoReadRequest {
    const u8* bytes = nullptr;
    u32 size = 0;
    const char* path = nullptr;
    const CPlugFilePack* pack = nullptr;
    // False stops after the first main chunk.
    bool fullParse = false;
    // Receives why a read failed, when given.
    struct BlockInfoReadNotes* notes = nullptr;
};

struct BlockInfoReadNotes {
    // A pylon chunk stands in a file of another class.
    bool pylonChunkSeen = false;
    // The file led to more external mobil reads than one read may make.
    bool externalMobilBudgetSpent = false;
};

// Everything the engine block info needs, as read from one file.
struct BlockInfoDescriptor {
    std::string path;
    u32 classId = 0;
    std::vector<BlockUnitDescriptor> groundUnits;
    std::vector<BlockUnitDescriptor> airUnits;
    // Ground, then air.
    std::optional<std::pair<BlockUnitGrid, BlockUnitGrid>> unitGrids;
    // [family][variant], family 0 air, 1 ground.
    std::array<std::array<u32, 64>, 2> mobilCounts{};
    u32 respawnUsesCurrentTransform = 0;
    u32 hasGroundSpawn = 0;
    u32 hasAirSpawn = 0;
    std::array<float, 12> groundSpawn{};
    std::array<float, 12> airSpawn{};
    std::string groundHelperPath;
    std::string airHelperPath;
    std::string commonHelperPath;
    std::array<std::optional<BlockMobilPlacement>, 3> pylonSources;
    bool pylonSourcesRead = false;
    BlockMobilList mobils;
};

}  // namespace DodoFormat
