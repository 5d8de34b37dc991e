/*
 * Records one block's mobils, block info and race data at construction, then answers which static
 * solids the scene should place for it. The asset queries go through PlacementOf, which gives
 * nothing for an absent mobil or an unresolved asset, so their results hold only placements with
 * an asset. IsMainMotionBound decides whether the main mobil counts as public scene geometry or as
 * dedicated collision. RemoveMobilFromGeneration can later take mobils out of the record, and the
 * queries then work with what is left.
 */
#include "engine/static_scene/ReplaySceneBlockPlacement.h"

#include "engine/core/math/GmMat3.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/scene/mobil/CSceneObjectLink.h"

#include <algorithm>

namespace replay_scene_block_placement_detail {

// Specified is weaker than resolved: a mobil can pass this test while PlacementOf still returns
// nothing because its asset was never resolved.
bool HasSpecifiedAsset(const CGameCtnBlockMobil* mobil)
{
    return mobil != nullptr && mobil->StaticSolidAsset().IsSpecified();
}

// Null for an absent mobil or one never resolved.
StaticSolidAssetHandle AssetOf(const CGameCtnBlockMobil* mobil)
{
    return mobil != nullptr ? mobil->StaticSolidAsset().Asset() : nullptr;
}

std::optional<ReplaySceneAssetPlacement> PlacementOf(const CGameCtnBlockMobil* mobil,
                                                     StaticSolidMaterialVariant variant)
{
    StaticSolidAssetHandle asset = AssetOf(mobil);
    if (!asset) {
        return std::nullopt;
    }
    // The relative transform stays empty here; only ClipAssetPlacements fills it in afterwards.
    return ReplaySceneAssetPlacement{std::move(asset), variant, std::nullopt};
}

}  // namespace replay_scene_block_placement_detail

ReplaySceneBlockPlacement::ReplaySceneBlockPlacement(CGameCtnBlock& block, const GmIso4& worldIso,
                                                     ReplaySceneInstallationOrdinal ordinal)
    : block_(&block), worldIso_(worldIso), installationOrdinal_(ordinal)
{
    mainMobil_.MwSetNod(block.MainMobil());
    helperMobil_.MwSetNod(block.HelperMobil());
    triggerMobil_.MwSetNod(block.TriggerMobil());
    subMobils_ = block.SubMobils();
    clipSourceMobils_ = block.ClipSourceMobils();
    const CGameCtnBlockInfo* info = block.BlockInfoRef();
    // A block without info is accepted: it gets no helper sources, is no start line and keeps the
    // default checkpoint identity.
    if (info != nullptr) {
        familyHelperMobilSource_.MwSetNod(info->FamilyHelperMobilSource(block.UsesGroundMobilSize()));
        commonHelperMobilSource_.MwSetNod(info->CommonHelperMobilSource());
    }
    // When both remaps are in use, Replacement wins over DecorationSkin.
    if (block.UsesReplacementMaterialRemap()) {
        materialVariant_ = StaticSolidMaterialVariant::Replacement;
    } else if (block.UsesDecorationSkinMaterialRemap()) {
        materialVariant_ = StaticSolidMaterialVariant::DecorationSkin;
    }
    suppressed_ = block.IsSuppressed();
    clip_ = block.GetType() == EBlockType::Clip;
    startLine_ = info != nullptr && ::IsStartLine(info->RaceRole());
    collectionSquareSize_ = block.CollectionSquareSize();
    if (info != nullptr) {
        // Shifted by one so that 0 can mean "no instance id": instance 0 becomes 1 and instance 7
        // becomes 8.
        const u32 raceBlockId = block.BlockInstanceId() ? block.BlockInstanceId()->Value() + 1 : 0;
        checkpointIdentity_ =
            RaceCheckpointIdentity::FromRaceBlock(info->RaceRole(), raceBlockId, info->RespawnUsesCurrentTransform());
    }
    blockSpawnIso_ = block.SpawnLocation(0, 0);
}

// Looks at the main, helper, trigger and sub-mobils only; the clip and helper source mobils do not
// count as part of the generation.
bool ReplaySceneBlockPlacement::ContainsMobilGeneration(const CGameCtnBlockMobil* mobil) const
{
    // Null has to be turned away first, since an empty slot also yields null and would pass for a
    // match.
    if (mobil == nullptr) {
        return false;
    }
    return mainMobil_.Get() == mobil || helperMobil_.Get() == mobil || triggerMobil_.Get() == mobil ||
           std::any_of(subMobils_.begin(), subMobils_.end(), [mobil](const auto& sub) { return sub.Get() == mobil; });
}

