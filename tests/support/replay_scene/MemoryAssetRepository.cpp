/*
 * Keeps block infos and their catalog entries in two parallel vectors and answers the repository's
 * queries from them. AddBlock grows both vectors and marks the catalog dirty; Catalog rebuilds it
 * from the entries on the next request. The collection and decoration are public optionals that a
 * test sets itself or through MakeGrassWorld. MapInput and DefineFromCatalog then turn a list of
 * blocks into a map and a scene that draws on this repository.
 */
#include "support/replay_scene/MemoryAssetRepository.h"

#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include <stdexcept>

namespace scenetest {

CMwNodRef<CSceneMobil> SolidMobil(u32 source)
{
    CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    mobil->SetStaticSolidAsset(StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{source}));
    return mobil;
}

BlockInfoAssetHandle MemoryAssetRepository::AddBlock(const BlockSpec& spec)
{
    CMwNodRef<CGameCtnBlockInfo> info;
    // Handles count from one: the first block gets 1 and lies at index 0 of both infos_ and
    // entries_. Info, Entry and BlockInfo subtract that one again, so the two vectors must grow
    // together and never lose or reorder elements.
    const BlockInfoAssetHandle asset{static_cast<u32>(infos_.size() + 1)};
    if (spec.type == EBlockType::Clip) {
        CMwNodRef<CGameCtnBlockInfoClip> clip = MakeMwNod<CGameCtnBlockInfoClip>();
        // Set while the pointer still has the clip type, before it is stored as a plain block
        // info.
        clip->SetSourceAsset(asset);
        info = clip;
    } else if (spec.type == EBlockType::Pylon) {
        info = MakeMwNod<CGameCtnBlockInfoPylon>();
    } else {
        info = MakeMwNod<CGameCtnBlockInfo>();
    }
    // Both families are always filled, even when a unit list is empty. The size is set ahead of
    // the units because they have to lie inside it.
    for (const bool ground : {true, false}) {
        const BlockMobilFamily family = BlockMobilFamilyFromGround(ground);
        info->SetMobilFamilySize(ground, spec.size);
        for (const GmNat3& offset : ground ? spec.groundUnits : spec.airUnits) {
            CGameCtnBlockUnitInfo* unit = info->AddBlock(offset, 0, 0, family);
            unit->SetSurfaceIdName(spec.surface);
        }
        // The handle doubles as the solid's source number, so the second block added names source
        // 2 in both its ground and its air mobil.
        info->AddMobil(family, 0, SolidMobil(asset.value).Get());
    }
    infos_.push_back(info);
    BlockInfoCatalogEntry entry;
    entry.identifier = spec.identifier;
    entry.collection = spec.collection;
    entry.selectedDescriptorPath = spec.collection + "\\" + spec.identifier + ".Gbx";
    entry.blockType = spec.type;
    entry.asset = asset;
    entry.collectionLandZoneHeight = spec.landZoneHeight;
    entries_.push_back(entry);
    catalogDirty_ = true;
    return asset;
}

// Throws std::out_of_range for an unknown handle; a value of 0 wraps around to a huge index and
// throws as well. BlockInfo returns null in these cases and counts the call, which this lookup
// does not.
CGameCtnBlockInfo& MemoryAssetRepository::Info(BlockInfoAssetHandle asset) const
{
    return *infos_.at(asset.value - 1);
}

// Compares the identifier alone, not the collection. If two blocks share an identifier, the one
// added first is found.
BlockInfoAssetHandle MemoryAssetRepository::Asset(const std::string& identifier) const
{
    for (const BlockInfoCatalogEntry& entry : entries_) {
        if (entry.identifier == identifier) {
            return entry.asset;
        }
    }
    throw std::out_of_range("no block info " + identifier);
}

CGameCtnBlockInfo& MemoryAssetRepository::Info(const std::string& identifier) const
{
    return Info(Asset(identifier));
}

// Marks the catalog dirty because the caller may edit through the returned reference. Fetch the
// entry anew for each round of edits: a change made after Catalog has rebuilt goes unnoticed, and
// a later AddBlock can move the entries and leave the reference dangling.
BlockInfoCatalogEntry& MemoryAssetRepository::Entry(const std::string& identifier)
{
    catalogDirty_ = true;
    return entries_.at(Asset(identifier).value - 1);
}

void MemoryAssetRepository::RebuildCatalog()
{
    catalog_.Clear();
    for (const BlockInfoCatalogEntry& entry : entries_) {
        catalog_.Add(entry);
    }
    catalogDirty_ = false;
}

// The pointer is to a member and stays the same across rebuilds, but a rebuild replaces the
// contents, so entries found earlier should not be kept over an AddBlock or Entry call.
const BlockInfoCatalog* MemoryAssetRepository::Catalog()
{
    if (!withCatalog) {
        return nullptr;
    }
    if (catalogDirty_) {
        RebuildCatalog();
    }
    return &catalog_;
}

// Counts each request, including those for invalid handles and those that come through Mobil and
// FirstGroundSurface, which add one each.
CGameCtnBlockInfo* MemoryAssetRepository::BlockInfo(BlockInfoAssetHandle asset)
{
    ++blockInfoCalls;
    return asset.IsValid() && asset.value <= infos_.size() ? infos_[asset.value - 1].Get() : nullptr;
}

CSceneMobil* MemoryAssetRepository::Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex)
{
    CGameCtnBlockInfo* info = BlockInfo(asset);
    return info != nullptr ? info->GetMobil(BlockMobilFamilyFromGround(groundFamily), variantIndex, 0) : nullptr;
}

