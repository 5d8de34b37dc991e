/*
 * Turns the zones listed in a collection's catalog into the construction zones, border clips and
 * pylons of a replay scene. Each public function pairs a resolver with a setter of the scene and
 * runs both through ResolveAndStore, so a setter only sees a complete list. The resolvers look
 * block infos up in the catalog and the asset repository, check them against what the zone says
 * about them, and prepare them in place. One inconsistent zone refuses the whole collection: a
 * resolver returns nullopt rather than a shortened list.
 */
#include "simulation/replay/BuildReplaySceneDefinition.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"
#include "simulation/replay/ReplaySceneBlockInfoPreparation.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include <new>
#include <optional>
#include <tuple>
#include <vector>

namespace replay_scene_zone_resolution_detail {

using Zone = CatalogWaterZoneDefinition;
using Kind = CatalogConstructionZoneKind;

// An identifier that is present but empty counts as missing here. Checks that test the optional
// itself still treat an empty string as present.
bool HasText(const std::optional<std::string>& text)
{
    return text.has_value() && !text->empty();
}

// Landscape blocks, clips and pylons all pass through here, so they share one placement state. The
// call works on the repository's own object, which is why callers check the entry first.
void PrepareZoneBlockInfo(CGameCtnBlockInfo& blockInfo, const BlockInfoCatalogEntry& entry)
{
    PrepareReplaySceneBlockInfo(blockInfo, entry, nullptr, BlockPlacementState::AutomaticBase());
}

// Works in two passes: the first checks every zone and collects pointers, the second prepares the
// block infos and builds the records. A collection refused in the first pass has had none of its
// block infos prepared here.
std::optional<std::vector<ReplaySceneConstructionZoneDefinition>> ResolveConstructionZoneDefinitions(
    const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog, CatalogAssetRepository& assets)
{
    if (!collection.water || collection.water->zones.empty()) {
        return std::nullopt;
    }
    // Borrowed pointers into the collection, the catalog and the repository, used only until the
    // records are built.
    struct Resolved {
        const Zone* zone;
        const BlockInfoCatalogEntry* entry;
        CGameCtnBlockInfo* blockInfo;
    };
    std::vector<Resolved> resolved;
    u32 defaultZones = 0;
    for (const Zone& zone : collection.water->zones) {
        const bool flat = zone.kind == Kind::Flat;
        if (zone.identifier.empty() || zone.blockInfoIdentifier.empty() || (!flat && zone.kind != Kind::Frontier)) {
            return std::nullopt;
        }
        // A frontier zone must name both its parent and its child; one of the two is not enough.
        if (!flat && (!HasText(zone.frontierParentIdentifier) || !HasText(zone.frontierChildIdentifier))) {
            return std::nullopt;
        }
        // A flat zone must carry neither name, and even an empty string refuses it.
        if (flat && (zone.frontierParentIdentifier || zone.frontierChildIdentifier)) {
            return std::nullopt;
        }
        // The default zone is recognised by its block info identifier, not by its zone identifier.
        // It has to be flat and must not be marked old.
        if (collection.defaultBaseIdentifier && *collection.defaultBaseIdentifier == zone.blockInfoIdentifier) {
            if (!flat || zone.oldZone) {
                return std::nullopt;
            }
            ++defaultZones;
        }
        const BlockInfoCatalogEntry* entry =
            catalog.FindForIdentifierAndCollection(zone.blockInfoIdentifier, collection.name);
        CGameCtnBlockInfo* blockInfo = entry != nullptr ? assets.BlockInfo(entry->asset) : nullptr;
        const EBlockType expected = flat ? EBlockType::Flat : EBlockType::Frontier;
        if (entry == nullptr || entry->blockType != expected || !entry->asset.IsValid() || blockInfo == nullptr) {
            return std::nullopt;
        }
        // No two zones may share an identifier, an asset or a block info object, so each record
        // stands for a block info of its own. Two differently named zones that lead to the same
        // asset are refused.
        for (const Resolved& earlier : resolved) {
            if (earlier.zone->identifier == zone.identifier || earlier.entry->asset == entry->asset ||
                earlier.blockInfo == blockInfo) {
                return std::nullopt;
            }
        }
        resolved.push_back({&zone, entry, blockInfo});
    }
    // Tested after the loop because the default zone may stand anywhere in the list. If the
    // default base names the block info of the second of three zones, the count is 1; if it names
    // none of them, the count stays 0 and the collection is refused.
    if (collection.defaultZoneKind != Kind::Flat || !collection.defaultBaseIdentifier || defaultZones != 1) {
        return std::nullopt;
    }
    std::vector<ReplaySceneConstructionZoneDefinition> zones;
    zones.reserve(resolved.size());
    for (const Resolved& zone : resolved) {
        PrepareZoneBlockInfo(*zone.blockInfo, *zone.entry);
        zones.emplace_back(zone.zone->identifier, zone.entry->asset, *zone.blockInfo);
    }
    return zones;
}

// The entry of a zone's clip or pylon identifier, and its block info when
// that is of the wanted kind.
template <typename BlockInfoType>
std::pair<const BlockInfoCatalogEntry*, BlockInfoType*> FindPart(const std::optional<std::string>& identifier,
                                                                  const CatalogCollectionDefinition& collection,
                                                                  const BlockInfoCatalog& catalog,
                                                                  CatalogAssetRepository& assets)
{
    // Entry and part are reported separately: an entry with a null part means the catalog knows
    // the identifier, but the repository gave no block info of the wanted class. Callers have to
    // test both.
    if (!identifier) {
        return {nullptr, nullptr};
    }
    const BlockInfoCatalogEntry* entry = catalog.FindForIdentifierAndCollection(*identifier, collection.name);
    BlockInfoType* part = entry != nullptr ? dynamic_cast<BlockInfoType*>(assets.BlockInfo(entry->asset)) : nullptr;
    return {entry, part};
}

// Gives every flat zone a clip: the one it names, or else the default zone's. With three flat
// zones of which only the default names a clip, the three records share that clip and its asset.
std::optional<std::vector<ReplaySceneZoneClipDefinition>> ResolveZoneClipDefinitions(
    const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog, CatalogAssetRepository& assets)
{
    if (!collection.water || collection.defaultZoneKind != Kind::Flat || !collection.defaultBaseIdentifier) {
        return std::nullopt;
    }
    u32 flatZones = 0;
    const Zone* defaultZone = nullptr;
    // The default zone is found in a pass of its own because zones listed ahead of it may borrow
    // its clip.
    for (const Zone& zone : collection.water->zones) {
        flatZones += zone.kind == Kind::Flat ? 1 : 0;
        if (zone.blockInfoIdentifier == *collection.defaultBaseIdentifier) {
            defaultZone = &zone;
        }
    }
    if (defaultZone == nullptr || defaultZone->kind != Kind::Flat || !HasText(defaultZone->selectedClipDescriptorPath)) {
        return std::nullopt;
    }
    const auto [defaultEntry, defaultClip] =
        FindPart<CGameCtnBlockInfoClip>(defaultZone->clipIdentifier, collection, catalog, assets);
    // The path stored with the zone must equal the one its catalog entry selected, and the clip
    // must report that entry's asset as its source.
    if (defaultEntry == nullptr || defaultEntry->blockType != EBlockType::Clip ||
        defaultEntry->selectedDescriptorPath != *defaultZone->selectedClipDescriptorPath || defaultClip == nullptr ||
        defaultClip->SourceAsset() != defaultEntry->asset) {
        return std::nullopt;
    }
    PrepareZoneBlockInfo(*defaultClip, *defaultEntry);

    std::vector<ReplaySceneZoneClipDefinition> clips;
    for (const Zone& zone : collection.water->zones) {
        if (zone.kind != Kind::Flat) {
            if (zone.clipIdentifier || zone.selectedClipDescriptorPath) {
                return std::nullopt;
            }
            continue;
        }
        // Clip identifier and descriptor path come as a pair; one without the other refuses the
        // collection.
        if (zone.identifier.empty() || zone.blockInfoIdentifier.empty() ||
            zone.clipIdentifier.has_value() != zone.selectedClipDescriptorPath.has_value()) {
            return std::nullopt;
        }
        // The default pair stands unless the zone names a clip. A failed lookup then overwrites it
        // with null, so a zone with a wrong name is refused instead of falling back to the default
        // clip.
        const BlockInfoCatalogEntry* entry = defaultEntry;
        CGameCtnBlockInfoClip* clip = defaultClip;
        if (zone.clipIdentifier) {
            std::tie(entry, clip) = FindPart<CGameCtnBlockInfoClip>(zone.clipIdentifier, collection, catalog, assets);
        }
        if (entry == nullptr || entry->blockType != EBlockType::Clip || clip == nullptr ||
            clip->SourceAsset() != entry->asset) {
            return std::nullopt;
        }
        // A borrowed clip was already checked and prepared before the loop; only a clip named by
        // the zone itself needs it here.
        if (zone.clipIdentifier) {
            if (zone.selectedClipDescriptorPath->empty() ||
                *zone.selectedClipDescriptorPath != entry->selectedDescriptorPath) {
                return std::nullopt;
            }
            PrepareZoneBlockInfo(*clip, *entry);
        }
        clips.emplace_back(zone.identifier, entry->asset, *clip);
    }
    // Holds the rule of one record for each flat zone: three flat and two frontier zones must give
    // three clips.
    if (clips.size() != flatZones || clips.empty()) {
        return std::nullopt;
    }
    return clips;
}

// Unlike clips, pylons are optional: a flat zone that names none is skipped and borrows nothing.
// An empty list is therefore a valid result, distinct from the nullopt of a refused collection.
std::optional<std::vector<ReplaySceneZonePylonDefinition>> ResolveZonePylonDefinitions(
    const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog, CatalogAssetRepository& assets)
{
    if (!collection.water) {
        return std::nullopt;
    }
    std::vector<ReplaySceneZonePylonDefinition> pylons;
    for (const Zone& zone : collection.water->zones) {
        if (zone.kind != Kind::Flat) {
            if (zone.pylonIdentifier || zone.selectedPylonDescriptorPath) {
                return std::nullopt;
            }
            continue;
        }
        if (zone.identifier.empty() || zone.blockInfoIdentifier.empty() ||
            zone.pylonIdentifier.has_value() != zone.selectedPylonDescriptorPath.has_value()) {
            return std::nullopt;
        }
        if (!zone.pylonIdentifier) {
            continue;
        }
        const auto [entry, pylon] = FindPart<CGameCtnBlockInfoPylon>(zone.pylonIdentifier, collection, catalog, assets);
        if (entry == nullptr || entry->blockType != EBlockType::Pylon || zone.selectedPylonDescriptorPath->empty() ||
            *zone.selectedPylonDescriptorPath != entry->selectedDescriptorPath || pylon == nullptr) {
            return std::nullopt;
        }
        PrepareZoneBlockInfo(*pylon, *entry);
        pylons.emplace_back(zone.identifier, entry->asset, *pylon);
    }
    return pylons;
}

}  // namespace replay_scene_zone_resolution_detail

