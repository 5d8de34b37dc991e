/*
 * Builds and maintains the installations that put block and pylon geometry into the static scene,
 * together with the filtered copies that readers use. Populating runs the challenge's application
 * against this object; each append takes the next ordinal and stores copies of one placement in
 * the stream and the matching views. The ordinal links those copies: a removal changes the stream
 * entry first and then brings the copies with the same ordinal into line. Start lines that made no
 * installation sit in placements_ alone.
 */
#include "engine/static_scene/ReplaySceneBlockPlacements.h"

#include "engine/game/app/CGameCtnApp.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"

#include <algorithm>

// Also drops the retained start lines, so SetRetainedLogicalStartPlacements has to come after
// PopulateFromChallenge, which clears first. Ordinals can restart at 0 because the containers that
// held old ones are emptied too.
void ReplaySceneBlockPlacements::Clear()
{
    placements_.clear();
    collisionPlacements_.clear();
    dedicatedCollisionPlacements_.clear();
    pylonPlacements_.clear();
    installationStream_.clear();
    retainedLogicalStartPlacements_.clear();
    nextInstallationOrdinal_ = 0;
    installedMobils_.clear();
}

void ReplaySceneBlockPlacements::PopulateFromChallenge(CGameCtnChallenge& challenge)
{
    Clear();
    const std::size_t blockCount = challenge.Blocks().size();
    placements_.reserve(blockCount);
    collisionPlacements_.reserve(blockCount);
    dedicatedCollisionPlacements_.reserve(blockCount);
    installationStream_.reserve(blockCount);
    installedMobils_.reserve(blockCount);
    CGameCtnApp app(*this, challenge, challenge.CollectionSquareSize(), challenge.CollectionSquareHeight());
    app.UpdateBlockMobils();
    app.AddClipsToScene();
    // Looked up, not searched for: a map may be all start lines.
    std::unordered_set<const CGameCtnBlock*> placed;
    // Filled after the application has run, so a start line it already placed is not added again.
    placed.reserve(placements_.size());
    for (const ReplaySceneBlockPlacement& placement : placements_) {
        placed.insert(placement.Block());
    }
    for (const CMwNodRef<CGameCtnBlock>& block : challenge.Blocks()) {
        if (block) {
            AppendLogicalStart(*block, placed);
        }
    }
}

// installedMobils_ is not trimmed when a mobil leaves, so a miss there is final but a hit still
// has to be confirmed in the stream.
bool ReplaySceneBlockPlacements::ContainsMobil(const CGameCtnBlockMobil* mobil) const
{
    return mobil != nullptr && installedMobils_.contains(mobil) &&
           std::any_of(installationStream_.begin(), installationStream_.end(),
                       [mobil](const ReplaySceneInstallation& installation) { return installation.ContainsMobil(mobil); });
}

void ReplaySceneBlockPlacements::AppendBlockMobil(CGameCtnBlock& block)
{
    AppendBlock(block, nextInstallationOrdinal_++);
}

// A block with only a dedicated collision representation goes into both collision views and the
// stream but not into placements_. One with neither representation is not recorded at all.
void ReplaySceneBlockPlacements::AppendBlock(CGameCtnBlock& block, ReplaySceneInstallationOrdinal ordinal)
{
    if (block.BlockInfoRef() == nullptr) {
        return;
    }
    ReplaySceneBlockPlacement placement(block, block.MobilLocation(), ordinal);
    const bool isPublic = placement.HasPublicSceneRepresentation();
    const bool dedicated = placement.HasDedicatedCollisionRepresentation();
    if (!isPublic && !dedicated) {
        return;
    }
    collisionPlacements_.push_back(placement);
    if (isPublic) {
        placements_.push_back(placement);
    }
    if (dedicated) {
        dedicatedCollisionPlacements_.push_back(placement);
    }
    // Has to run before the move below, while the placement still holds its mobils.
    placement.ForEachGenerationMobil([this](const CGameCtnBlockMobil* mobil) { installedMobils_.insert(mobil); });
    installationStream_.emplace_back(std::move(placement));
}

// The new placement takes an ordinal that no stream entry carries, and RemoveRetiredLogicalBlock
// recognises it by that. If ordinals 0 to 2 are already used, the first such start line gets 3. A
// block listed twice is added once, because the second insert reports false.
void ReplaySceneBlockPlacements::AppendLogicalStart(CGameCtnBlock& block,
                                                    std::unordered_set<const CGameCtnBlock*>& placed)
{
    const CGameCtnBlockInfo* info = block.BlockInfoRef();
    if (info == nullptr || !IsStartLine(info->RaceRole())) {
        return;
    }
    if (placed.insert(&block).second) {
        placements_.emplace_back(block, block.MobilLocation(), nextInstallationOrdinal_++);
    }
}

void ReplaySceneBlockPlacements::AppendPylonMobil(CGameCtnBlockMobil& mobil, const GmIso4& worldIso)
{
    ReplayScenePylonPlacement placement(mobil, worldIso, nextInstallationOrdinal_++);
    installedMobils_.insert(&mobil);
    pylonPlacements_.push_back(placement);
    installationStream_.emplace_back(std::move(placement));
}

