#pragma once

#include <optional>
#include <string>
#include <string_view>

class CatalogAssetRepository;
class CGameCtnReplayMapInputBlock;
class CollectionColumnSurfaces;
class ReplaySceneAssetResolver;
class ReplaySceneBlockDefinition;
class ReplaySceneDefinition;
class ReplaySceneUnits;

// Decides for one block whether the collection's surface replacement
// remaps its materials: a placed block on the ground whose own surface
// differs from the zone it stands in. Borrows everything; the `ok` flags
// turn false when a text cannot be resolved.
struct ReplaySceneSurfaceResolver {
    CatalogAssetRepository* assets = nullptr;
    std::string_view collectionName;
    const ReplaySceneDefinition* scene = nullptr;
    const ReplaySceneUnits* units = nullptr;
    const CollectionColumnSurfaces* columnSurfaces = nullptr;
    const CGameCtnReplayMapInputBlock* block = nullptr;
    const ReplaySceneBlockDefinition* definition = nullptr;
    const ReplaySceneAssetResolver* assetResolver = nullptr;

    bool ReplacementRemapApplies(bool* ok) const;
    // The construction zone of the landscape under the block's first unit.
    const char* RealZoneIdName(bool* ok) const;
    // The ground surface of the landscape under the block's first unit.
    const char* RealZoneSurfaceIdName(bool* ok) const;
    // The block's own surface; for a clip, the zone's or the one its
    // neighbours' junctions bring.
    std::optional<std::string> SourceSurfaceIdName(bool* ok) const;
};
