#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/CatalogCollectionWaterDefinition.h"

#include <optional>
#include <string>
#include <string_view>

class BlockInfoCatalog;
class CPlugFilePack;

namespace DodoFormat {

class CollectionArchive;

// The collection's water settings and its flat and frontier zones; the
// output is written only on success.
bool LoadCollectionWaterDefinition(const CollectionArchive& archive, const CPlugFilePack* pack,
                                   std::string_view collectionName, CatalogCollectionWaterDefinition& water);

// The identifier and resolved path of a zone's clip or pylon file; an empty
// path succeeds with both absent.
bool ResolveZoneComponent(const CPlugFilePack* pack, std::string_view collectionName, const std::string& path,
                          u32 expectedClassId, std::optional<std::string>& identifier,
                          std::optional<std::string>& resolvedPath);

// Writes the zones' land heights into the catalog, all of them or none.
bool ApplyCollectionZonesToCatalog(const CollectionArchive& archive, const CPlugFilePack* pack,
                                   std::string_view collectionName, BlockInfoCatalog& catalog);

}  // namespace DodoFormat
