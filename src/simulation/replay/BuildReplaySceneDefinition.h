#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>

class BlockInfoCatalog;
class CatalogAssetRepository;
class CGameCtnReplayMapInput;
class ReplaySceneDefinition;
struct CatalogCollectionDefinition;

// Why a build stopped: the reason word of the diagnostic line, a sentence
// that says which rule refused the map, and the asset it concerns (a
// block-info file, a block or the collection; empty when none).
struct ReplaySceneDefinitionFailure {
    std::string reason;
    std::string detail;
    std::string asset;
};

// Resolves a replay's map into the scene definition; on failure writes one
// line to the standard error stream, leaves the scene empty and, when
// asked, says why. Block infos taken into the scene are configured for it
// (type, name, placement, junctions): pass a ReplaySceneAssetCopies so
// that the shared repository stays as it was.
bool BuildReplaySceneDefinition(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& mapAssets,
                                CatalogAssetRepository& decorationAssets, ReplaySceneDefinition& scene,
                                ReplaySceneDefinitionFailure* failure = nullptr);
bool BuildReplaySceneDefinition(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& assets,
                                ReplaySceneDefinition& scene, ReplaySceneDefinitionFailure* failure = nullptr);

// The collection's zones, clips and pylons, stored into the scene.
bool ResolveReplaySceneConstructionZones(const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog,
                                         CatalogAssetRepository& assets, ReplaySceneDefinition& scene);
bool ResolveReplaySceneZoneClips(const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog,
                                 CatalogAssetRepository& assets, ReplaySceneDefinition& scene);
bool ResolveReplaySceneZonePylons(const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog,
                                  CatalogAssetRepository& assets, ReplaySceneDefinition& scene);
