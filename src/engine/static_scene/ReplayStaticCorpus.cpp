/*
 * Turns a static scene model into a physics body, puts it into a collision zone and, for
 * checkpoint triggers, links it to the race. Configure comes first, since the trigger hook relies
 * on the purpose and identity it stores. The block queries then go through the checkpoint trigger
 * to decide ownership.
 */
#include "engine/static_scene/ReplayStaticCorpus.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/static_scene/CGameCtnReplayCheckpointMobil.h"
#include "engine/static_scene/StaticSceneModel.h"

ReplayStaticCorpus::~ReplayStaticCorpus()
{
    DetachFromWorld();
}

bool ReplayStaticCorpus::Configure(const StaticSceneModel& model, u32 installationOrder)
{
    // On failure the purpose, order and checkpoint fields keep their earlier values.
    if (!body_.ConstructStaticMobil(model.Prototype(), model.WorldIso())) {
        return false;
    }
    purpose_ = model.Purpose();
    installationOrder_ = installationOrder;
    CHmsItem& item = body_.Item();
    if (model.ItemProperties()) {
        item.SetProperties(*model.ItemProperties());
        // Set after SetProperties, so that the model's own properties cannot override it.
        if (purpose_ == StaticScenePurpose::CheckpointTrigger) {
            item.SetIsCollisionStatic(true);
        }
    } else {
        item.ApplyBlockMobilDefaults();
    }
    checkpointIdentity_ = model.CheckpointIdentity();
    checkpointSpawnIso_ = model.CheckpointSpawnIso();
    return true;
}

void ReplayStaticCorpus::InstallIntoZone(CHmsCollisionManager::SZone& zone)
{
    zone.AddCorpus(&body_.Corpus());
}

// The corpus leaves the world before its item gives up the solid.
void ReplayStaticCorpus::DetachFromWorld()
{
    body_.Corpus().DetachFromWorld();
    body_.Item().SetSolid(nullptr);
}

u32 ReplayStaticCorpus::InstallRaceTriggerHook(ReplayCheckpointContactObserver* observer)
{
    if (!IsRaceTriggerMobil() || !checkpointIdentity_) {
        return 0;
    }
    checkpointTrigger_.PrepareOwner(*checkpointIdentity_, observer);
    CGameCtnReplayCheckpointMobil* owner = checkpointTrigger_.MobilOwner();
    CHmsItem& item = body_.Item();
    // Read before the attach below, which would otherwise make every call look already installed.
    const bool alreadyInstalled = owner != nullptr && item.SceneMobilOwner() == owner;
    if (owner != nullptr) {
        owner->AttachTriggerPhysicsItem(item);
    }
    body_.MarkCollisionTreeAsTrigger();
    return alreadyInstalled ? 0 : 1;
}

const GmIso4* ReplayStaticCorpus::SpawnIsoForCheckpointBlock(const CGameCtnBlock* block) const
{
    if (!checkpointSpawnIso_ || checkpointTrigger_.OwnsBlock(block) == 0) {
        return nullptr;
    }
    return &*checkpointSpawnIso_;
}

// 0 stands for a block this trigger does not own.
u32 ReplayStaticCorpus::RaceBlockIdForCheckpointBlock(const CGameCtnBlock* block) const
{
    return checkpointTrigger_.OwnsBlock(block) != 0 ? checkpointTrigger_.Identity().raceBlockId : 0;
}

bool ReplayStaticCorpus::IsCheckpoint() const
{
    return checkpointIdentity_ && checkpointIdentity_->raceRole == BlockRaceRole::Checkpoint;
}

// Stricter than the two lookups above: a trigger with another race role answers false even for its
// own block.
bool ReplayStaticCorpus::OwnsCheckpointBlock(const CGameCtnBlock* block) const
{
    return IsCheckpoint() && checkpointTrigger_.OwnsBlock(block) != 0;
}
