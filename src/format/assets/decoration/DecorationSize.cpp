#include "format/assets/decoration/DecorationSize.h"

#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/archive/ArchiveByteReader.h"
#include "format/pack/CPlugFilePack.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/LittleEndian.h"

#include <array>
#include <limits>
#include <new>

namespace DodoFormat {

namespace decoration_size_detail {

constexpr u32 DecorationClass = 0x03038000u;
constexpr u32 SizeClass = 0x0303B000u;
constexpr u32 BaseSceneClass = 0x0A003000u;
constexpr u32 IdentityChunk = 0x0301A003u;
constexpr u32 SizeHeadChunk = 0x0303B000u;
constexpr u32 SizeValuesChunk = 0x0303B001u;
constexpr u32 InlineSizeChunk = 0x03038011u;
constexpr u32 EndMarker = GbxChunkMarkers::End;
constexpr u32 NoNode = 0xFFFFFFFFu;
constexpr u32 MaxHeaderChunks = 50;
constexpr u32 LookbackNameLimit = 512;
constexpr std::size_t PathCapacity = 512;
constexpr std::string_view SizeFileSuffix = ".TMDecorationSize.Gbx";

u32 LoadDecorationU32(const u8* bytes, std::size_t offset)
{
    return LoadLittleEndianU32(&bytes[offset]);
}

bool FitsU32(std::size_t size) { return size <= std::numeric_limits<u32>::max(); }

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The id at offset, read by the carried-over reader; offset moves past it.
bool ReadIdAt(ArchiveByteReader& reader, std::size_t& offset, DodoFormat::CMwIdArchiveCodec::Record& record)
{
    if (!reader.Seek(static_cast<u32>(offset)) || !reader.ReadMwId(record)) {
        return false;
    }
    offset = reader.Offset();
    return true;
}

bool ExpectFixedChunk(const u8* bytes, std::size_t size, std::size_t& offset, u32 chunkId, std::size_t length)
{
    if (size - offset < 4 + length || LoadDecorationU32(bytes, offset) != chunkId) {
        return false;
    }
    offset += 4 + length;
    return true;
}

bool ReadPackBytes(const CPlugFilePack& pack, std::string_view name, std::vector<u8>& bytes)
{
    return pack.ReadFile(name, bytes) && !bytes.empty() && FitsU32(bytes.size());
}

// The pack entry of a plain path (or its hashed alternative) with the class.
bool ResolveEntryOfClass(const CPlugFilePack& pack, const std::string& plainPath, u32 classId,
                         std::string& selectedPath)
{
    std::array<char, PathCapacity> buffer{};
    if (!pack.ResolveFileName(plainPath.c_str(), buffer.data(), buffer.size())) {
        return false;
    }
    const PackFileEntry* entry = pack.FindFile(buffer.data());
    if (entry == nullptr || entry->classId != classId) {
        return false;
    }
    selectedPath = buffer.data();
    return true;
}

}  // namespace decoration_size_detail

bool ReadDecorationIdentity(const u8* bytes, std::size_t size, DecorationIdentity* identity,
                            ArchiveByteReader* reader)
{
    using namespace decoration_size_detail;
    if (bytes == nullptr || identity == nullptr || size <= 20 || !FitsU32(size)) {
        return false;
    }
    const u32 userSize = LoadDecorationU32(bytes, 13);
    if (userSize < 4 || userSize > size - 17) {
        return false;
    }
    const u32 chunkCount = LoadDecorationU32(bytes, 17);
    if (chunkCount > MaxHeaderChunks || chunkCount > (userSize - 4) / 8) {
        return false;
    }
    const std::size_t userEnd = 17 + static_cast<std::size_t>(userSize);
    std::size_t data = 21 + 8 * static_cast<std::size_t>(chunkCount);
    std::size_t identityStart = 0;
    std::size_t identityEnd = 0;
    bool found = false;
    for (u32 i = 0; i < chunkCount; ++i) {
        const u32 chunkId = LoadDecorationU32(bytes, 21 + 8 * static_cast<std::size_t>(i));
        const u32 chunkSize = LoadDecorationU32(bytes, 25 + 8 * static_cast<std::size_t>(i)) & 0x7FFFFFFFu;
        if (chunkSize > userEnd - data) {
            return false;
        }
        if (chunkId == IdentityChunk) {
            if (found || chunkSize < 4) {
                return false;
            }
            found = true;
            identityStart = data;
            identityEnd = data + chunkSize;
        }
        data += chunkSize;
    }
    if (!found || data != userEnd) {
        return false;
    }
    const u32 version = LoadDecorationU32(bytes, identityStart);
    if (version < 1 || version > 3) {
        return false;
    }
    try {
        ArchiveByteReader ids;
        DodoFormat::CMwIdArchiveCodec::Record identifier;
        DodoFormat::CMwIdArchiveCodec::Record collection;
        DodoFormat::CMwIdArchiveCodec::Record author;
        if (!ids.Reset(bytes, static_cast<u32>(size), LookbackNameLimit) || !ids.Seek(static_cast<u32>(identityStart)) ||
            !ids.ReadMwId(identifier) || !ids.ReadMwId(collection) || !ids.ReadMwId(author) ||
            ids.Offset() > identityEnd || identifier.name.empty() || collection.name.empty()) {
            return false;
        }
        DecorationIdentity read{identifier.name, collection.name, author.name, version};
        if (reader != nullptr) {
            *reader = ids;
        }
        *identity = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DecorationMatchesMap(const DecorationIdentity& identity, const CGameCtnReplayMapInput& mapInput)
{
    return identity.identifier == mapInput.DecorationMood().Name() &&
           identity.collection == mapInput.DecorationCollection().Name() &&
           identity.author == mapInput.DecorationAuthor().Name();
}

std::optional<DecorationSizeRecord> ReadDecorationSizeChunks(const u8* bytes, std::size_t size, std::size_t start,
                                                             const GbxReferenceTable& table)
{
    using namespace decoration_size_detail;
    if (bytes == nullptr || start > size) {
        return std::nullopt;
    }
    DecorationSizeRecord record;
    bool headSeen = false;
    bool valuesSeen = false;
    std::size_t offset = start;
    for (;;) {
        if (size - offset < 4) {
            return std::nullopt;
        }
        const u32 chunkId = LoadDecorationU32(bytes, offset);
        offset += 4;
        if (chunkId == EndMarker) {
            if (!headSeen || !valuesSeen || !FitsU32(offset)) {
                return std::nullopt;
            }
            record.endOffset = static_cast<u32>(offset);
            return record;
        }
        if (size - offset < 20) {
            return std::nullopt;
        }
        if (chunkId == SizeHeadChunk && !headSeen && !valuesSeen) {
            headSeen = true;
        } else if (chunkId == SizeValuesChunk && headSeen && !valuesSeen) {
            const u32 zoneHeight = LoadDecorationU32(bytes, offset);
            GmNat3& mapSize = record.definition.mapSize;
            mapSize.x = LoadDecorationU32(bytes, offset + 4);
            mapSize.y = LoadDecorationU32(bytes, offset + 8);
            mapSize.z = LoadDecorationU32(bytes, offset + 12);
            record.baseSceneNode = LoadDecorationU32(bytes, offset + 16);
            if (mapSize.x == 0 || mapSize.y == 0 || mapSize.z == 0 || zoneHeight >= mapSize.y ||
                table.FindExternal(record.baseSceneNode) == nullptr) {
                return std::nullopt;
            }
            record.definition.defaultZoneHeight = zoneHeight;
            valuesSeen = true;
        } else {
            return std::nullopt;
        }
        offset += 20;
    }
}

std::optional<DecorationSizeFile> ReadDecorationSizeFile(const u8* bytes, std::size_t size)
{
    using namespace decoration_size_detail;
    if (bytes == nullptr || !FitsU32(size)) {
        return std::nullopt;
    }
    try {
        DecorationSizeFile file;
        u32 classId = 0;
        if (!ParseGbxReferenceTable(bytes, static_cast<u32>(size), classId, file.table) || classId != SizeClass) {
            return std::nullopt;
        }
        const auto record = ReadDecorationSizeChunks(bytes, size, file.table.bodyOffset, file.table);
        if (!record.has_value() || record->endOffset != size) {
            return std::nullopt;
        }
        file.definition = record->definition;
        file.baseSceneNode = record->baseSceneNode;
        return file;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<CatalogDecorationSizeDefinition> ParseDecorationSizeFile(const u8* bytes, std::size_t size)
{
    auto file = ReadDecorationSizeFile(bytes, size);
    if (!file.has_value()) {
        return std::nullopt;
    }
    return std::move(file->definition);
}

std::optional<DecorationSizeRecord> ReadEmbeddedDecorationSize(const u8* bytes, std::size_t size,
                                                               const GbxReferenceTable& table,
                                                               ArchiveByteReader* reader)
{
    using namespace decoration_size_detail;
    if (reader == nullptr || bytes == nullptr || table.bodyOffset > size) {
        return std::nullopt;
    }
    std::size_t offset = table.bodyOffset;
    if (!ExpectFixedChunk(bytes, size, offset, 0x0301A006u, 4) ||
        !ExpectFixedChunk(bytes, size, offset, 0x0301A007u, 24) ||
        !ExpectFixedChunk(bytes, size, offset, 0x0301A009u, 20)) {
        return std::nullopt;
    }
    try {
        DodoFormat::CMwIdArchiveCodec::Record id;
        if (!ExpectFixedChunk(bytes, size, offset, 0x0301A00Au, 0) || !ReadIdAt(*reader, offset, id) ||
            !ExpectFixedChunk(bytes, size, offset, 0x0301A00Bu, 0) || !ReadIdAt(*reader, offset, id) ||
            !ReadIdAt(*reader, offset, id) || !ReadIdAt(*reader, offset, id)) {
            return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (size - offset < 12 || LoadDecorationU32(bytes, offset) != InlineSizeChunk) {
        return std::nullopt;
    }
    const u32 node = LoadDecorationU32(bytes, offset + 4);
    if (node == 0 || node == NoNode || node > table.nodeCount || table.HasNodeIndex(node) ||
        LoadDecorationU32(bytes, offset + 8) != SizeClass) {
        return std::nullopt;
    }
    return ReadDecorationSizeChunks(bytes, size, offset + 12, table);
}

bool CompleteDecorationSizePaths(const CPlugFilePack& pack, std::string_view decorationPath,
                                 std::string_view basePath, std::string_view sizePath, bool embedded,
                                 const GbxReferenceTable& table, u32 baseSceneNode, DecorationSizeRecord* record)
{
    using namespace decoration_size_detail;
    if (record == nullptr) {
        return false;
    }
    const GbxExternalReference* reference = table.FindExternal(baseSceneNode);
    if (reference == nullptr || reference->UsesResourceIndex() || reference->useFile == 0) {
        return false;
    }
    try {
        std::string plainPath;
        std::string selected;
        if (!ResolveGbxReferencePath(table, basePath, *reference, plainPath) ||
            !ResolveEntryOfClass(pack, plainPath, BaseSceneClass, selected)) {
            return false;
        }
        CatalogDecorationSizeDefinition& definition = record->definition;
        definition.decorationSizeEmbedded = embedded;
        definition.selectedDecorationPath = std::string(decorationPath);
        definition.selectedDecorationSizePath = std::string(sizePath);
        definition.selectedBaseScenePath = std::move(selected);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::optional<CatalogDecorationSizeDefinition> LoadDecorationSizeDefinition(const CPlugFilePack& pack,
                                                                            std::string_view decorationName,
                                                                            const std::vector<u8>& bytes,
                                                                            const DecorationIdentity& identity)
{
    using namespace decoration_size_detail;
    if (decorationName.empty() || bytes.empty() || !FitsU32(bytes.size())) {
        return std::nullopt;
    }
    try {
        GbxReferenceTable table;
        u32 classId = 0;
        if (!ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table) ||
            classId != DecorationClass) {
            return std::nullopt;
        }

        std::optional<CatalogDecorationSizeDefinition> found;
        for (const GbxExternalReference& reference : table.externals) {
            std::string sizePlainPath;
            if (!ResolveGbxReferencePath(table, decorationName, reference, sizePlainPath) ||
                !EndsWith(sizePlainPath, SizeFileSuffix)) {
                continue;
            }
            std::string sizeSelected;
            std::vector<u8> sizeBytes;
            if (found.has_value() || !ResolveEntryOfClass(pack, sizePlainPath, SizeClass, sizeSelected) ||
                !ReadPackBytes(pack, sizeSelected, sizeBytes)) {
                return std::nullopt;
            }
            auto file = ReadDecorationSizeFile(sizeBytes.data(), sizeBytes.size());
            if (!file.has_value()) {
                return std::nullopt;
            }
            DecorationSizeRecord record;
            record.definition = file->definition;
            record.baseSceneNode = file->baseSceneNode;
            if (!CompleteDecorationSizePaths(pack, decorationName, sizePlainPath, sizeSelected, false, file->table,
                                             file->baseSceneNode, &record)) {
                return std::nullopt;
            }
            found = std::move(record.definition);
        }
        if (found.has_value()) {
            return found;
        }

        // The size node lives inside the decoration's own body.
        const std::vector<u8>* body = &bytes;
        std::vector<u8> reread;
        if (table.bodyOffset >= bytes.size()) {
            if (!ReadPackBytes(pack, decorationName, reread) ||
                !ParseGbxReferenceTable(reread.data(), static_cast<u32>(reread.size()), classId, table) ||
                classId != DecorationClass) {
                return std::nullopt;
            }
            body = &reread;
        }
        ArchiveByteReader reader;
        DecorationIdentity again;
        if (!ReadDecorationIdentity(body->data(), body->size(), &again, &reader) || !(again == identity)) {
            return std::nullopt;
        }
        auto record = ReadEmbeddedDecorationSize(body->data(), body->size(), table, &reader);
        if (!record.has_value() || !CompleteDecorationSizePaths(pack, decorationName, decorationName, {}, true, table,
                                                                record->baseSceneNode, &*record)) {
            return std::nullopt;
        }
        return std::move(record->definition);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<CatalogDecorationSizeDefinition> ResolveDecorationSize(const CPlugFilePack& pack,
                                                                     const CGameCtnReplayMapInput& mapInput)
{
    using namespace decoration_size_detail;
    if (!mapInput.DecorationMood().HasName() || !mapInput.DecorationCollection().HasName()) {
        return std::nullopt;
    }
    try {
        std::optional<CatalogDecorationSizeDefinition> first;
        u32 matches = 0;
        std::array<char, PathCapacity> name{};
        for (const PackFileEntry& entry : pack.Files()) {
            if (entry.classId != DecorationClass || !pack.GetFileFullName(entry, name.data(), name.size())) {
                continue;
            }
            std::vector<u8> bytes;
            if (!pack.ReadFileWithReferences(name.data(), bytes) || bytes.empty() || !FitsU32(bytes.size())) {
                continue;
            }
            DecorationIdentity identity;
            if (!ReadDecorationIdentity(bytes.data(), bytes.size(), &identity, nullptr) ||
                !DecorationMatchesMap(identity, mapInput)) {
                continue;
            }
            auto definition = LoadDecorationSizeDefinition(pack, name.data(), bytes, identity);
            if (!definition.has_value()) {
                continue;
            }
            ++matches;
            if (!first.has_value()) {
                first = std::move(definition);
            }
        }
        const GmNat3& size = mapInput.Size();
        if (matches != 1 || size.x == 0 || size.y == 0 || size.z == 0) {
            return std::nullopt;
        }
        first->mapSize = size;
        return first;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