// Gives no value for an unknown handle, for a block without ground units and for a first unit
// without a surface name.
std::optional<std::string> MemoryAssetRepository::FirstGroundSurface(BlockInfoAssetHandle asset)
{
    CGameCtnBlockInfo* info = BlockInfo(asset);
    const CGameCtnBlockUnitInfo* unit = info != nullptr ? info->FirstBlockUnitInfo(true) : nullptr;
    if (unit == nullptr || unit->SurfaceIdName() == nullptr) {
        return std::nullopt;
    }
    return std::string(unit->SurfaceIdName());
}

std::optional<CatalogCollectionDefinition> MemoryAssetRepository::Collection(std::string_view name)
{
    return collection && collection->name == name ? collection : std::nullopt;
}

// The map input is ignored: every map gets the one decoration held here, or no value while none is
// set.
std::optional<CatalogDecorationSizeDefinition> MemoryAssetRepository::DecorationSize(const CGameCtnReplayMapInput&)
{
    return decoration;
}

// A pair counts in one direction only: a replacement listed from A to B does not answer for B to
// A.
bool MemoryAssetRepository::HasSurfaceReplacement(std::string_view collectionName, std::string_view sourceSurfaceId,
                                                  std::string_view targetSurfaceId)
{
    if (!collection || collection->name != collectionName) {
        return false;
    }
    for (const CatalogSurfaceReplacementDefinition& pair : collection->surfaceReplacements) {
        if (pair.sourceSurfaceId == sourceSurfaceId && pair.targetSurfaceId == targetSurfaceId) {
            return true;
        }
    }
    return false;
}

void MakeGrassWorld(MemoryAssetRepository& assets, const GmNat3& mapSize)
{
    BlockSpec grass{"Grass", EBlockType::Flat};
    grass.surface = "Grass";
    assets.AddBlock(grass);
    BlockSpec clip{"GrassClip", EBlockType::Clip};
    clip.surface = "Grass";
    assets.AddBlock(clip);

    CatalogWaterZoneDefinition zone;
    zone.identifier = "Grass";
    zone.blockInfoIdentifier = "Grass";
    zone.clipIdentifier = "GrassClip";
    // The clip has to be added before this lookup, which throws otherwise. Taking the path from
    // the entry, here "Vudiriz\GrassClip.Gbx", keeps the zone and the catalog in agreement.
    zone.selectedClipDescriptorPath = assets.Entry("GrassClip").selectedDescriptorPath;
    zone.kind = CatalogConstructionZoneKind::Flat;
    zone.hasWater = true;
    CatalogCollectionWaterDefinition water;
    water.zones = {zone};
    CatalogCollectionDefinition collection;
    collection.name = Collection;
    collection.defaultBaseIdentifier = "Grass";
    collection.defaultZoneKind = CatalogConstructionZoneKind::Flat;
    collection.water = water;
    assets.collection = collection;
    CatalogDecorationSizeDefinition decoration;
    decoration.mapSize = mapSize;
    decoration.defaultZoneHeight = ZoneHeight;
    assets.decoration = decoration;
}

CGameCtnReplayMapInput MapInput(const GmNat3& size, const std::vector<MapBlock>& blocks,
                                const std::string& defaultCollection)
{
    std::vector<CGameCtnReplayMapInputBlock> mapBlocks;
    for (u32 i = 0; i < blocks.size(); ++i) {
        const MapBlock& block = blocks[i];
        mapBlocks.emplace_back(CGameCtnReplayBlockPlacementId(i), CGameCtnReplayMapIdentifier(block.identifier),
                               CGameCtnReplayMapIdentifier(block.collection), block.direction, block.coord,
                               BlockPlacementState::Create(0, std::nullopt,
                                                           block.ground ? BlockMobilFamily::Ground : BlockMobilFamily::Air,
                                                           true, false, BlockPlacementSource::Primary));
    }
    CGameCtnReplayMapInput map;
    // Create reports a map it rejects by returning false; throwing here makes a badly set up test
    // stop at once instead of going on with an empty map.
    if (!CGameCtnReplayMapInput::Create(size, CGameCtnReplayMapIdentifier(defaultCollection),
                                        CGameCtnReplayMapIdentifier("Day"), CGameCtnReplayMapIdentifier(Collection),
                                        CGameCtnReplayMapIdentifier("Maker"), std::move(mapBlocks), &map)) {
        throw std::runtime_error("the map does not build");
    }
    return map;
}

// Needs a collection, a decoration and withCatalog set, since all three are dereferenced
// unchecked. The scene is cleared first and can be reused; when a block has no entry the throw
// leaves it holding the blocks before that one.
void DefineFromCatalog(MemoryAssetRepository& assets, const CGameCtnReplayMapInput& map, ReplaySceneDefinition& scene)
{
    scene.Clear();
    scene.SetCollection(*assets.collection);
    scene.SetDecorationSize(*assets.decoration);
    for (const CGameCtnReplayMapInputBlock& block : map.Blocks()) {
        const BlockInfoCatalogEntry* entry = assets.Catalog()->FindForBlock(block);
        if (entry == nullptr) {
            throw std::out_of_range("no catalog entry for " + block.Identifier().Name());
        }
        auto definition =
            ReplaySceneBlockDefinition::Authored(block, *entry, Collection, assets.BlockInfo(entry->asset));
        if (definition->IsClip()) {
            // Ground variant 0 is a mobil that AddBlock gives to every block info, so a clip made
            // there has one to show.
            definition->InstallDefaultClipSourceSides(assets.Mobil(entry->asset, true, 0));
        }
        scene.Add(std::move(*definition));
    }
}

}  // namespace scenetest
