#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/CatalogCollectionDefinition.h"
#include "engine/resources/catalog/CatalogDecorationSizeDefinition.h"

#include <optional>
#include <string>
#include <string_view>

class BlockInfoCatalog;
class CGameCtnBlockInfo;
class CGameCtnReplayMapInput;
class CSceneMobil;

// Where a map's block infos, mobils, collections and decoration sizes come
// from. Objects returned by pointer belong to the repository.
class CatalogAssetRepository {
public:
    virtual ~CatalogAssetRepository() = default;

    // The block-info catalog, or null when none is available.
    virtual const BlockInfoCatalog* Catalog() = 0;
    // The loaded block info of an asset, one shared object per asset.
    virtual CGameCtnBlockInfo* BlockInfo(BlockInfoAssetHandle asset) = 0;
    // A mobil of the block info's ground or air family and that variant.
    virtual CSceneMobil* Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex) = 0;
    // The surface id name of the block info's first ground unit.
    virtual std::optional<std::string> FirstGroundSurface(BlockInfoAssetHandle asset) = 0;
    virtual std::optional<CatalogCollectionDefinition> Collection(std::string_view name) = 0;
    virtual std::optional<CatalogDecorationSizeDefinition> DecorationSize(const CGameCtnReplayMapInput& mapInput) = 0;
    // Whether the collection lists the (source, target) surface pair.
    virtual bool HasSurfaceReplacement(std::string_view collection, std::string_view sourceSurfaceId,
                                       std::string_view targetSurfaceId) = 0;

protected:
    CatalogAssetRepository() = default;
    CatalogAssetRepository(const CatalogAssetRepository&) = default;
    CatalogAssetRepository& operator=(const CatalogAssetRepository&) = default;
};
