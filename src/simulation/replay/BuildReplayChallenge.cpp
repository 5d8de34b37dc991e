/*
 * Turns a map's blocks and their resolved scene definitions into a challenge. BuildReplayChallenge
 * runs a temporary factory whose Build checks the map size, works out the field units, places the
 * authored blocks, fills the free columns with the base block, registers suppressions, installs
 * the zones and then queues mobils. The steps share the factory's lists of plain block pointers,
 * while the challenge takes the references. Only when the final counts agree do the challenge and
 * the start placements move into the construction.
 */
#include "simulation/replay/BuildReplayChallenge.h"

#include "engine/core/math/FiniteValues.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "simulation/replay/ChallengeFieldUnits.h"
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"
#include "simulation/replay/GridCoordinates.h"
#include "simulation/replay/ReplayChallengeConstruction.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace replay_challenge_factory_detail {

// A landscape top: the block whose terrain ends at layer y of column (x, z).
struct TopMarker {
    s32 x = 0;
    // The layer LayerAbove gives for the landscape's own cell, so a block standing on that
    // landscape has this same y.
    s32 y = 0;
    s32 z = 0;
    CGameCtnBlock* block = nullptr;
};

using BlockSet = std::unordered_set<const CGameCtnBlock*>;

// Membership goes by address, so the blocks themselves are not read, and a pointer listed twice
// counts once.
BlockSet SetOf(const std::vector<CGameCtnBlock*>& blocks)
{
    return BlockSet(blocks.begin(), blocks.end());
}


// The loop runs over the block's own array size, so the definition must offer at least that many
// sides.
CGameCtnBlock::ClipMobils BlockClipMobils(const ReplaySceneBlockDefinition& definition)
{
    CGameCtnBlock::ClipMobils mobils;
    for (std::size_t side = 0; side < mobils.size(); ++side) {
        mobils[side] = definition.ClipSourceMobils()[side];
    }
    return mobils;
}

// Makes every setting on the new block before its reference moves into the challenge. Null comes
// back when the definition has no block info, and both callers end the build on null. instanceId
// is the authored placement's ordinal, by which ApplyFieldUnitRemoval finds the block again; base
// blocks pass none.
CGameCtnBlock* AddBlock(CGameCtnChallenge& challenge, const ReplaySceneBlockDefinition& definition,
                        const GmNat3& coord, ECardinalDir direction, CGameCtnBlock::PlacementOrigin origin,
                        std::optional<u32> instanceId)
{
    CGameCtnBlockInfo* blockInfo = definition.BlockInfo();
    if (blockInfo == nullptr) {
        return nullptr;
    }
    CMwNodRef<CGameCtnBlock> block =
        MakeMwNod<CGameCtnBlock>(blockInfo, coord, direction, definition.Placement(), nullptr);
    if (instanceId) {
        block->SetInstanceId(*instanceId);
    }
    block->SetSourceAsset(definition.Asset(), origin);
    block->SetMaterialRemaps(definition.UsesReplacementMaterialRemap(), definition.UsesDecorationSkinMaterialRemap());
    if (definition.UsesCollectionLandZoneHeight()) {
        // A land height of 2 and a square height of 8 give -2 * 8 = -16. The square height is read
        // from the challenge, so Build must set the collection grid before it adds any block.
        block->SetMobilVerticalOffset(-static_cast<float>(*definition.CollectionLandZoneHeight()) *
                                      challenge.CollectionSquareHeight());
    }
    const CGameCtnBlock::ClipMobils clips = BlockClipMobils(definition);
    block->SetClipSourceMobils(clips);
    if (definition.IsClip()) {
        block->SetReplayLoadedClipSourceMobils(clips);
    }
    return challenge.AddLoadedBlock(std::move(block));
}

