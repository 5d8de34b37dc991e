/*
 * Finds the size definition of the decoration that a map names. ResolveDecorationSize goes through
 * the decoration files of a pack, compares header identities with the map, and loads the size of a
 * match from an external size file or from a size node inside the decoration's body. Both forms
 * use the same chunk reader and then get their paths from the base scene reference. The embedded
 * form needs the identity read first, because the body's ids continue from the reader state it
 * leaves. Exactly one match must yield a definition.
 */
#include "format/assets/decoration/DecorationSize.h"

#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/archive/ArchiveByteReader.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/GbxHead.h"
#include "format/archive/NodeReference.h"
#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <limits>
#include <new>

namespace DodoFormat {

namespace decoration_size_detail {

namespace ids = GameIds;

constexpr u32 MaxHeaderChunks = 50;
constexpr u32 LookbackNameLimit = 512;
constexpr std::size_t PathCapacity = 512;
constexpr std::string_view SizeFileSuffix = ".TMDecorationSize.Gbx";

bool FitsU32(std::size_t size) { return size <= std::numeric_limits<u32>::max(); }

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The length is tested first, so the subtraction cannot wrap when the text is shorter than the
    // suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A chunk id followed by a body of a known length, stepped over.
bool SkipFixedChunk(ByteCursor& cursor, u32 chunkId, u32 length)
{
    // Either the id and its body are both passed, or the cursor goes back to where it stood.
    const u32 start = cursor.Offset();
    if (cursor.ExpectNat32(chunkId) && cursor.Skip(length)) {
        return true;
    }
    cursor.Seek(start);
    return false;
}

bool ReadPackBytes(const CPlugFilePack& pack, std::string_view name, std::vector<u8>& bytes)
{
    return pack.ReadFile(name, bytes, MaxAssetFileBytes) && !bytes.empty() && FitsU32(bytes.size());
}

// The pack entry of a plain path (or its hashed alternative) with the class.
bool ResolveEntryOfClass(const CPlugFilePack& pack, const std::string& plainPath, u32 classId,
                         std::string& selectedPath)
{
    std::array<char, PathCapacity> buffer{};
    if (!pack.ResolveFileName(plainPath.c_str(), buffer.data(), buffer.size())) {
        return false;
    }
    // The class is taken from the pack's entry, so the file itself need not be read for this test.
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
    const u32 fileSize = static_cast<u32>(size);
    u32 userSize = 0;
    ByteCursor(bytes, fileSize, GbxHead::UserDataSizeOffset).ReadNat32(userSize);
    // The user size is compared with the rest of the file rather than added to the head first,
    // where a huge value could wrap the sum. The cursor below then ends where the user data ends.
    if (userSize < 4 || userSize > fileSize - GbxHead::Size) {
        return false;
    }
    ByteCursor userData(bytes, GbxHead::Size + userSize, GbxHead::Size);
    std::vector<GbxHeaderChunk> chunks;
    if (!ReadGbxHeaderChunks(userData, MaxHeaderChunks, chunks)) {
        return false;
    }
    const GbxHeaderChunk* found = nullptr;
    for (const GbxHeaderChunk& chunk : chunks) {
        if (chunk.chunkId != ids::Collector::IdentityHeaderChunk) {
            continue;
        }
        // Two identity chunks would leave it open which one counts, so a second one fails the
        // read, as does a chunk too short for its version word.
        if (found != nullptr || chunk.size < 4) {
            return false;
        }
        found = &chunk;
    }
    if (found == nullptr) {
        return false;
    }
    u32 version = 0;
    // The version is only peeked at: the id reader below starts at the same offset and so meets
    // this word itself.
    userData.PeekNat32At(found->offset, version);
    if (version < 1 || version > 3) {
        return false;
    }
    try {
        ArchiveByteReader ids;
        CMwIdArchiveCodec::Record identifier;
        CMwIdArchiveCodec::Record collection;
        CMwIdArchiveCodec::Record author;
        // This reader covers the whole file and not just the chunk, so the offset is compared with
        // the chunk's end once the three ids have been read. Identifier and collection must have a
        // text, while the author may be empty.
        if (!ids.Reset(bytes, fileSize, LookbackNameLimit) || !ids.Seek(found->offset) || !ids.ReadMwId(identifier) ||
            !ids.ReadMwId(collection) || !ids.ReadMwId(author) || ids.Offset() > found->offset + found->size ||
            identifier.name.empty() || collection.name.empty()) {
            return false;
        }
        DecorationIdentity read{identifier.name, collection.name, author.name, version};
        // Handed over only on success and positioned after the third id, with the names met so
        // far, so that ReadEmbeddedDecorationSize can go on from it.
        if (reader != nullptr) {
            *reader = ids;
        }
        *identity = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// An empty author counts as a value like any other and matches only an empty author in the map.
bool DecorationMatchesMap(const DecorationIdentity& identity, const CGameCtnReplayMapInput& mapInput)
{
    return identity.identifier == mapInput.DecorationMood().Name() &&
           identity.collection == mapInput.DecorationCollection().Name() &&
           identity.author == mapInput.DecorationAuthor().Name();
}

// Accepts a single sequence: head chunk, values chunk, end marker. A missing, repeated, swapped or
// unknown chunk gives no record, and so does data that runs out before the marker.
std::optional<DecorationSizeRecord> ReadDecorationSizeChunks(const u8* bytes, std::size_t size, std::size_t start,
                                                             const GbxReferenceTable& table)
{
    using namespace decoration_size_detail;
    if (bytes == nullptr || start > size || !FitsU32(size)) {
        return std::nullopt;
    }
    ByteCursor cursor(bytes, static_cast<u32>(size), static_cast<u32>(start));
    DecorationSizeRecord record;
    bool headSeen = false;
    bool valuesSeen = false;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return std::nullopt;
        }
        if (chunkId == GbxChunkMarkers::End) {
            if (!headSeen || !valuesSeen) {
                return std::nullopt;
            }
            record.endOffset = cursor.Offset();
            return record;
        }
        // Both chunks hold 20 bytes.
        ByteCursor body = cursor;
        // The main cursor skips the body at once while the copy stays at its start. The skip
        // proves that the 20 bytes are there, so the five 4-byte reads from the copy need no
        // checks of their own.
        if (!cursor.Skip(20)) {
            return std::nullopt;
        }
        if (chunkId == ids::DecorationSize::HeadChunk && !headSeen && !valuesSeen) {
            headSeen = true;
        } else if (chunkId == ids::DecorationSize::ValuesChunk && headSeen && !valuesSeen) {
            u32 zoneHeight = 0;
            GmNat3& mapSize = record.definition.mapSize;
            body.ReadNat32(zoneHeight);
            body.ReadNat32(mapSize.x);
            body.ReadNat32(mapSize.y);
            body.ReadNat32(mapSize.z);
            body.ReadNat32(record.baseSceneNode);
            // The zone height must lie inside the map: with a mapSize.y of 32, heights 0 to 31
            // pass and 32 fails. The scene node must be an external reference in the given table,
            // because its path is later resolved through that table.
            if (mapSize.x == 0 || mapSize.y == 0 || mapSize.z == 0 || zoneHeight >= mapSize.y ||
                table.FindExternal(record.baseSceneNode) == nullptr) {
                return std::nullopt;
            }
            record.definition.defaultZoneHeight = zoneHeight;
            valuesSeen = true;
        } else {
            return std::nullopt;
        }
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
        if (!ParseGbxReferenceTable(bytes, static_cast<u32>(size), classId, file.table) || classId != ids::DecorationSize::ClassId) {
            return std::nullopt;
        }
        const auto record = ReadDecorationSizeChunks(bytes, size, file.table.bodyOffset, file.table);
        // A size file of its own has to stop right after the end marker. An embedded size may be
        // followed by more of the decoration, so this test is made here and not in the chunk
        // reader.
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
    // Only the sizes come from this route; the selected paths in the definition are not filled in.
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
    // The reader has to come from ReadDecorationIdentity on the same bytes; a fresh one could not
    // resolve an id stored as an index to an earlier name.
    if (reader == nullptr || bytes == nullptr || table.bodyOffset > size || !FitsU32(size)) {
        return std::nullopt;
    }
    namespace collector = ids::Collector;
    ByteCursor cursor(bytes, static_cast<u32>(size), table.bodyOffset);
    // These chunks must stand in this order, with 4, 24 and 20 bytes after their ids. Any other
    // layout is refused rather than searched.
    if (!SkipFixedChunk(cursor, collector::FlagsChunk, 4) || !SkipFixedChunk(cursor, collector::IconChunk, 24) ||
        !SkipFixedChunk(cursor, collector::DescriptionChunk, 20)) {
        return std::nullopt;
    }
    // The id words continue the identity's lookback table.
    try {
        // Two positions are kept in step: the cursor checks the chunk ids, the reader decodes ids
        // of varying length, and they seek to where the other one stopped. The decoded values are
        // overwritten and not used; what counts is the distance moved and the effect on the
        // lookback state.
        CMwIdArchiveCodec::Record id;
        if (!cursor.ExpectNat32(collector::CollectionIdChunk) || !reader->Seek(cursor.Offset()) ||
            !reader->ReadMwId(id) || !cursor.Seek(reader->Offset()) || !cursor.ExpectNat32(collector::IdentityChunk) ||
            !reader->Seek(cursor.Offset()) || !reader->ReadMwId(id) || !reader->ReadMwId(id) || !reader->ReadMwId(id) ||
            !cursor.Seek(reader->Offset())) {
            return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    u32 node = 0;
    // The size node must be new and stored in place, so its index has to lie between 1 and the
    // node count, must not be in the reference table already, and must be followed directly by the
    // class id. With a node count of 5 and node 2 in the table, the indices 1, 3, 4 and 5 pass.
    if (!cursor.ExpectNat32(ids::Decoration::InlineSizeChunk) || !cursor.ReadNat32(node) || node == 0 ||
        node == NoneNodeIndex || node > table.nodeCount || table.HasNodeIndex(node) ||
        !cursor.ExpectNat32(ids::DecorationSize::ClassId)) {
        return std::nullopt;
    }
    return ReadDecorationSizeChunks(bytes, size, cursor.Offset(), table);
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
    // The base scene has to be a file reached by path, so a reference by resource index or with
    // useFile at zero is refused before a path is built.
    if (reference == nullptr || reference->UsesResourceIndex() || reference->useFile == 0) {
        return false;
    }
    try {
        std::string plainPath;
        std::string selected;
        // The base path must belong to the file that the table was parsed from: the size file for
        // an external size, the decoration itself for an embedded one.
        if (!ResolveGbxReferencePath(table, basePath, *reference, plainPath) ||
            !ResolveEntryOfClass(pack, plainPath, SceneIds::BaseScene::ClassId, selected)) {
            return false;
        }
        // Nothing is written until the scene file has been found, so a failed lookup leaves the
        // record unchanged.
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
            classId != ids::Decoration::ClassId) {
            return std::nullopt;
        }

        std::optional<CatalogDecorationSizeDefinition> found;
        // The loop goes on after a hit, because a second size file makes the choice ambiguous and
        // fails the call. References that do not resolve or end differently are passed over. Once
        // a size file is named, though, failing to load it is final and does not lead to the
        // embedded form.
        for (const GbxExternalReference& reference : table.externals) {
            std::string sizePlainPath;
            if (!ResolveGbxReferencePath(table, decorationName, reference, sizePlainPath) ||
                !EndsWith(sizePlainPath, SizeFileSuffix)) {
                continue;
            }
            std::string sizeSelected;
            std::vector<u8> sizeBytes;
            if (found.has_value() || !ResolveEntryOfClass(pack, sizePlainPath, ids::DecorationSize::ClassId, sizeSelected) ||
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
            // The plain path serves as the base for the size file's own references, while the
            // selected path, which may be the hashed alternative, is the one stored in the
            // definition.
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
        // When the given bytes stop before the body, the file is read again and its table parsed
        // anew, so that the table and the bytes used from here on belong together.
        if (table.bodyOffset >= bytes.size()) {
            if (!ReadPackBytes(pack, decorationName, reread) ||
                !ParseGbxReferenceTable(reread.data(), static_cast<u32>(reread.size()), classId, table) ||
                classId != ids::Decoration::ClassId) {
                return std::nullopt;
            }
            body = &reread;
        }
        ArchiveByteReader reader;
        // Read again for the state of the reader, which the caller's identity does not carry. The
        // comparison also refuses bytes that turn out to hold a different identity.
        DecorationIdentity again;
        if (!ReadDecorationIdentity(body->data(), body->size(), &again, &reader) || !(again == identity)) {
            return std::nullopt;
        }
        auto record = ReadEmbeddedDecorationSize(body->data(), body->size(), table, &reader);
        // The decoration is its own base path here, and the size path is left empty because there
        // is no separate size file.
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
    // Mood and collection are required for a match, whereas a missing author name does not stop
    // the search.
    if (!mapInput.DecorationMood().HasName() || !mapInput.DecorationCollection().HasName()) {
        return std::nullopt;
    }
    try {
        std::optional<CatalogDecorationSizeDefinition> first;
        u32 matches = 0;
        std::array<char, PathCapacity> name{};
        for (const PackFileEntry& entry : pack.Files()) {
            if (entry.classId != ids::Decoration::ClassId || !pack.GetFileFullName(entry, name.data(), name.size())) {
                continue;
            }
            std::vector<u8> bytes;
            // A file that cannot be read, has another identity or gives no definition is passed
            // over, so it neither ends the search nor counts as a match.
            if (!pack.ReadFileWithReferences(name.data(), bytes, MaxAssetFileBytes) || bytes.empty() ||
                !FitsU32(bytes.size())) {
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
            // Later matches are counted although only the first is kept: two usable files give 2,
            // and the test below refuses the result.
            ++matches;
            if (!first.has_value()) {
                first = std::move(definition);
            }
        }
        const GmNat3& size = mapInput.Size();
        // Exactly one match also guarantees that the optional holds a value when it is written to
        // below.
        if (matches != 1 || size.x == 0 || size.y == 0 || size.z == 0) {
            return std::nullopt;
        }
        // The map's own size replaces the one read from the size chunk; the zone height and the
        // paths stay as loaded.
        first->mapSize = size;
        return first;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