namespace replay_scene_zone_storage_detail {

// Joins both steps under one handler, so running out of memory while resolving or storing gives
// false like any refusal. Other exceptions pass through. Block infos prepared before a failure are
// not restored.
template <typename Resolve, typename Store>
bool ResolveAndStore(Resolve resolve, Store store)
{
    try {
        auto resolved = resolve();
        return resolved.has_value() && store(std::move(*resolved));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace replay_scene_zone_storage_detail

bool ResolveReplaySceneConstructionZones(const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog,
                                         CatalogAssetRepository& assets, ReplaySceneDefinition& scene)
{
    namespace d = replay_scene_zone_resolution_detail;
    namespace s = replay_scene_zone_storage_detail;
    return s::ResolveAndStore([&] { return d::ResolveConstructionZoneDefinitions(collection, catalog, assets); },
                              [&](auto zones) { return scene.SetConstructionZones(std::move(zones)); });
}

bool ResolveReplaySceneZoneClips(const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog,
                                 CatalogAssetRepository& assets, ReplaySceneDefinition& scene)
{
    namespace d = replay_scene_zone_resolution_detail;
    namespace s = replay_scene_zone_storage_detail;
    return s::ResolveAndStore([&] { return d::ResolveZoneClipDefinitions(collection, catalog, assets); },
                              [&](auto clips) { return scene.SetZoneClips(std::move(clips)); });
}

// When no flat zone names a pylon, SetZonePylons still runs with an empty list, and its answer is
// the result.
bool ResolveReplaySceneZonePylons(const CatalogCollectionDefinition& collection, const BlockInfoCatalog& catalog,
                                  CatalogAssetRepository& assets, ReplaySceneDefinition& scene)
{
    namespace d = replay_scene_zone_resolution_detail;
    namespace s = replay_scene_zone_storage_detail;
    return s::ResolveAndStore([&] { return d::ResolveZonePylonDefinitions(collection, catalog, assets); },
                              [&](auto pylons) { return scene.SetZonePylons(std::move(pylons)); });
}
