/*
 * Builds the table of materials that terrain modifiers replace. The path runs from the pack's
 * collection file to a list of node indices, from each index to a modifier file, and from there to
 * a replacement file whose rows become table entries. Each step resolves its references through
 * the header of the file it has just read. A failure in a listed file stops the whole build, while
 * unsuitable rows in a replacement file are passed over.
 */
#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/collection/CollectionFile.h"
#include "format/assets/material/InstalledMaterialArchive.h"
#include "format/assets/material/MaterialRemapTable.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <limits>
#include <new>

namespace DodoFormat {

namespace material_remap_build_detail {

constexpr u32 PathCapacity = 192;
constexpr u32 TerrainModifierClassId = GameIds::TerrainModifier::ClassId;

// Tries the name the pack resolves the path to, then the path as given, so a failed resolve is not
// yet a failure.
bool ReadPackFileForRemap(const CPlugFilePack& pack, const std::string& path, std::vector<u8>& bytes)
{
    std::array<char, PathCapacity> resolved{};
    if (pack.ResolveFileName(path.c_str(), resolved.data(), resolved.size()) &&
        pack.ReadFile(resolved.data(), bytes, MaxAssetFileBytes)) {
        return true;
    }
    return pack.ReadFile(path, bytes, MaxAssetFileBytes);
}

// Callers cast the size to u32 for the header parser and the cursor, so a larger file must be
// refused first.
bool UsableSize(const std::vector<u8>& bytes)
{
    return !bytes.empty() && bytes.size() <= std::numeric_limits<u32>::max();
}

bool IsSurfaceReplacementsChunk(u32 word)
{
    return word == GameIds::Collection::SurfaceReplacementsChunk ||
           word == GameIds::Collection::LegacySurfaceReplacementsChunk;
}

// Collects the node indices of the modifiers, which refer to the collection's own reference table.
// On false the list may be partly filled and must not be used.
bool ReadCollectionTerrainModifierList(const CollectionFile& file, std::vector<u32>& nodeIndices)
{
    nodeIndices.clear();
    const std::vector<u8>& bytes = file.bytes;
    // Found by a search for its id rather than by walking the chunks.
    AssetGbxCursor cursor(bytes.data(), static_cast<u32>(bytes.size()), file.header);
    u32 found = 0;
    // A collection without this chunk simply has no modifiers, which leads to an empty table and
    // not to an error.
    if (!cursor.FindWord(IsSurfaceReplacementsChunk, found)) {
        return true;
    }
    // Steps over the chunk id itself: a word found at offset 100 has its data at 104.
    cursor.Seek(found + 4);
    u32 pairs = 0;
    if (!cursor.ReadNat32(pairs) || pairs > 0x100000u) {
        return false;
    }
    // Each pair is two ids, so 3 pairs skip 6 ids; they have to be read through because ids vary
    // in length.
    for (u32 i = 0; i < pairs; ++i) {
        if (!cursor.SkipMwId() || !cursor.SkipMwId()) {
            return false;
        }
    }
    u32 count = 0;
    if (!cursor.ExpectNat32(10) || !cursor.ReadNat32(count) || count > 128) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 index = 0;
        // An empty reference fails the whole list instead of being dropped.
        if (!cursor.ReadNat32(index) || index == NoneNodeIndex || index == 0xFFFFFFFEu) {
            return false;
        }
        nodeIndices.push_back(index);
    }
    return true;
}

// Appends one entry for each usable row. The rows name the replaced material by reference and the
// replacement by name; folder comes from the modifier file and is the same for all of them.
bool ReadMaterialReplacementFile(const CPlugFilePack& pack, const std::vector<u8>& bytes, const std::string& folder,
                                 MaterialRemapTable& table)
{
    AssetGbxHeader header;
    if (!ParseAssetGbxHeader(header, bytes.data(), static_cast<u32>(bytes.size()))) {
        return false;
    }
    header.AttachPack(&pack);
    AssetGbxCursor cursor(bytes.data(), static_cast<u32>(bytes.size()), header);
    namespace replacement = GameIds::MaterialReplacement;
    u32 marker = 0;
    // Fixed layout: two sized blocks after the first chunk id, then the second id, a marker byte
    // of 4 and three more sized blocks. The row count follows directly, so the order of these
    // calls must match the file.
    if (!cursor.ExpectNat32(replacement::Chunk(0x03)) || !cursor.SkipSizedBlock() || !cursor.SkipSizedBlock() ||
        !cursor.ExpectNat32(replacement::Chunk(0x04)) || !cursor.ReadNat8(marker) || marker != 4 || !cursor.SkipSizedBlock() ||
        !cursor.SkipSizedBlock() || !cursor.SkipSizedBlock()) {
        return false;
    }
    u32 count = 0;
    if (!cursor.ReadNat8(count) || count > 128) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 classId = 0;
        std::string name;
        u32 present = 0;
        u32 nodeIndex = 0;
        // The whole row is read before any test can skip it, so the cursor stands at the next row
        // when the loop continues.
        if (!cursor.ReadNat32(classId) || !cursor.ReadStringExact(name, 96) || !cursor.ReadNat32(present) ||
            !cursor.ReadNat32(nodeIndex) || !cursor.ExpectNat32(0)) {
            return false;
        }
        if (classId != PlugIds::Material::ClassId || present == 0) {
            continue;
        }
        const AssetGbxExternalRef* reference = header.FindExternalRef(nodeIndex);
        if (reference == nullptr || reference->name.empty()) {
            continue;
        }
        std::string path;
        // A path that cannot be built within the capacity drops this row, not the file.
        if (!header.ExternalRefPath(*reference, path, PathCapacity) || path.empty() || name.empty()) {
            continue;
        }
        // A reference with useFile 0 names a folder and gets matchesFolder 1, which lets
        // FindMaterialRemap match paths below it.
        table.push_back(MaterialRemapEntry{reference->useFile == 0 ? 1u : 0u, std::move(path), folder, std::move(name)});
    }
    return true;
}

