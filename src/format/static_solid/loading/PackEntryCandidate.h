#pragma once

#include "engine/core/Types.h"

#include <string>

namespace DodoFormat {

// One file of a pack that may become a static-solid archive node, in pack
// file order. Name and path both hold the file's full pack path.
struct PackEntryCandidate {
    u32 entryIndex = InvalidEngineIndex;
    u32 nextIndex = InvalidEngineIndex;
    u32 classId = 0;
    // The low word of the entry's flags.
    u32 entryFlags = 0;
    u32 relativeDataOffset = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    bool compressed = false;
    bool encrypted = false;
    std::string name;
    std::string path;
};

}  // namespace DodoFormat