// A single NaN or infinity in the three basis vectors or the translation rejects the spawn.
// CreateAuthoredBlocks then keeps the start block in the map but records no logical start for it.
bool IsFiniteLogicalStart(const GmIso4& spawn)
{
    return FiniteValues::IsFinite(spawn.rotation.basisX) && FiniteValues::IsFinite(spawn.rotation.basisY) &&
           FiniteValues::IsFinite(spawn.rotation.basisZ) && FiniteValues::IsFinite(spawn.translation);
}

// The columns that a landscape top of the field units occupies.
std::unordered_set<u64> OccupiedColumns(const ChallengeFieldUnits& units)
{
    std::unordered_set<u64> columns;
    for (const ChallengeFieldUnit& unit : units.Units()) {
        if (unit.IsTerrainTopMarker()) {
            // The key leaves out the height: a landscape top at any layer keeps the automatic base
            // out of the whole column.
            columns.insert(GridColumnKey(unit.position.x, unit.position.z));
        }
    }
    return columns;
}

// A later landscape writes every cell below its top to underground; a
// placed block standing exactly on a column's current top suppresses the
// landscape block that owns that top. A unit's block is found by its map
// placement, which stays right when the scene skipped blocks.
void ApplyFieldUnitRemoval(CGameCtnChallenge& challenge, const ChallengeFieldUnits& units,
                           const std::vector<CGameCtnBlock*>& authored, const std::vector<CGameCtnBlock*>& automaticBase)
{
    std::unordered_map<u32, CGameCtnBlock*> byPlacement;
    byPlacement.reserve(authored.size());
    for (CGameCtnBlock* block : authored) {
        byPlacement.emplace(block->InstanceId(), block);
    }
    // Null for a unit whose placement has no built block, such as a skipped one; the marking loop
    // and the removal loop both pass over such units.
    const auto authoredBlock = [&](const ChallengeFieldUnit& unit) -> CGameCtnBlock* {
        const auto found = byPlacement.find(unit.placementId.Ordinal());
        return found != byPlacement.end() ? found->second : nullptr;
    };
    // The markers of each column, in the order they were laid.
    std::unordered_map<u64, std::vector<TopMarker>> markers;
    const auto mark = [&](const TopMarker& marker) { markers[GridColumnKey(marker.x, marker.z)].push_back(marker); };
    for (const ChallengeFieldUnit& unit : units.Units()) {
        if (CGameCtnBlock* block = unit.IsTerrainTopMarker() ? authoredBlock(unit) : nullptr) {
            mark({unit.position.x, LayerAbove(unit.position.y), unit.position.z, block});
        }
    }
    // CreateAutomaticBase builds only in columns without a terrain top unit, so a column's markers
    // come either from authored blocks or from the base, not from both.
    for (CGameCtnBlock* block : automaticBase) {
        const GmNat3& base = block->BaseCoord();
        const GmInt3 cell = SignedGridCell(base);
        mark({cell.x, LayerAbove(cell.y), cell.z, block});
    }
    for (const ChallengeFieldUnit& unit : units.Units()) {
        CGameCtnBlock* remover = unit.IsPlacedMobil() ? authoredBlock(unit) : nullptr;
        const auto column = remover != nullptr ? markers.find(GridColumnKey(unit.position.x, unit.position.z))
                                               : markers.end();
        if (column == markers.end()) {
            continue;
        }
        const std::vector<TopMarker>& sameColumn = column->second;
        // Searching from the newest marker back finds the landscape that now decides the block's
        // cell. With tops laid at y 5, 9 and 7, a block at 5 stops at 7, which buries it, so
        // nothing is suppressed. A block at 7 matches the 7. A block at 9 passes the 7 and matches
        // the 9, and the suppressed landscape is still the last one laid, that of the 7.
        const auto top = std::find_if(sameColumn.rbegin(), sameColumn.rend(),
                                      [&](const TopMarker& marker) { return marker.y >= unit.position.y; });
        if (top == sameColumn.rend() || top->y != unit.position.y) {
            continue;
        }
        // The game attaches every landscape block at the column's ground,
        // so the last landscape of the column is the one suppressed.
        challenge.RegisterBlockSuppression(sameColumn.back().block, remover);
    }
}

