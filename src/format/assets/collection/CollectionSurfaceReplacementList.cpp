/*
 * Collects the surface replacement pairs of a collection from the chunk that holds them. Loading
 * opens the collection file and passes its bytes and header to the parser, which finds the chunk,
 * reads a count and then source and target texts in turn, and gives them to Add. A collection
 * without the chunk succeeds with an empty list. Pairs beyond the limit do not fail the load, so a
 * caller has to look at the rejection code as well as the result.
 */
#include "format/assets/collection/CollectionSurfaceReplacementList.h"

#include "format/archive/ids/GameIds.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/collection/CollectionFile.h"

#include <new>
#include <string>

namespace DodoFormat {

void CollectionSurfaceReplacementList::Clear()
{
    pairs_.clear();
    overflow_ = 0;
}

bool CollectionSurfaceReplacementList::Add(std::string_view source, std::string_view target)
{
    if (source.empty() || target.empty()) {
        return true;
    }
    // Tested before the lengths, so an overlong text that comes after the sixteenth pair is
    // counted and not refused. Given 18 usable pairs, the list keeps 16 and reports 2.
    if (pairs_.size() >= MaxPairs) {
        ++overflow_;
        return true;
    }
    if (source.size() > MaxIdLength || target.size() > MaxIdLength) {
        return false;
    }
    try {
        pairs_.push_back(CatalogSurfaceReplacementDefinition{std::string(source), std::string(target)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CollectionSurfaceReplacementList::Contains(std::string_view source, std::string_view target) const
{
    for (const CatalogSurfaceReplacementDefinition& pair : pairs_) {
        if (pair.sourceSurfaceId == source && pair.targetSurfaceId == target) {
            return true;
        }
    }
    return false;
}

bool ParseCollectionSurfaceReplacements(CollectionSurfaceReplacementList& list, const u8* bytes, u32 size,
                                        const AssetGbxHeader& header)
{
    // This return leaves the list as it was; the failures further down may leave it with the pairs
    // added so far.
    if (bytes == nullptr || size < header.bodyOffset) {
        return false;
    }
    list.Clear();
    // Found by a search for its id rather than by walking the chunks.
    AssetGbxCursor cursor(bytes, size, header);
    u32 found = 0;
    if (!cursor.FindWord([](u32 word) { return word == GameIds::Collection::SurfaceReplacementsChunk; }, found)) {
        return true;
    }
    // The search yields the offset of the id word itself, so the count starts 4 bytes on.
    cursor.Seek(found + 4);
    u32 count = 0;
    if (!cursor.ReadNat32(count) || count > 0x100000u) {
        return false;
    }
    try {
        for (u32 i = 0; i < count; ++i) {
            std::string source;
            std::string target;
            if (!cursor.ReadMwIdText(&source, 64, nullptr) || !cursor.ReadMwIdText(&target, 64, nullptr) ||
                !list.Add(source, target)) {
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool LoadCollectionSurfaceReplacements(CollectionSurfaceReplacementList& list, const CPlugFilePack* pack,
                                       std::string_view collectionName)
{
    // Cleared here as well, since the early return and a failed open do not reach the parser's own
    // clear.
    list.Clear();
    if (pack == nullptr || collectionName.empty()) {
        return true;
    }
    try {
        CollectionFile file;
        return OpenCollectionFile(file, pack, collectionName) &&
               ParseCollectionSurfaceReplacements(list, file.bytes.data(), static_cast<u32>(file.bytes.size()),
                                                  file.header);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat
