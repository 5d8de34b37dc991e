#pragma once

#include "engine/core/Types.h"
#include "format/assets/block_info/BlockMobilList.h"
#include "format/assets/block_info/BlockMobilPlacement.h"

#include <array>
#include <optional>
#include <string>

namespace DodoFormat {

class AssetGbxCursor;
class AssetGbxHeader;
struct GbxExternalReference;
using AssetGbxExternalRef = GbxExternalReference;

inline constexpr u32 MaxBlockMobilNesting = 64;
inline constexpr u32 MaxExternalMobilReads = 1024;
inline constexpr u64 MaxExternalMobilBytes = u64{64} << 20;

// What one block-info read may spend on external mobil files. A file may
// list the same external file many times and each of those may do the same,
// so without a bound the reads grow exponentially with the chain's length.
struct ExternalMobilBudget {
    u32 readsLeft = MaxExternalMobilReads;
    // Counted in the files' declared sizes, before anything is extracted.
    u64 bytesLeft = MaxExternalMobilBytes;
    // Set when a read was refused.
    bool spent = false;

    // Takes one read of a file of the given size, or refuses it.
    bool Take(u64 fileSize);
};

// What the mobil readers share while one block-info file is read. The header
// changes while an external mobil file is followed; the nesting guards the
// stack against files that refer to themselves.
struct BlockMobilReadContext {
    const std::string* blockPath = nullptr;
    const AssetGbxHeader* header = nullptr;
    BlockMobilList* mobils = nullptr;
    u32 nesting = 0;
    ExternalMobilBudget externalReads;
};

// How ReadMobilNode treats the reference: 0 inline nodes only (external ones
// only before a motion node), 1 any mobil, 2 a solid reference, 3 a scene
// mobil that must be there.
enum class EBlockMobilRefMode : u32 { InlineOnly = 0, Mobil = 1, Solid = 2, RequiredSceneMobil = 3 };

struct BlockMobilMotionFlags {
    bool changesLocations = false;
    bool collisionUsesInitialTransform = false;
};

using BlockMobilCounts = std::array<std::array<u32, 64>, 2>;

bool ReadMobilVariantList(AssetGbxCursor& cursor, BlockMobilReadContext& context, u32 family, BlockMobilCounts& counts);
bool ReadMobilNode(AssetGbxCursor& cursor, u32 nodeIndex, BlockMobilReadContext& context,
                   const BlockMobilPlacement& placement, const BlockMobilTriggerRecord* trigger, EBlockMobilRefMode mode,
                   BlockMobilMotionFlags* motion);
bool ReadMobilRef(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement,
                  const BlockMobilTriggerRecord* trigger, EBlockMobilRefMode mode, BlockMobilMotionFlags* motion);
// requiredClass 0 takes any file.
bool ReadExternalMobilFile(BlockMobilReadContext& context, const AssetGbxExternalRef& reference,
                           const BlockMobilPlacement& placement, const BlockMobilTriggerRecord* trigger,
                           u32 requiredClass);
bool AddSolidMobilDescriptor(BlockMobilReadContext& context, const BlockMobilPlacement& placement,
                             const AssetGbxExternalRef& reference, const BlockMobilTriggerRecord* trigger);
bool ReadSceneMobilNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement);

struct BlockHelperMobilPaths {
    std::string ground;
    std::string air;
    std::string common;
};
// The helper chunks; the paths are written only when the whole chunk reads.
bool ReadHelperMobilRefs(AssetGbxCursor& cursor, BlockMobilReadContext& context, bool withCommon,
                         BlockHelperMobilPaths& paths);
bool ReadPylonSourceRefs(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                         std::array<std::optional<BlockMobilPlacement>, 3>& sources);

}  // namespace DodoFormat
