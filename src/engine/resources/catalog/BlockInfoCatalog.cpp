/*
 * Keeps block-info entries in insertion order and finds them by scanning identifiers and
 * collections. Adding does not look for duplicates, so the lookups deal with them by returning an
 * entry only when it is the sole match. Land zone heights are applied as a batch that is checked
 * completely before the first entry changes.
 */
#include "engine/resources/catalog/BlockInfoCatalog.h"

#include <new>
#include <stdexcept>
#include <utility>

// Allocation failures become false; other exceptions pass through to the caller.
bool BlockInfoCatalog::Add(BlockInfoCatalogEntry entry)
{
    try {
        entries_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

const BlockInfoCatalogEntry& BlockInfoCatalog::At(u32 index) const
{
    if (index >= entries_.size()) {
        throw std::out_of_range("block-info catalog index out of range");
    }
    return entries_[index];
}

// With identifier A in collections X and Y, passing X finds one entry, while passing no collection
// returns null and sets ambiguous.
const BlockInfoCatalogEntry* BlockInfoCatalog::FindForBlockNames(std::string_view identifierName,
                                                                 std::optional<std::string_view> collectionName,
                                                                 bool* ambiguous) const
{
    // Cleared before any return, so the caller never reads a stale flag.
    if (ambiguous != nullptr) {
        *ambiguous = false;
    }
    if (identifierName.empty()) {
        return nullptr;
    }
    const BlockInfoCatalogEntry* found = nullptr;
    for (const BlockInfoCatalogEntry& entry : entries_) {
        if (entry.identifier != identifierName) {
            continue;
        }
        if (collectionName && entry.collection != *collectionName) {
            continue;
        }
        if (found != nullptr) {
            // The flag is raised only when no collection narrowed the search. A repeat within a
            // given collection returns null with the flag still false.
            if (!collectionName && ambiguous != nullptr) {
                *ambiguous = true;
            }
            return nullptr;
        }
        found = &entry;
    }
    return found;
}

// Null means either no match or more than one; the caller cannot tell which.
const BlockInfoCatalogEntry* BlockInfoCatalog::FindForIdentifierAndCollection(std::string_view identifier,
                                                                              std::string_view collection) const
{
    const BlockInfoCatalogEntry* found = nullptr;
    for (const BlockInfoCatalogEntry& entry : entries_) {
        if (entry.identifier == identifier && entry.collection == collection) {
            if (found != nullptr) {
                return nullptr;
            }
            found = &entry;
        }
    }
    return found;
}

namespace block_info_catalog_detail {

bool EntryMatches(const BlockInfoCatalogEntry& entry, const BlockInfoCatalogLandZoneHeightAssignment& assignment)
{
    if (entry.collection != assignment.collection) {
        return false;
    }
    // The empty test keeps an unset alternate name from matching an entry whose identifier is
    // empty.
    return entry.identifier == assignment.identifier ||
           (!assignment.alternateIdentifier.empty() && entry.identifier == assignment.alternateIdentifier);
}

}  // namespace block_info_catalog_detail

// The first assignment that fails, in span order, decides the result, and no height is written in
// that case. An empty span succeeds.
BlockInfoCatalogLandZoneHeightResult BlockInfoCatalog::ApplyCollectionLandZoneHeights(
    std::span<const BlockInfoCatalogLandZoneHeightAssignment> assignments)
{
    using Result = BlockInfoCatalogLandZoneHeightResult;
    // The entry each assignment lands on. Running out of memory here must
    // not look like success: it is reported as a failure and changes nothing.
    std::vector<std::size_t> targets;
    try {
        targets.reserve(assignments.size());
    } catch (const std::bad_alloc&) {
        return Result::Missing;
    } catch (const std::length_error&) {
        return Result::Missing;
    }

    for (std::size_t index = 0; index < assignments.size(); ++index) {
        const BlockInfoCatalogLandZoneHeightAssignment& assignment = assignments[index];
        // One past the last entry serves as the "no match yet" value.
        std::size_t match = entries_.size();
        u32 matchCount = 0;
        for (std::size_t entryIndex = 0; entryIndex < entries_.size(); ++entryIndex) {
            // An entry counts once even if both names fit it, but two entries hit through
            // different names make the assignment ambiguous.
            if (block_info_catalog_detail::EntryMatches(entries_[entryIndex], assignment)) {
                if (matchCount == 0) {
                    match = entryIndex;
                }
                ++matchCount;
            }
        }
        if (matchCount == 0) {
            return Result::Missing;
        }
        if (matchCount > 1) {
            return Result::Ambiguous;
        }
        // Two assignments may not share an entry, even when they agree. If 0 and 2 both land on
        // entry 5, equal type and height give Duplicate, and a height of 1 against 2 gives
        // Conflict.
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (targets[earlier] == match) {
                const BlockInfoCatalogLandZoneHeightAssignment& previous = assignments[earlier];
                const bool differs =
                    previous.blockType != assignment.blockType || previous.height != assignment.height;
                return differs ? Result::Conflict : Result::Duplicate;
            }
        }
        const BlockInfoCatalogEntry& entry = entries_[match];
        if (entry.blockType != assignment.blockType) {
            return Result::TypeMismatch;
        }
        // A height already present is accepted when equal, so applying the same batch again
        // succeeds.
        if (entry.collectionLandZoneHeight && *entry.collectionLandZoneHeight != assignment.height) {
            return Result::Conflict;
        }
        // Keeps targets[i] paired with assignments[i]. The space was reserved above, so this does
        // not allocate.
        targets.push_back(match);
    }

    // Writing starts only after every assignment has passed, which makes the batch all or nothing.
    for (std::size_t index = 0; index < assignments.size(); ++index) {
        entries_[targets[index]].collectionLandZoneHeight = assignments[index].height;
    }
    return Result::Success;
}