bool ReplaySceneBlockPlacement::RemoveMobilFromGeneration(const CGameCtnBlockMobil* mobil)
{
    if (mobil == nullptr) {
        return false;
    }
    // Tests every slot without stopping at the first hit, so a mobil held in several of them is
    // removed from all.
    bool removed = false;
    if (mainMobil_.Get() == mobil) {
        mainMobil_.Clear();
        removed = true;
    }
    if (helperMobil_.Get() == mobil) {
        helperMobil_.Clear();
        // The two sources are used only on behalf of the helper mobil, so they go with it.
        familyHelperMobilSource_.Clear();
        commonHelperMobilSource_.Clear();
        removed = true;
    }
    if (triggerMobil_.Get() == mobil) {
        triggerMobil_.Clear();
        removed = true;
    }
    removed |= std::erase_if(subMobils_, [mobil](const auto& sub) { return sub.Get() == mobil; }) != 0;
    return removed;
}

// A helper or clip sources alone do not count here, though HasPublicSceneRepresentation does
// consider them.
bool ReplaySceneBlockPlacement::HasSceneProducingMobils() const
{
    return mainMobil_ || triggerMobil_ ||
           std::any_of(subMobils_.begin(), subMobils_.end(), [](const auto& sub) { return static_cast<bool>(sub); });
}

// All conditions must hold together: the motion moves the mobil, its collision stays at the
// initial transform, and the initial item properties are known. The dedicated collision queries
// rest on this.
bool ReplaySceneBlockPlacement::IsMainMotionBound() const
{
    return mainMobil_ && mainMobil_->DoesMotionChangeLocations() &&
           mainMobil_->ReplayCollisionUsesInitialTransform() && mainMobil_->InitialItemProperties().has_value();
}

bool ReplaySceneBlockPlacement::HasPublicSceneRepresentation() const
{
    namespace d = replay_scene_block_placement_detail;
    // A motion-bound main mobil is left out here and reported by
    // HasDedicatedCollisionRepresentation instead.
    if (mainMobil_ && !IsMainMotionBound() && d::HasSpecifiedAsset(mainMobil_.Get())) {
        return true;
    }
    if (std::any_of(subMobils_.begin(), subMobils_.end(),
                    [](const auto& sub) { return d::HasSpecifiedAsset(sub.Get()); })) {
        return true;
    }
    // The helper mobil only switches its sources on; the assets tested are those of the family and
    // common sources.
    if (helperMobil_ && (d::HasSpecifiedAsset(familyHelperMobilSource_.Get()) ||
                         d::HasSpecifiedAsset(commonHelperMobilSource_.Get()))) {
        return true;
    }
    if (std::any_of(clipSourceMobils_.begin(), clipSourceMobils_.end(),
                    [](const auto& clip) { return d::HasSpecifiedAsset(clip.Get()); })) {
        return true;
    }
    // A start line counts as represented even when none of its mobils names an asset.
    return startLine_;
}

bool ReplaySceneBlockPlacement::HasDedicatedCollisionRepresentation() const
{
    return IsMainMotionBound() && replay_scene_block_placement_detail::HasSpecifiedAsset(mainMobil_.Get());
}

// Helper and clip assemblies use Base in place of the BlockMobil variant; the other variants pass
// through unchanged. Main, sub-mobil and trigger placements use materialVariant_ directly.
StaticSolidMaterialVariant ReplaySceneBlockPlacement::AssemblyVariant() const
{
    return materialVariant_ == StaticSolidMaterialVariant::BlockMobil ? StaticSolidMaterialVariant::Base
                                                                      : materialVariant_;
}

// Also filled for a motion-bound mobil, so a caller has to look at
// DedicatedCollisionAssetPlacement first to avoid placing the same asset twice.
std::optional<ReplaySceneAssetPlacement> ReplaySceneBlockPlacement::MainAssetPlacement() const
{
    return replay_scene_block_placement_detail::PlacementOf(mainMobil_.Get(), materialVariant_);
}

std::vector<ReplaySceneAssetPlacement> ReplaySceneBlockPlacement::SubMobilAssetPlacements() const
{
    std::vector<ReplaySceneAssetPlacement> placements;
    for (const CGameCtnBlockMobilRef& sub : subMobils_) {
        // Sub-mobils without an asset are left out silently, so positions in the result need not
        // match those in subMobils_.
        if (auto placement = replay_scene_block_placement_detail::PlacementOf(sub.Get(), materialVariant_)) {
            placements.push_back(std::move(*placement));
        }
    }
    return placements;
}

std::optional<ReplaySceneAssetPlacement> ReplaySceneBlockPlacement::DedicatedCollisionAssetPlacement() const
{
    if (!IsMainMotionBound()) {
        return std::nullopt;
    }
    return replay_scene_block_placement_detail::PlacementOf(mainMobil_.Get(), materialVariant_);
}