// A block that zone installation took out of the challenge is dropped here. One listed in created
// goes to the add list without another CreateMobilForBlock call; any other gets its mobil first.
void QueueBlock(CGameCtnChallenge& challenge, CGameCtnBlock* block, const BlockSet& created)
{
    if (!challenge.ContainsBlock(block)) {
        return;
    }
    if (!created.contains(block)) {
        challenge.CreateMobilForBlock(block);
    }
    challenge.AddBlockToAddList(block);
}

// The three passes fix the order of the add list: authored terrain, then the automatic base, then
// the other authored blocks, each in list order. Authored blocks A (not terrain) and B (terrain)
// with a base block C are queued as B, C, A, so merging the loops would change the result.
void QueueInitialBlockMobils(CGameCtnChallenge& challenge, const std::vector<CGameCtnBlock*>& authored,
                             const std::vector<CGameCtnBlock*>& automaticBase,
                             const std::vector<CGameCtnBlock*>& createdBlocks)
{
    const BlockSet created = SetOf(createdBlocks);
    for (CGameCtnBlock* block : authored) {
        if (IsTerrainBlockType(block->GetType())) {
            QueueBlock(challenge, block, created);
        }
    }
    for (CGameCtnBlock* block : automaticBase) {
        QueueBlock(challenge, block, created);
    }
    for (CGameCtnBlock* block : authored) {
        if (!IsTerrainBlockType(block->GetType())) {
            QueueBlock(challenge, block, created);
        }
    }
}

// Gives blocks that use the ground mobil size, or are terrain themselves, the modifier of the
// columns they cover, and rebuilds their mobils to match.
void SynchronizeColumnTerrainModifiers(CGameCtnChallenge& challenge)
{
    for (const CMwNodRef<CGameCtnBlock>& held : challenge.Blocks()) {
        CGameCtnBlock* block = held.Get();
        const CGameCtnBlockInfo* info = block != nullptr ? block->BlockInfoRef() : nullptr;
        if (info == nullptr || !(block->UsesGroundMobilSize() || IsTerrainBlockType(block->GetType()))) {
            continue;
        }
        CMwId modifier;
        for (const CGameCtnBlockUnit& unit : block->BlockUnits()) {
            const CMwId id = challenge.GetColumnModifierId(unit.GetCoord());
            if (!id.IsInvalid()) {
                // The last valid id in unit order wins: units that yield A, an invalid id and B
                // leave B.
                modifier = id;
            }
        }
        if (modifier.IsInvalid() || info->IsTerrainModifier(block->UsesGroundMobilSize() ? 1u : 0u)) {
            continue;
        }
        block->SetTerrainModifiedId(modifier);
        const bool replacement = block->UsesReplacementMaterialRemap();
        // With the replacement remap on, the decoration-skin flag stays as it was; with it off,
        // the flag is forced on. So (false, false) becomes (false, true), while (true, false) is
        // unchanged.
        block->SetMaterialRemaps(replacement, replacement ? block->UsesDecorationSkinMaterialRemap() : true);
        // The present mobil predates the modifier id and remaps just set, so it is let go and
        // built again.
        block->SetMobilAndHelper(nullptr, nullptr, nullptr);
        challenge.CreateMobilForBlock(block);
    }
}

// Good for one Build per object: the block lists, the start list and the missing count are not
// cleared, and success moves the challenge out. The map input and the scene are held by reference
// and must outlive it.
class ReplayChallengeFactory {
public:
    ReplayChallengeFactory(const CGameCtnReplayMapInput& mapInput, const ReplaySceneDefinition& scene)
        : mapInput_(mapInput), scene_(scene)
    {
    }

