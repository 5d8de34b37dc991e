#pragma once

#include "engine/core/Types.h"
#include "support/gbx/ChunkWriter.h"
#include "support/pack/PackWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace collectiontest {

// Collections here live in a pack named after their environment, so the
// routed paths of the collection and of its zones agree.
inline constexpr const char* Environment = "Vudiriz";
inline constexpr const char* CollectionPath = "Collections\\Vudiriz.TMCollection.Gbx";
inline constexpr const char* FlatZoneFolder = "Vudiriz\\ConstructionZone\\ConstructionZoneFlat\\";
inline constexpr const char* FrontierZoneFolder = "Vudiriz\\ConstructionZone\\ConstructionZoneFrontier\\";
inline constexpr const char* BlockFolder = "Vudiriz\\ConstructionBlockInfo\\ConstructionBlockInfoFlat\\";

struct ZoneSpec {
    std::string fileName;  // e.g. "Grass.TMZone.Gbx"
    bool frontier = false;
    // Names of block-info files under BlockFolder; empty leaves the slot empty.
    std::string blockFile;
    std::string clipFile;
    std::string pylonFile;
    std::optional<u32> landHeight;
    bool hasWater = false;
    std::string frontierParent;
    std::string frontierChild;
};

struct CollectionSpec {
    std::vector<ZoneSpec> zones;
    // Index into zones of the default zone.
    u32 defaultZone = 0;
    float squareSize = 32.0f;
    float squareHeight = 8.0f;
    // Chunks after the head chunk, before the end marker.
    std::function<void(gbxtest::ChunkWriter&)> chunks;
};

// The collection file: zone node k + 1 is zones[k].
std::vector<u8> CollectionFile(const CollectionSpec& spec);
std::vector<u8> ZoneFile(const ZoneSpec& zone);
// A block-info, clip or pylon file that carries only its collector identity.
std::vector<u8> IdentityFile(u32 classId, const std::string& identifier, const std::string& collection);

// The collection, its zone files and identity files for every block file
// named (collection Vudiriz unless overridden per file).
void AddCollection(testpack::PackWriter& writer, const CollectionSpec& spec);

// The chunk of surface pairs as a byte search finds it: count, then pairs.
void WriteSurfacePairs(gbxtest::ChunkWriter& body, const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace collectiontest
