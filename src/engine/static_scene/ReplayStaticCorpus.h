#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/static_scene/CGameCtnReplayCheckpointTrigger.h"
#include "engine/static_scene/ReplayStaticCorpusBody.h"
#include "engine/static_scene/StaticScenePurpose.h"

#include <optional>

class CGameCtnBlock;
class StaticSceneModel;
class ReplayCheckpointContactObserver;

// One static model as a body of the map: its physics, its role and its
// place in the model order, and for a checkpoint trigger the race's owner
// of it. Every such corpus is collision-static, so its surfaces go into its
// group's static tree.
class ReplayStaticCorpus {
public:
    using RaceCheckpointIdentity = CGameCtnReplayCheckpointTrigger::RaceCheckpointIdentity;

    ReplayStaticCorpus() = default;
    ReplayStaticCorpus(const ReplayStaticCorpus&) = delete;
    ReplayStaticCorpus& operator=(const ReplayStaticCorpus&) = delete;
    ~ReplayStaticCorpus();

    // Instantiates the model at its transform, with its item properties
    // (made collision-static for a trigger) or else the block-mobil
    // defaults. False when the model's solid gives no collision tree.
    bool Configure(const StaticSceneModel& model, u32 installationOrder = 0);
    void InstallIntoZone(CHmsCollisionManager::SZone& zone);
    // Leaves every zone and releases the solid.
    void DetachFromWorld();

    // 1 when the trigger hook was newly installed on this corpus: a
    // checkpoint trigger gets a fresh owner reporting to observer, its item
    // is attached to that owner and its tree made collidable. Throws
    // std::logic_error when the item still belongs to another mobil.
    u32 InstallRaceTriggerHook(ReplayCheckpointContactObserver* observer);

    // The stored spawn when the trigger owns the block, else null.
    const GmIso4* SpawnIsoForCheckpointBlock(const CGameCtnBlock* block) const;
    // The identity's race block id when the trigger owns the block, else 0.
    u32 RaceBlockIdForCheckpointBlock(const CGameCtnBlock* block) const;
    bool IsCheckpoint() const;
    bool OwnsCheckpointBlock(const CGameCtnBlock* block) const;
    bool IsRaceTriggerMobil() const { return purpose_ == StaticScenePurpose::CheckpointTrigger; }

    bool OwnsTreeInAncestry(const CPlugTree* tree) const { return body_.OwnsTreeInAncestry(tree); }
    u32 InstallationOrder() const { return installationOrder_; }
    StaticScenePurpose Purpose() const { return purpose_; }
    const std::optional<RaceCheckpointIdentity>& CheckpointIdentity() const { return checkpointIdentity_; }
    const CGameCtnReplayCheckpointTrigger& CheckpointTrigger() const { return checkpointTrigger_; }
    CHmsItem& Item() { return body_.Item(); }
    const CHmsItem& Item() const { return body_.Item(); }
    CHmsCorpus& Corpus() { return body_.Corpus(); }
    const CHmsCorpus& Corpus() const { return body_.Corpus(); }

private:
    ReplayStaticCorpusBody body_;
    CGameCtnReplayCheckpointTrigger checkpointTrigger_;
    StaticScenePurpose purpose_ = StaticScenePurpose::PlacedBlock;
    std::optional<RaceCheckpointIdentity> checkpointIdentity_;
    std::optional<GmIso4> checkpointSpawnIso_;
    u32 installationOrder_ = 0;
};
