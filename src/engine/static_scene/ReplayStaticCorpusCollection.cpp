/*
 * Builds corpora from the selected models of a scene, registers them in a collision zone and
 * answers checkpoint questions by scanning them in model order. Building comes first, since
 * installation, hooks and lookups work on whatever the list holds at that moment. A map split into
 * ordinary and dedicated collections is put back into one sequence by the free function at the
 * end, which relies on the installation order each corpus received when built.
 */
#include "engine/static_scene/ReplayStaticCorpusCollection.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <new>

namespace static_corpus_collection_detail {

bool IsSelected(const StaticSceneModel& model, ReplayStaticCorpusModelSelection selection)
{
    const bool dedicated = model.Purpose() == StaticScenePurpose::DedicatedInitialCollision;
    switch (selection) {
    case ReplayStaticCorpusModelSelection::ExcludeDedicatedInitialCollision:
        return !dedicated;
    case ReplayStaticCorpusModelSelection::DedicatedInitialCollisionOnly:
        return dedicated;
    case ReplayStaticCorpusModelSelection::All:
        break;
    }
    // Reached for All and also for a value outside the enumeration, which therefore selects every
    // model.
    return true;
}

}  // namespace static_corpus_collection_detail

bool ReplayStaticCorpusCollection::BuildFromModels(const StaticSceneModelCollection& models,
                                                   ReplayStaticCorpusModelSelection selection)
{
    // The old corpora go before new ones are made, so pointers from CorpusAt do not survive a
    // rebuild.
    Clear();
    try {
        const std::vector<StaticSceneModel>& list = models.Models();
        corpuses_.reserve(list.size());
        for (u32 i = 0; i < list.size(); ++i) {
            if (!static_corpus_collection_detail::IsSelected(list[i], selection)) {
                continue;
            }
            auto corpus = std::make_unique<ReplayStaticCorpus>();
            // The order passed is the index in the full model list, counting skipped models. With
            // models ordinary, dedicated, ordinary, one collection gets orders 0 and 2 and the
            // other gets 1, which lets them be merged later.
            if (!corpus->Configure(list[i], i)) {
                Clear();
                return false;
            }
            corpuses_.push_back(std::move(corpus));
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

bool ReplayStaticCorpusCollection::InstallIntoZone(CHmsCollisionManager::SZone& zone)
{
    for (const std::unique_ptr<ReplayStaticCorpus>& corpus : corpuses_) {
        corpus->InstallIntoZone(zone);
    }
    zone.UpdateStaticCollisionTrees();
    return true;
}

const GmIso4* ReplayStaticCorpusCollection::SpawnIsoForCheckpointBlock(const CGameCtnBlock* block) const
{
    for (const std::unique_ptr<ReplayStaticCorpus>& corpus : corpuses_) {
        if (const GmIso4* spawn = corpus->SpawnIsoForCheckpointBlock(block)) {
            return spawn;
        }
    }
    return nullptr;
}

u32 ReplayStaticCorpusCollection::RaceBlockIdForCheckpointBlock(const CGameCtnBlock* block) const
{
    for (const std::unique_ptr<ReplayStaticCorpus>& corpus : corpuses_) {
        // Zero means no id here, so the search goes on past a corpus that answers 0.
        if (const u32 id = corpus->RaceBlockIdForCheckpointBlock(block); id != 0) {
            return id;
        }
    }
    return 0;
}

u32 ReplayStaticCorpusCollection::CheckpointCount() const
{
    u32 count = 0;
    for (const std::unique_ptr<ReplayStaticCorpus>& corpus : corpuses_) {
        count += corpus->IsCheckpoint() ? 1 : 0;
    }
    return count;
}

std::optional<u32> ReplayStaticCorpusCollection::CheckpointSlotForBlock(const CGameCtnBlock* block) const
{
    // Counts checkpoints only: in the list plain, checkpoint A, plain, checkpoint B, a block owned
    // by B gets slot 1.
    u32 slot = 0;
    for (const std::unique_ptr<ReplayStaticCorpus>& corpus : corpuses_) {
        if (!corpus->IsCheckpoint()) {
            continue;
        }
        if (corpus->OwnsCheckpointBlock(block)) {
            return slot;
        }
        ++slot;
    }
    return std::nullopt;
}

u32 ReplayStaticCorpusCollection::InstallRaceTriggerHooks(ReplayCheckpointContactObserver* observer)
{
    u32 installed = 0;
    for (const std::unique_ptr<ReplayStaticCorpus>& corpus : corpuses_) {
        installed += corpus->InstallRaceTriggerHook(observer);
    }
    return installed;
}

bool InstallReplaySceneCollisionCorpuses(ReplayStaticCorpusCollection& staticCorpuses,
                                         ReplayDedicatedCollisionCorpusCollection& dedicatedCorpuses,
                                         CHmsCollisionManager::SZone& zone)
{
    u32 i = 0;
    u32 j = 0;
    while (i < staticCorpuses.Count() || j < dedicatedCorpuses.Count()) {
        ReplayStaticCorpus* s = staticCorpuses.CorpusAt(i);
        ReplayStaticCorpus* d = dedicatedCorpuses.CorpusAt(j);
        // The loop condition leaves at least one side non-null, so s is valid when d is null.
        // Orders 0 and 2 against 1 install as 0, 1, 2.
        if (d == nullptr || (s != nullptr && s->InstallationOrder() < d->InstallationOrder())) {
            s->InstallIntoZone(zone);
            ++i;
        } else {
            d->InstallIntoZone(zone);
            ++j;
        }
    }
    zone.UpdateStaticCollisionTrees();
    return true;
}
