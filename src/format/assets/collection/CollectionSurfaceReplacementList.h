#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/CatalogSurfaceReplacementDefinition.h"

#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

class AssetGbxHeader;

// The (source, target) surface pairs a collection replaces; at most 16, the
// rest only counted.
class CollectionSurfaceReplacementList {
public:
    static constexpr std::size_t MaxPairs = 16;
    static constexpr std::size_t MaxIdLength = 63;

    void Clear();
    // Pairs with an empty text are ignored; false for a text that is too long.
    bool Add(std::string_view source, std::string_view target);
    bool Contains(std::string_view source, std::string_view target) const;
    // The number of pairs that did not fit; non-zero makes the collection unusable.
    u32 RejectionCode() const { return overflow_; }
    const std::vector<CatalogSurfaceReplacementDefinition>& Pairs() const { return pairs_; }

private:
    std::vector<CatalogSurfaceReplacementDefinition> pairs_;
    u32 overflow_ = 0;
};

bool LoadCollectionSurfaceReplacements(CollectionSurfaceReplacementList& list, const CPlugFilePack* pack,
                                       std::string_view collectionName);
bool ParseCollectionSurfaceReplacements(CollectionSurfaceReplacementList& list, const u8* bytes, u32 size,
                                        const AssetGbxHeader& header);

}  // namespace DodoFormat
