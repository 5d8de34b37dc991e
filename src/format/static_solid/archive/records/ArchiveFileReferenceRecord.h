#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <array>
#include <string>

namespace DodoFormat {

// Pool 11: one entry of a file-reference node: a tree id, its display
// modes and a node that may live in another file of the pack.
struct ArchiveFileReferenceRecord {
    StaticSolidNodeKey key;
    CMwId id;
    StaticSolidNodeKey referenceA{NoArchiveNode, NoArchiveNode};
    StaticSolidNodeKey referenceB{NoArchiveNode, NoArchiveNode};
    std::array<u32, 6> modeWords{6, 6, 0, 6, 0, 0};
    u32 collisionMode = 0;
    u32 lastWord = 0;
    u32 chunkId = 0;
    // The referenced file's routed path and its full name in the pack.
    std::string path;
    std::string name;
};

}  // namespace DodoFormat
