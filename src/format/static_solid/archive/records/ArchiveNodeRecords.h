#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <string>

namespace DodoFormat {

// Pool 0: one per parsed node.
struct ArchiveNodeInstanceRecord {
    StaticSolidNodeKey key;
    u32 classId = 0;
    u32 hasId = 0;
    CMwId id;
};

// Pool 12: the name that came with a node's identifier.
struct ArchiveNodeNameRecord {
    static constexpr u32 MaxNameLength = 63;

    StaticSolidNodeKey key;
    std::string name;
};

}  // namespace DodoFormat