// The walk goes on after a hit, so a mobil shared by several installations leaves all of them.
// Emptied entries stay in the stream as inactive ones, keeping its order and ordinals.
void ReplaySceneBlockPlacements::RemoveMobilFromScene(const CGameCtnBlockMobil* mobil)
{
    if (!installedMobils_.contains(mobil)) {
        return;
    }
    for (ReplaySceneInstallation& installation : installationStream_) {
        if (!installation.ContainsMobil(mobil)) {
            continue;
        }
        const ReplaySceneInstallationTag tag = installation.Tag();
        const ReplaySceneInstallationOrdinal ordinal = installation.InstallationOrdinal();
        if (!installation.RemoveMobil(mobil)) {
            continue;
        }
        if (tag == ReplaySceneInstallationTag::Block) {
            RemoveBlockOrdinal(ordinal, mobil, installation.IsActive());
        } else {
            std::erase_if(pylonPlacements_,
                          [ordinal](const ReplayScenePylonPlacement& p) { return p.InstallationOrdinal() == ordinal; });
        }
    }
}

// Here active is the state of the stream entry after its own removal; once it is false, the copies
// go from all three views. Otherwise a block that loses its public representation but keeps the
// dedicated one leaves placements_ and stays in the other two.
void ReplaySceneBlockPlacements::RemoveBlockOrdinal(ReplaySceneInstallationOrdinal ordinal,
                                                    const CGameCtnBlockMobil* mobil, bool active)
{
    const auto update = [&](std::vector<ReplaySceneBlockPlacement>& view, auto keeps) {
        std::erase_if(view, [&](ReplaySceneBlockPlacement& placement) {
            if (placement.InstallationOrdinal() != ordinal) {
                return false;
            }
            placement.RemoveMobilFromGeneration(mobil);
            return !active || !keeps(placement);
        });
    };
    update(placements_, [](const ReplaySceneBlockPlacement& p) { return p.HasPublicSceneRepresentation(); });
    update(collisionPlacements_, [](const ReplaySceneBlockPlacement& p) {
        return p.HasPublicSceneRepresentation() || p.HasDedicatedCollisionRepresentation();
    });
    update(dedicatedCollisionPlacements_,
           [](const ReplaySceneBlockPlacement& p) { return p.HasDedicatedCollisionRepresentation(); });
}

// Spares a placement whose ordinal is in the stream, even on an inactive entry; installed blocks
// leave through RemoveMobilFromScene instead.
void ReplaySceneBlockPlacements::RemoveRetiredLogicalBlock(const CGameCtnBlock* block)
{
    std::erase_if(placements_, [&](const ReplaySceneBlockPlacement& placement) {
        if (placement.Block() != block) {
            return false;
        }
        return std::none_of(installationStream_.begin(), installationStream_.end(),
                            [&placement](const ReplaySceneInstallation& installation) {
                                return installation.InstallationOrdinal() == placement.InstallationOrdinal();
                            });
    });
}

// The stream alone would not do, since logical start lines have no entry there.
bool ReplaySceneBlockPlacements::ReferencesBlock(const CGameCtnBlock* block) const
{
    if (block == nullptr) {
        return false;
    }
    const auto holds = [block](const std::vector<ReplaySceneBlockPlacement>& view) {
        return std::any_of(view.begin(), view.end(),
                           [block](const ReplaySceneBlockPlacement& p) { return p.Block() == block; });
    };
    return holds(placements_) || holds(collisionPlacements_) || holds(dedicatedCollisionPlacements_) ||
           std::any_of(installationStream_.begin(), installationStream_.end(),
                       [block](const ReplaySceneInstallation& installation) {
                           // Null for pylons and for entries that have become inactive.
                           const ReplaySceneBlockPlacement* placement = installation.BlockPlacement();
                           return placement != nullptr && placement->Block() == block;
                       });
}

// An assembly counts once however many pieces it has, while sub mobils count one by one: a block
// with a main asset, three sub mobil assets and two helper pieces adds 1, 3 and 1.
ReplaySceneModelCounts ReplaySceneBlockPlacements::ModelCounts() const
{
    ReplaySceneModelCounts counts;
    for (const ReplaySceneBlockPlacement& placement : placements_) {
        if (placement.IsSuppressed()) {
            continue;
        }
        if (placement.IsClip()) {
            counts.clipAssemblies += placement.ClipAssetPlacements().empty() ? 0 : 1;
            continue;
        }
        counts.placedBlocks += placement.MainAssetPlacement() ? 1 : 0;
        counts.blockSubMobils += static_cast<u32>(placement.SubMobilAssetPlacements().size());
        counts.helperAssemblies += placement.HelperAssetPlacements().empty() ? 0 : 1;
        counts.checkpointTriggers += placement.CheckpointTriggerAssetPlacement() ? 1 : 0;
    }
    counts.pylons = static_cast<u32>(pylonPlacements_.size());
    return counts;
}

// After populating, logical start lines follow the installed blocks in placements_, so an
// installed start line wins.
std::optional<GmIso4> ReplaySceneBlockPlacements::FirstSurvivingStartLineSpawn() const
{
    for (const ReplaySceneBlockPlacement& placement : placements_) {
        if (placement.IsStartLine()) {
            return placement.BlockSpawnIso();
        }
    }
    return std::nullopt;
}

// Takes the first entry in the order the list was set; authoredOrdinal is not compared.
std::optional<GmIso4> ReplaySceneBlockPlacements::FirstRetainedLogicalStartLineSpawn() const
{
    if (retainedLogicalStartPlacements_.empty()) {
        return std::nullopt;
    }
    return retainedLogicalStartPlacements_.front().spawnLocation;
}

std::optional<GmIso4> ReplaySceneBlockPlacements::FirstStartLineSpawn() const
{
    if (std::optional<GmIso4> surviving = FirstSurvivingStartLineSpawn()) {
        return surviving;
    }
    return FirstRetainedLogicalStartLineSpawn();
}
