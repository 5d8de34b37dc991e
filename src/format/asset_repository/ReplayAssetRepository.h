#pragma once

#include "engine/resources/catalog/CatalogAssetRepository.h"
#include "engine/resources/material/ResolvedMaterialDefinition.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

class CGameCtnReplayMapInput;
class ReplaySceneBlockPlacements;
class StaticSceneModelCollection;

namespace DodoFormat {

class InstalledPackKeyCatalog;

// The assets of one installed pack as a replay's map needs them.
class ReplayAssetRepository : public CatalogAssetRepository {
public:
    virtual std::optional<ResolvedMaterialDefinition> ResolveMaterial(std::string_view identifier) = 0;
    virtual std::optional<ResolvedMaterialDefinition> ResolveMaterialPath(std::string_view plainPath) = 0;

    // The static scene models of the map: the environment's decoration from
    // the decoration pack's repository (this one when null), then the placed
    // blocks' models from this pack. False on failure, with the collection
    // empty.
    virtual bool CollectStaticSceneModels(ReplayAssetRepository* decorationAssets,
                                          const CGameCtnReplayMapInput& mapInput,
                                          const ReplaySceneBlockPlacements& placements,
                                          StaticSceneModelCollection& collection) = 0;
};

// A repository over an encrypted pack's bytes, which must outlive it; null
// when the pack does not open with the catalog's key.
std::unique_ptr<ReplayAssetRepository> OpenReplayAssetRepository(const void* data, std::size_t size,
                                                                 const InstalledPackKeyCatalog& keyCatalog,
                                                                 const char* packName);

}  // namespace DodoFormat