    bool Build(DEzadIzuVirazozorAreviderezuz& construction, ReplayChallengeBuildReport& report);

private:
    bool CreateAuthoredBlocks();
    bool CreateAutomaticBase();

    const CGameCtnReplayMapInput& mapInput_;
    const ReplaySceneDefinition& scene_;
    CMwNodRef<CGameCtnChallenge> challenge_;
    ChallengeFieldUnits fieldUnits_;
    std::vector<CGameCtnBlock*> authored_;
    std::vector<CGameCtnBlock*> automaticBase_;
    std::vector<ReplaySceneLogicalStartPlacement> logicalStarts_;
    u32 missing_ = 0;
};

bool ReplayChallengeFactory::CreateAuthoredBlocks()
{
    for (const CGameCtnReplayMapInputBlock& mapBlock : mapInput_.Blocks()) {
        const ReplaySceneBlockDefinition* definition = scene_.FindAuthoredBlock(mapBlock.Id());
        if (definition == nullptr) {
            // A map block without a definition is accepted only if the scene recorded it as
            // skipped. Anything else means that scene and map do not belong together, and the
            // build ends.
            if (!scene_.IsAuthoredBlockSkipped(mapBlock.Id())) {
                return false;
            }
            ++missing_;
            continue;
        }
        CGameCtnBlock* block = AddBlock(*challenge_, *definition, mapBlock.Coordinate(), mapBlock.Direction(),
                                        CGameCtnBlock::PlacementOrigin::Authored, mapBlock.Id().Ordinal());
        if (block == nullptr) {
            return false;
        }
        authored_.push_back(block);
        if (IsStartLine(block->BlockInfoRef()->RaceRole())) {
            const GmIso4 spawn = block->SpawnLocation(0, 0);
            if (IsFiniteLogicalStart(spawn)) {
                logicalStarts_.push_back({mapBlock.Id().Ordinal(), spawn});
            }
        }
    }
    return true;
}

bool ReplayChallengeFactory::CreateAutomaticBase()
{
    const ReplaySceneBlockDefinition* base = scene_.AutomaticBaseBlock();
    if (base == nullptr) {
        return true;
    }
    // Build has already refused a scene without a decoration size, so this dereference relies on
    // running after that check.
    const CatalogDecorationSizeDefinition& decoration = *scene_.DecorationSize();
    const std::unordered_set<u64> occupied = OccupiedColumns(fieldUnits_);
    // A 32 by 32 map with 10 occupied columns inside it gets 32 * 32 - 10 = 1014 base blocks, all
    // in the default zone height's layer.
    for (u32 x = 0; x < decoration.mapSize.x; ++x) {
        for (u32 z = 0; z < decoration.mapSize.z; ++z) {
            if (occupied.contains(GridColumnKey(static_cast<s32>(x), static_cast<s32>(z)))) {
                continue;
            }
            CGameCtnBlock* block = AddBlock(*challenge_, *base, GmNat3{x, decoration.defaultZoneHeight, z},
                                            ECardinalDir::North, CGameCtnBlock::PlacementOrigin::AutomaticBase,
                                            std::nullopt);
            if (block == nullptr) {
                return false;
            }
            automaticBase_.push_back(block);
        }
    }
    return true;
}

