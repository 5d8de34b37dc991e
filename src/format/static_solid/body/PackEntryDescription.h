#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>

namespace DodoFormat {

struct PackFileEntry;

// One file of a pack as a static-solid node sees it: where its payload
// lies, its sizes and storage, and its full pack path (as name and path).
struct PackEntryDescription {
    // Longest name or path, in characters.
    static constexpr u32 MaxNameLength = 191;

    u32 entryIndex = InvalidEngineIndex;
    u32 nextIndex = InvalidEngineIndex;
    u32 classId = 0;
    u32 relativeDataOffset = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    bool compressed = false;
    bool encrypted = false;
    std::string name;
    std::string path;

    // The compressed size of a compressed entry, else the uncompressed size.
    u32 PayloadSize() const { return compressed ? compressedSize : uncompressedSize; }

    // Takes the entry's fields and storage flags; false when a name does not
    // fit MaxNameLength or memory runs out.
    bool Describe(const PackFileEntry& entry, u32 entryIndexValue, u32 nextIndexValue, std::string_view nameValue,
                  std::string_view pathValue);
};

}  // namespace DodoFormat
