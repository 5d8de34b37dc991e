#pragma once

#include "engine/core/Types.h"
#include "format/assets/zone/ZoneArchive.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

// What the map builder needs of one environment collection file and the
// zone files it names. Use it only after a load returned true.
class CollectionArchive {
public:
    static constexpr u32 NoNode = 0xFFFFFFFFu;

    std::vector<CollectionZoneRecord> zones;
    u32 defaultZoneNode = NoNode;
    // CatalogConstructionZoneKind number of the default zone.
    u32 defaultZoneKind = 0;
    float squareSize = 0.0f;
    float squareHeight = 0.0f;
    float surfaceOffset = -1000.0f;
    float secondaryOffset = -1000.0f;
    float renderCullOffset = -1000.0f;
    bool defaultWater = true;
    bool geometryWaterPlanes = false;
    bool hasWaterSettings = false;
    std::string defaultBaseIdentifier;
    std::string defaultPylonIdentifier;

    void Reset() { *this = CollectionArchive{}; }
    // False, with this archive reset, when memory runs out.
    bool CopyFrom(const CollectionArchive& other);

    std::optional<std::string> DefaultBaseIdentifier() const;
    std::optional<std::string> DefaultPylonIdentifier() const;
    u32 DefaultZoneKind() const { return defaultZoneKind; }
    float SquareSize() const { return squareSize; }
    float SquareHeight() const { return squareHeight; }
    bool HasWaterSettings() const { return hasWaterSettings; }
    // The record of the default zone node, or null.
    const CollectionZoneRecord* DefaultZone() const;
    std::optional<std::string> DefaultZoneSlotPath(u32 slot) const;
    bool AddZone(const CollectionZoneRef& ref);
};

// Resets the archive and fills it from the pack's collection file of that
// name and its zone files. No pack or no name leaves it empty and succeeds.
bool LoadCollectionArchive(CollectionArchive& archive, const CPlugFilePack* pack, std::string_view collectionName);

}  // namespace DodoFormat
