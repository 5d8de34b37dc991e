#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <array>
#include <string>

namespace solidtest {

inline constexpr u32 FileReferencesClass = 0x090A2000u;

// One entry of a file-reference node, in its latest form (chunk 0x090A2009).
struct FileReferenceEntry {
    std::string treeId = "Tree";
    NodeRefWriter referenceA = NoNodeRef();
    NodeRefWriter referenceB = NoNodeRef();
    std::array<u32, 6> modeWords{6, 6, 0, 6, 0, 0};
    u32 lastWord = 0;
    u32 collisionMode = 0;
};

void WriteFileReference(StaticSolidFileWriter& writer, const FileReferenceEntry& entry);

}  // namespace solidtest
