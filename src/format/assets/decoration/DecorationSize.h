#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/CatalogDecorationSizeDefinition.h"
#include "format/archive/GbxReferenceTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CGameCtnReplayMapInput;
class CPlugFilePack;

namespace DodoFormat {

class ArchiveByteReader;

// The three ids a decoration file names itself by, with the id version word.
struct DecorationIdentity {
    std::string identifier;
    std::string collection;
    std::string author;
    u32 idVersion = 0;

    friend bool operator==(const DecorationIdentity&, const DecorationIdentity&) = default;
};

// One decoration-size node as read; paths are filled in later.
struct DecorationSizeRecord {
    CatalogDecorationSizeDefinition definition;
    u32 baseSceneNode = 0xFFFFFFFFu;
    u32 endOffset = 0;
};

// A whole decoration-size file.
struct DecorationSizeFile {
    CatalogDecorationSizeDefinition definition;
    GbxReferenceTable table;
    u32 baseSceneNode = 0xFFFFFFFFu;
};

// The size of the one decoration of the pack that the map names; none when
// no decoration or several match, or the map size is empty on an axis. The
// map size of the result is the map's own.
std::optional<CatalogDecorationSizeDefinition> ResolveDecorationSize(const CPlugFilePack& pack,
                                                                     const CGameCtnReplayMapInput& mapInput);

// Reads the identity header chunk; reader, when given, receives the id
// reader positioned after it, whose lookback names carry on into the body.
bool ReadDecorationIdentity(const u8* bytes, std::size_t size, DecorationIdentity* identity,
                            ArchiveByteReader* reader);
bool DecorationMatchesMap(const DecorationIdentity& identity, const CGameCtnReplayMapInput& mapInput);

std::optional<CatalogDecorationSizeDefinition> LoadDecorationSizeDefinition(const CPlugFilePack& pack,
                                                                            std::string_view decorationName,
                                                                            const std::vector<u8>& bytes,
                                                                            const DecorationIdentity& identity);

std::optional<DecorationSizeFile> ReadDecorationSizeFile(const u8* bytes, std::size_t size);
std::optional<CatalogDecorationSizeDefinition> ParseDecorationSizeFile(const u8* bytes, std::size_t size);
std::optional<DecorationSizeRecord> ReadDecorationSizeChunks(const u8* bytes, std::size_t size, std::size_t start,
                                                             const GbxReferenceTable& table);
std::optional<DecorationSizeRecord> ReadEmbeddedDecorationSize(const u8* bytes, std::size_t size,
                                                               const GbxReferenceTable& table,
                                                               ArchiveByteReader* reader);
bool CompleteDecorationSizePaths(const CPlugFilePack& pack, std::string_view decorationPath,
                                 std::string_view basePath, std::string_view sizePath, bool embedded,
                                 const GbxReferenceTable& table, u32 baseSceneNode, DecorationSizeRecord* record);

}  // namespace DodoFormat