std::optional<CHmsItem::Properties> ReplaySceneBlockPlacement::DedicatedCollisionProperties() const
{
    // Repeats the first tests of IsMainMotionBound and returns the optional that its last test
    // looks at, so a value is present exactly when the main mobil is motion-bound.
    if (!mainMobil_ || !mainMobil_->DoesMotionChangeLocations() || !mainMobil_->ReplayCollisionUsesInitialTransform()) {
        return std::nullopt;
    }
    return mainMobil_->InitialItemProperties();
}

std::vector<ReplaySceneAssetPlacement> ReplaySceneBlockPlacement::HelperAssetPlacements() const
{
    std::vector<ReplaySceneAssetPlacement> placements;
    if (!helperMobil_) {
        return placements;
    }
    // The family source comes before the common one, and either may be missing without affecting
    // the other.
    for (const CGameCtnBlockMobilRef& source : {familyHelperMobilSource_, commonHelperMobilSource_}) {
        if (auto placement = replay_scene_block_placement_detail::PlacementOf(source.Get(), AssemblyVariant())) {
            placements.push_back(std::move(*placement));
        }
    }
    return placements;
}

std::vector<ReplaySceneAssetPlacement> ReplaySceneBlockPlacement::ClipAssetPlacements() const
{
    std::vector<ReplaySceneAssetPlacement> placements;
    // Side is the position in clipSourceMobils_, not in the result. If only the third source has
    // an asset, the result holds one placement, still with the transform of side 2.
    for (u32 side = 0; side < clipSourceMobils_.size(); ++side) {
        if (auto placement =
                replay_scene_block_placement_detail::PlacementOf(clipSourceMobils_[side].Get(), AssemblyVariant())) {
            placement->relativeTransform = ClipSideTransform(side, collectionSquareSize_);
            placements.push_back(std::move(*placement));
        }
    }
    return placements;
}

std::optional<ReplaySceneAssetPlacement> ReplaySceneBlockPlacement::CheckpointTriggerAssetPlacement() const
{
    // Without initial item properties the trigger gives no placement, even if its asset is
    // resolved.
    if (!triggerMobil_ || !triggerMobil_->InitialItemProperties().has_value()) {
        return std::nullopt;
    }
    return replay_scene_block_placement_detail::PlacementOf(triggerMobil_.Get(), materialVariant_);
}

CHmsItem::Properties ReplaySceneBlockPlacement::CheckpointTriggerProperties() const
{
    if (!triggerMobil_) {
        return {};
    }
    // The recorded initial properties come first, then those of the live physics item, and default
    // ones if there is neither.
    if (triggerMobil_->InitialItemProperties().has_value()) {
        return *triggerMobil_->InitialItemProperties();
    }
    const CHmsItem* item = triggerMobil_->HmsItem();
    return item != nullptr ? item->GetProperties() : CHmsItem::Properties{};
}

std::optional<GmIso4> ReplaySceneBlockPlacement::CheckpointTriggerWorldIso() const
{
    // The main mobil is needed as well, because the trigger's offset is stored in the links of
    // that mobil.
    if (!mainMobil_ || !triggerMobil_) {
        return std::nullopt;
    }
    for (const CMwNodRef<CSceneObjectLink>& link : mainMobil_->Links()) {
        if (!link || link->Object() != triggerMobil_.Get()) {
            continue;
        }
        GmIso4 world;
        // The first link that leads to the trigger decides: its relative location is combined with
        // the block's world transform. With no such link the trigger sits at the block's own
        // location.
        world.SetMult(link->RelativeLocation(), worldIso_);
        return world;
    }
    return worldIso_;
}

// Each side starts at another corner of the square and turns to match. For a square size of 32,
// side 2 gives a half turn and the translation (32, 0, 32), so a point at x 5, z 0 lands at x 27,
// z 32, back within the square.
std::optional<GmIso4> ReplaySceneBlockPlacement::ClipSideTransform(u32 side, float squareSize)
{
    struct Side {
        float x;
        float z;
        u32 quarterTurns;
    };
    const Side sides[] = {{0.0f, 0.0f, 0}, {squareSize, 0.0f, 3}, {squareSize, squareSize, 2}, {0.0f, squareSize, 1}};
    // Guards the table access below; a side past the fourth gets no transform.
    if (side >= 4) {
        return std::nullopt;
    }
    GmIso4 transform;
    transform.rotation.SetRotateQuarterY(sides[side].quarterTurns);
    transform.translation = {sides[side].x, 0.0f, sides[side].z};
    return transform;
}
