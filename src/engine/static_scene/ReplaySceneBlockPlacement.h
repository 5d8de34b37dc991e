#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/game/block/BlockMobilRef.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/resources/static_solid/StaticSolidMaterialVariant.h"
#include "engine/static_scene/CGameCtnReplayCheckpointTrigger.h"
#include "engine/static_scene/ReplaySceneAssetPlacement.h"

#include <array>
#include <optional>
#include <vector>

class CGameCtnBlock;

// Identifies one installation (a block or a pylon part) of one map.
using ReplaySceneInstallationOrdinal = u64;

// One placed block as the static scene sees it: the mobils it was built
// from (its own counted references) and what it captured of its block and
// block info. The block is not owned and must outlive the placement.
class ReplaySceneBlockPlacement {
public:
    using RaceCheckpointIdentity = CGameCtnReplayCheckpointTrigger::RaceCheckpointIdentity;

    ReplaySceneBlockPlacement(CGameCtnBlock& block, const GmIso4& worldIso, ReplaySceneInstallationOrdinal ordinal);

    CGameCtnBlock* Block() const { return block_; }
    const GmIso4& WorldIso() const { return worldIso_; }
    ReplaySceneInstallationOrdinal InstallationOrdinal() const { return installationOrdinal_; }
    bool IsSuppressed() const { return suppressed_; }
    bool IsClip() const { return clip_; }
    bool IsStartLine() const { return startLine_; }
    StaticSolidMaterialVariant MaterialVariant() const { return materialVariant_; }
    const RaceCheckpointIdentity& CheckpointIdentity() const { return checkpointIdentity_; }
    const GmIso4& BlockSpawnIso() const { return blockSpawnIso_; }

    // The main, helper or trigger mobil, or a sub mobil.
    bool ContainsMobilGeneration(const CGameCtnBlockMobil* mobil) const;
    // Each mobil ContainsMobilGeneration answers true for.
    template <typename Visit>
    void ForEachGenerationMobil(Visit&& visit) const
    {
        for (const CGameCtnBlockMobilRef* mobil : {&mainMobil_, &helperMobil_, &triggerMobil_}) {
            if (mobil->Get() != nullptr) {
                visit(mobil->Get());
            }
        }
        for (const CGameCtnBlockMobilRef& sub : subMobils_) {
            if (sub.Get() != nullptr) {
                visit(sub.Get());
            }
        }
    }
    // Removing the helper also drops both helper sources.
    bool RemoveMobilFromGeneration(const CGameCtnBlockMobil* mobil);
    bool HasSceneProducingMobils() const;
    bool HasPublicSceneRepresentation() const;
    bool HasDedicatedCollisionRepresentation() const;

    std::optional<ReplaySceneAssetPlacement> MainAssetPlacement() const;
    std::vector<ReplaySceneAssetPlacement> SubMobilAssetPlacements() const;
    std::optional<ReplaySceneAssetPlacement> DedicatedCollisionAssetPlacement() const;
    std::optional<CHmsItem::Properties> DedicatedCollisionProperties() const;
    std::vector<ReplaySceneAssetPlacement> HelperAssetPlacements() const;
    std::vector<ReplaySceneAssetPlacement> ClipAssetPlacements() const;
    std::optional<ReplaySceneAssetPlacement> CheckpointTriggerAssetPlacement() const;
    CHmsItem::Properties CheckpointTriggerProperties() const;
    std::optional<GmIso4> CheckpointTriggerWorldIso() const;

    // The place of a clip's side piece: empty for side 4 and above.
    static std::optional<GmIso4> ClipSideTransform(u32 side, float squareSize);

private:
    bool IsMainMotionBound() const;
    // BlockMobil becomes Base for the assembled pieces.
    StaticSolidMaterialVariant AssemblyVariant() const;

    CGameCtnBlock* block_;
    GmIso4 worldIso_;
    ReplaySceneInstallationOrdinal installationOrdinal_ = 0;
    CGameCtnBlockMobilRef mainMobil_;
    CGameCtnBlockMobilRef helperMobil_;
    CGameCtnBlockMobilRef triggerMobil_;
    std::vector<CGameCtnBlockMobilRef> subMobils_;
    CGameCtnBlockMobilRef familyHelperMobilSource_;
    CGameCtnBlockMobilRef commonHelperMobilSource_;
    std::array<CGameCtnBlockMobilRef, 4> clipSourceMobils_;
    StaticSolidMaterialVariant materialVariant_ = StaticSolidMaterialVariant::BlockMobil;
    bool suppressed_ = false;
    bool clip_ = false;
    bool startLine_ = false;
    float collectionSquareSize_ = 32.0f;
    RaceCheckpointIdentity checkpointIdentity_;
    GmIso4 blockSpawnIso_;
};