// Follows one modifier through two files: the modifier gives the replacement folder and a
// reference to the replacement file, which then supplies the rows.
bool ReadTerrainModifierRemaps(const CPlugFilePack& pack, const CollectionFile& collection, u32 nodeIndex,
                               MaterialRemapTable& table)
{
    std::string modifierPath;
    if (!collection.header.ExternalRefPathByIndex(nodeIndex, modifierPath, PathCapacity) || modifierPath.empty()) {
        return false;
    }
    std::vector<u8> bytes;
    if (!ReadPackFileForRemap(pack, modifierPath, bytes) || !UsableSize(bytes)) {
        return false;
    }
    AssetGbxHeader header;
    // The environment is attached from the modifier's own path before the header is asked for
    // external paths further down.
    if (!ParseAssetGbxHeader(header, bytes.data(), static_cast<u32>(bytes.size())) ||
        header.classId != TerrainModifierClassId || !header.AttachEnvironmentFromPath(&pack, modifierPath)) {
        return false;
    }
    AssetGbxCursor cursor(bytes.data(), static_cast<u32>(bytes.size()), header);
    u32 replacementNode = 0;
    std::string folder;
    if (!cursor.ExpectNat32(TerrainModifierClassId) || !cursor.ReadNat32(replacementNode) ||
        replacementNode == NoneNodeIndex || replacementNode == 0xFFFFFFFEu ||
        !cursor.ReadStringExact(folder, PathCapacity) || folder.empty()) {
        return false;
    }
    std::string replacementPath;
    if (!header.ExternalRefPathByIndex(replacementNode, replacementPath, PathCapacity) || replacementPath.empty()) {
        return false;
    }
    const std::string prefix = pack.Name() + "\\";
    // Paths are made to start with the pack name: in a pack named P, Media\x becomes P\Media\x,
    // while P\Media\x stays as it is.
    if (!replacementPath.starts_with(prefix)) {
        replacementPath.insert(0, prefix);
    }
    std::vector<u8> replacement;
    if (!ReadPackFileForRemap(pack, replacementPath, replacement) || !UsableSize(replacement)) {
        return false;
    }
    return ReadMaterialReplacementFile(pack, replacement, folder, table);
}

}  // namespace material_remap_build_detail

bool BuildMaterialRemapTable(const CPlugFilePack& pack, MaterialRemapTable& table)
{
    try {
        CollectionFile collection;
        // An unopened collection gives an empty table and success, so the archive marks its remaps
        // as loaded and does not try again.
        if (!OpenCollectionFile(collection, &pack, pack.Name())) {
            table.clear();
            return true;
        }
        std::vector<u32> modifiers;
        if (!material_remap_build_detail::ReadCollectionTerrainModifierList(collection, modifiers)) {
            return false;
        }
        // Collected aside and moved over at the end, so entries of a failed build do not reach the
        // caller. Entries keep the order of the modifier list, which matters because the first
        // match wins in a lookup.
        MaterialRemapTable built;
        for (u32 nodeIndex : modifiers) {
            if (!material_remap_build_detail::ReadTerrainModifierRemaps(pack, collection, nodeIndex, built)) {
                return false;
            }
        }
        table = std::move(built);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat
