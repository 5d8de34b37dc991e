#pragma once

#include "engine/core/Types.h"

#include <string>

namespace DodoFormat {

class AssetGbxHeader;

// A zone file that a collection names by node reference.
struct CollectionZoneRef {
    static constexpr u32 NoNode = 0xFFFFFFFFu;
    static constexpr std::size_t MaxPathLength = 159;

    // NoNode when the node is not an external reference.
    u32 nodeIndex = NoNode;
    // CatalogConstructionZoneKind number of the path: 0 none, 1 flat, 2 frontier, 3 other.
    u32 kind = 0;
    u32 useFile = 0;
    std::string path;

    bool IsFlat() const { return kind == 1; }
    bool IsFrontier() const { return kind == 2; }
};

// Resets the reference, then fills it from the header's external reference of
// that node, if there is one; false when its path cannot be built or is too long.
bool ReadZoneRef(const AssetGbxHeader& header, u32 nodeIndex, CollectionZoneRef& zoneRef);

}  // namespace DodoFormat