bool ReplayChallengeFactory::Build(DEzadIzuVirazozorAreviderezuz& construction, ReplayChallengeBuildReport& report)
{
    report = ReplayChallengeBuildReport{};
    report.mapBlockCount = mapInput_.BlockCount();
    const std::optional<CatalogDecorationSizeDefinition>& decoration = scene_.DecorationSize();
    // The field units must be built before any block is placed, since both the base filling and
    // the suppressions read them.
    if (!decoration || !ReplayDecorationSizeMatchesMap(mapInput_, decoration->mapSize) ||
        !fieldUnits_.Build(scene_, mapInput_)) {
        return false;
    }
    challenge_ = MakeMwNod<CGameCtnChallenge>();
    challenge_->SetMapSize(decoration->mapSize);
    if (const std::optional<CatalogCollectionDefinition>& collection = scene_.Collection()) {
        challenge_->SetCollectionGrid(collection->squareSize, collection->squareHeight);
    }
    if (!CreateAuthoredBlocks() || !CreateAutomaticBase()) {
        return false;
    }
    ApplyFieldUnitRemoval(*challenge_, fieldUnits_, authored_, automaticBase_);
    std::vector<CGameCtnBlock*> immediate;
    for (CGameCtnBlock* block : authored_) {
        if (!IsTerrainBlockType(block->GetType())) {
            immediate.push_back(block);
        }
    }
    std::vector<CGameCtnBlock*> removed;
    std::vector<CGameCtnBlock*> created;
    if (!InstallConstructedChallengeZones(*challenge_, scene_, immediate, removed, created)) {
        return false;
    }
    QueueInitialBlockMobils(*challenge_, authored_, automaticBase_, created);
    SynchronizeColumnTerrainModifiers(*challenge_);

    const auto removedFrom = [&](const std::vector<CGameCtnBlock*>& blocks) {
        const BlockSet held = SetOf(blocks);
        return static_cast<u32>(
            std::count_if(removed.begin(), removed.end(), [&](CGameCtnBlock* block) { return held.contains(block); }));
    };
    const u32 removedAuthored = removedFrom(authored_);
    const u32 removedBase = removedFrom(automaticBase_);
    // Each removed block must be found in one of the two lists. If 3 were removed and only 2 are
    // authored and none base, 2 + 0 differs from 3 and the build fails, because the kept counts
    // below would be wrong.
    if (removedAuthored + removedBase != removed.size()) {
        return false;
    }
    const u32 authoredKept = static_cast<u32>(authored_.size()) - removedAuthored;
    const u32 baseKept = static_cast<u32>(automaticBase_.size()) - removedBase;
    const u32 blockCount = static_cast<u32>(challenge_->Blocks().size());
    report.resolvedBlockCount = scene_.BlockCount();
    report.fieldUnitCount = fieldUnits_.Count();
    report.constructedBlockCount = blockCount;
    report.automaticBaseBlockCount = baseKept;
    report.terrainModifierBlockCount = 0;
    report.removedInitialBlockCount = static_cast<u32>(removed.size());
    report.missingBlockCount = missing_;
    // The challenge must hold exactly the kept blocks: 100 authored less 3 and 900 base less 5
    // require 97 + 895 = 992. The sum is made in 64 bits so that it cannot wrap into a false
    // match.
    report.complete = missing_ == scene_.SkippedAuthoredBlockCount() && u64{blockCount} == u64{authoredKept} + baseKept;
    if (!report.complete) {
        // Nothing half-built reaches the construction.
        return false;
    }
    construction.SetCounts(authoredKept, baseKept, 0, missing_);
    construction.SetChallenge(std::move(challenge_));
    construction.SetRetainedLogicalStartPlacements(std::move(logicalStarts_));
    return true;
}

}  // namespace replay_challenge_factory_detail

bool BuildReplayChallenge(const CGameCtnReplayMapInput& mapInput, const ReplaySceneDefinition& scene,
                          DEzadIzuVirazozorAreviderezuz& construction, ReplayChallengeBuildReport& report)
{
    try {
        return replay_challenge_factory_detail::ReplayChallengeFactory(mapInput, scene).Build(construction, report);
    } catch (const std::bad_alloc&) {
        // Build writes this count near its start, so it is saved across the reset while the other
        // fields return to their defaults. Exceptions other than bad_alloc pass on to the caller.
        const u32 mapBlocks = report.mapBlockCount;
        report = ReplayChallengeBuildReport{};
        report.mapBlockCount = mapBlocks;
        return false;
    }
}
