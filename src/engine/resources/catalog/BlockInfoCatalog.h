#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/BlockInfoCatalogEntry.h"
#include "engine/resources/catalog/BlockInfoCatalogLandZoneHeightAssignment.h"
#include "engine/resources/catalog/BlockInfoCatalogLandZoneHeightResult.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The installed block infos, looked up by identifier and collection.
//
// Map blocks and map inputs belong to the game data model; the templates
// read them through `Identifier().Name()`, `Collection().HasName()`,
// `Collection().Name()` and `Blocks()`.
class BlockInfoCatalog {
public:
    void Clear()
    {
        entries_.clear();
        unreadable_.clear();
    }
    // False only when memory runs out; the catalog is then unchanged.
    bool Add(BlockInfoCatalogEntry entry);
    u32 Size() const { return static_cast<u32>(entries_.size()); }
    // Throws std::out_of_range past the end.
    const BlockInfoCatalogEntry& At(u32 index) const;
    std::span<const BlockInfoCatalogEntry> Entries() const { return entries_; }

    // Block-info files that could not be read or named: a map block that
    // finds no entry may be one of theirs, so it cannot simply be left out.
    void AddUnreadable(std::string descriptorPath) { unreadable_.push_back(std::move(descriptorPath)); }
    std::span<const std::string> Unreadable() const { return unreadable_; }

    // Null for an empty identifier. With a collection name: the only entry
    // of that identifier and collection. Without: the only entry of that
    // identifier; a second one sets `ambiguous` and gives null.
    const BlockInfoCatalogEntry* FindForBlockNames(std::string_view identifierName,
                                                   std::optional<std::string_view> collectionName,
                                                   bool* ambiguous = nullptr) const;

    template <typename Block>
    const BlockInfoCatalogEntry* FindForBlock(const Block& block, bool* ambiguous = nullptr) const
    {
        const auto& collection = block.Collection();
        std::optional<std::string_view> collectionName;
        if (collection.HasName()) {
            collectionName = std::string_view(collection.Name());
        }
        return FindForBlockNames(std::string_view(block.Identifier().Name()), collectionName, ambiguous);
    }

    // The only entry with both names; null when there is none or several.
    const BlockInfoCatalogEntry* FindForIdentifierAndCollection(std::string_view identifier,
                                                                std::string_view collection) const;

    // The collection of the first block, in map order, that resolves to an
    // entry with a collection.
    template <typename MapInput>
    std::optional<std::string> CollectionNameForMapInput(const MapInput& mapInput) const
    {
        for (const auto& block : mapInput.Blocks()) {
            const BlockInfoCatalogEntry* entry = FindForBlock(block);
            if (entry != nullptr && !entry->collection.empty()) {
                return entry->collection;
            }
        }
        return std::nullopt;
    }

    // Checks every assignment first and writes the heights only when all
    // pass; otherwise reports the first failure and changes nothing.
    BlockInfoCatalogLandZoneHeightResult ApplyCollectionLandZoneHeights(
        std::span<const BlockInfoCatalogLandZoneHeightAssignment> assignments);

private:
    std::vector<BlockInfoCatalogEntry> entries_;
    std::vector<std::string> unreadable_;
};
