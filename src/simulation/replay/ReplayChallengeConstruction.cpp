/*
 * Builds the zone side of a replay challenge from the scene definition.
 * InstallConstructedChallengeZones fills a local collection through InstallZones and MakeZone,
 * adds a decoration size and hands both to the challenge. InitializeZoneGrid then reads that
 * collection back through the challenge to mark the terrain cells, and AttachFieldUnits connects
 * the blocks and drops placed ones that attach to nothing. Each step relies on the one before it,
 * and a false result from any helper ends the whole installation without undoing what is already
 * done.
 */
#include "simulation/replay/ReplayChallengeConstruction.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/collection/CGameCtnCollection.h"
#include "engine/game/collection/CGameCtnDecoration.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include <algorithm>
#include <new>
#include <span>
#include <unordered_set>

namespace replay_challenge_construction_detail {

using Kind = CatalogConstructionZoneKind;

bool HasText(const std::optional<std::string>& text)
{
    return text.has_value() && !text->empty();
}


bool IsTerrain(const CGameCtnBlock& block)
{
    return IsTerrainBlockType(block.GetType());
}

// One water zone of the collection as an engine zone, or null when the
// scene does not back it.
CMwNodRef<CGameCtnZone> MakeZone(const CatalogWaterZoneDefinition& zone, const ReplaySceneDefinition& scene)
{
    // Only flat and frontier zones can be made. Any other kind, or a missing identifier, gives
    // null, which InstallZones treats as failure of the whole collection.
    const bool flat = zone.kind == Kind::Flat;
    if (zone.identifier.empty() || zone.blockInfoIdentifier.empty() || (!flat && zone.kind != Kind::Frontier)) {
        return {};
    }
    CGameCtnBlockInfo* blockInfo = scene.ConstructionZoneBlockInfo(zone.identifier);
    // The scene's block info must agree with the catalog in type and in name. The string is tested
    // for null before the name is compared.
    if (blockInfo == nullptr || blockInfo->Type() != (flat ? EBlockType::Flat : EBlockType::Frontier) ||
        blockInfo->identifier.id.GetString() == nullptr || blockInfo->identifier.id.Name() != zone.blockInfoIdentifier ||
        !scene.ConstructionZoneAsset(zone.identifier).IsValid()) {
        return {};
    }
    CMwNodRef<CGameCtnZone> made;
    if (flat) {
        // A flat zone must have a clip, while its pylon is stored as it comes, null included.
        CGameCtnBlockInfoClip* clip = scene.ZoneClipBlockInfo(zone.identifier);
        if (clip == nullptr) {
            return {};
        }
        CMwNodRef<CGameCtnZoneFlat> flatZone = MakeMwNod<CGameCtnZoneFlat>();
        flatZone->blockInfoFlat.MwSetNod(blockInfo);
        flatZone->blockInfoClip.MwSetNod(clip);
        flatZone->blockInfoPylon.MwSetNod(scene.ZonePylonBlockInfo(zone.identifier));
        made = flatZone;
    } else {
        // A frontier refers to its parent and child by id only, so those zones need not have been
        // made yet when this one is.
        if (!HasText(zone.frontierParentIdentifier) || !HasText(zone.frontierChildIdentifier)) {
            return {};
        }
        CMwNodRef<CGameCtnZoneFrontier> frontier = MakeMwNod<CGameCtnZoneFrontier>();
        frontier->blockInfoFrontier.MwSetNod(blockInfo);
        frontier->parentZoneId = CMwId::CreateFromLocalName(*zone.frontierParentIdentifier);
        frontier->childZoneId = CMwId::CreateFromLocalName(*zone.frontierChildIdentifier);
        made = frontier;
    }
    made->zoneId = CMwId::CreateFromLocalName(zone.identifier);
    made->height = zone.height;
    made->depth = zone.depth;
    made->oldZone = zone.oldZone;
    made->hasWater = zone.hasWater;
    return made;
}

// Adds the zones in catalog order and succeeds only if exactly one flat zone qualified as the
// default. The caller must already have checked that the definition has water, since it is
// dereferenced at once.
bool InstallZones(CGameCtnCollection& collection, const CatalogCollectionDefinition& definition,
                  const ReplaySceneDefinition& scene)
{
    const CatalogCollectionWaterDefinition& water = *definition.water;
    // A scene that backs three zones of a catalog that lists four is refused here, before any zone
    // is added.
    if (scene.ConstructionZones().size() != water.zones.size()) {
        return false;
    }
    bool defaultInstalled = false;
    for (const CatalogWaterZoneDefinition& zone : water.zones) {
        CMwNodRef<CGameCtnZone> made = MakeZone(zone, scene);
        if (!made) {
            return false;
        }
        if (made->oldZone) {
            collection.AddObsoleteZone(made.Get());
        } else {
            collection.AddZone(made.Get());
        }
        auto* flat = dynamic_cast<CGameCtnZoneFlat*>(made.Get());
        // Without a default base identifier each zone is passed over here, so the function ends by
        // returning false.
        if (flat == nullptr || !definition.defaultBaseIdentifier ||
            zone.blockInfoIdentifier != *definition.defaultBaseIdentifier) {
            continue;
        }
        // The clip and pylon are compared as pointers, so an equally named copy does not match.
        // Two null pylons do. A second match or an obsolete zone is an error too.
        if (defaultInstalled || zone.oldZone || flat->blockInfoClip.Get() != scene.DefaultClipBlockInfo() ||
            flat->blockInfoPylon.Get() != scene.DefaultPylonBlockInfo()) {
            return false;
        }
        collection.SetDefaultZone(flat);
        defaultInstalled = true;
    }
    return defaultInstalled;
}

// Gives the cell under each terrain block a zone id and a height. Blocks are taken in list order,
// so of two at the same coordinate the later one is written last.
bool InitializeZoneGrid(CGameCtnChallenge& challenge)
{
    const CGameCtnCollection* collection = challenge.Collection();
    for (const CMwNodRef<CGameCtnBlock>& block : challenge.Blocks()) {
        if (!block || !IsTerrain(*block)) {
            continue;
        }
        challenge.CheckTerrainBlock(block.Get());
        // The lookup takes two steps: from block info to its zone, then from that zone's id to a
        // flat basic zone. It is the basic zone's id that goes into the grid, and a miss in either
        // step fails the build.
        const CGameCtnZone* zone = collection->GetZoneFromLandBlockInfo(block->BlockInfoRef());
        const CGameCtnZoneFlat* basic = zone != nullptr ? collection->GetBasicZone(zone->zoneId) : nullptr;
        if (basic == nullptr) {
            return false;
        }
        challenge.SetZoneId(block->BaseCoord(), basic->zoneId);
        // The height is the block's own y: a terrain block at (5, 9, 7) stores 9.
        challenge.SetZoneHeight(block->BaseCoord(), block->BaseCoord().y);
    }
    return true;
}

// Walks the block list twice, so that all terrain has its units before the first placed block
// looks for something to attach to. A terrain block that attaches to nothing stays; a placed one
// is queued for removal.
bool AttachFieldUnits(CGameCtnChallenge& challenge, const std::vector<CGameCtnBlock*>& immediateMobilList,
                      std::vector<CGameCtnBlock*>& removedBlocks, std::vector<CGameCtnBlock*>& createdMobils)
{
    const std::unordered_set<const CGameCtnBlock*> immediateMobils(immediateMobilList.begin(),
                                                                   immediateMobilList.end());
    // Only entries added from here on are removed below, so anything the list held before is left
    // alone.
    const std::size_t removedBefore = removedBlocks.size();
    for (const bool terrainPass : {true, false}) {
        for (std::size_t index = 0; index < challenge.Blocks().size(); ++index) {
            CGameCtnBlock* block = challenge.Blocks()[index].Get();
            // Suppression matters in the second pass only. A suppressed placed block is neither
            // attached nor removed, while suppressed terrain still gets its units.
            if (block == nullptr || IsTerrain(*block) != terrainPass || (!terrainPass && block->IsSuppressed())) {
                continue;
            }
            const u32 attached = challenge.UpdateFieldUnits(block);
            if (!terrainPass && attached == 0) {
                // Gone before its mobil is made or queued; all such blocks
                // leave the list together once the pass is over.
                removedBlocks.push_back(block);
                continue;
            }
            // The block must still be in the challenge after its units were updated, or no mobil
            // is made for it.
            if (!terrainPass && immediateMobils.contains(block) && challenge.ContainsBlock(block)) {
                challenge.CreateMobilForBlock(block);
                createdMobils.push_back(block);
            }
        }
    }
    // The span points into the storage of removedBlocks, so nothing may be appended to that vector
    // until RemoveBlocks has returned.
    const std::span<CGameCtnBlock* const> dropped(removedBlocks.data() + removedBefore,
                                                  removedBlocks.size() - removedBefore);
    // Each queued block has to be removed: three queued and two removed counts as failure.
    return challenge.RemoveBlocks(dropped) == dropped.size();
}

}  // namespace replay_challenge_construction_detail

