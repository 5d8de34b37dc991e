#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"

#include <string>

namespace DodoFormat {

// Pool 0: one per parsed node.
struct ArchiveNodeInstanceRecord {
    StaticSolidNodeKey key;
    u32 classId = 0;
    u32 hasId = 0;
    CMwId id;

    // What the builders look for among the parsed nodes.
    bool IsTree() const { return IsArchiveTreeClass(classId); }
    bool IsSurface() const { return classId == PlugIds::Surface::ClassId; }
    bool IsSurfaceGeometry() const { return classId == 0x0900F000u; }
    bool IsMaterial() const { return classId == 0x09079000u; }
    bool IsVisual() const { return classId == 0x0901E000u || classId == 0x09020000u; }
};

// Pool 12: the name that came with a node's identifier.
struct ArchiveNodeNameRecord {
    static constexpr u32 MaxNameLength = 63;

    StaticSolidNodeKey key;
    std::string name;
};

}  // namespace DodoFormat