bool InstallConstructedChallengeZones(CGameCtnChallenge& challenge, const ReplaySceneDefinition& scene,
                                      const std::vector<CGameCtnBlock*>& immediateMobils,
                                      std::vector<CGameCtnBlock*>& removedBlocks,
                                      std::vector<CGameCtnBlock*>& createdMobils)
{
    namespace d = replay_challenge_construction_detail;
    // Cleared before any return, so the caller never reads results of an earlier build.
    removedBlocks.clear();
    createdMobils.clear();
    const std::optional<CatalogCollectionDefinition>& definition = scene.Collection();
    const std::optional<CatalogDecorationSizeDefinition>& size = scene.DecorationSize();
    // A scene without a collection, water definition or decoration size is no error: the challenge
    // stays as it was and both lists are empty.
    if (!definition || !definition->water || !size) {
        return true;
    }
    CMwNodRef<CGameCtnCollection> collection = MakeMwNod<CGameCtnCollection>();
    CMwNodRef<CGameCtnDecoration> decoration = MakeMwNod<CGameCtnDecoration>();
    for (const CatalogSurfaceReplacementDefinition& pair : definition->surfaceReplacements) {
        if (pair.sourceSurfaceId.empty() || pair.targetSurfaceId.empty()) {
            return false;
        }
        collection->AddSurfaceReplacement(CMwId::CreateFromLocalName(pair.sourceSurfaceId),
                                          CMwId::CreateFromLocalName(pair.targetSurfaceId));
    }
    decoration->Size() = CGameCtnDecoration::SSize{size->mapSize.x, size->mapSize.y, size->mapSize.z,
                                                    size->defaultZoneHeight};
    if (!d::InstallZones(*collection, *definition, scene)) {
        return false;
    }
    // Until this call only the local collection and decoration have changed, so an earlier failure
    // leaves the challenge untouched. A later one leaves it partly built.
    challenge.FastInitChallengeData(collection.Get(), decoration.Get());
    if (!d::InitializeZoneGrid(challenge)) {
        return false;
    }
    // The first flag is true whenever this point is reached: with no construction zones there is
    // no default zone, and InstallZones has already failed.
    challenge.ConfigureReplayConstructionData(!scene.ConstructionZones().empty(),
                                              scene.DefaultPylonBlockInfo() != nullptr);
    return d::AttachFieldUnits(challenge, immediateMobils, removedBlocks, createdMobils);
}
