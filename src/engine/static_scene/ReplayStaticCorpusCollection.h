#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/static_scene/ReplayStaticCorpus.h"

#include <memory>
#include <optional>
#include <vector>

class CGameCtnBlock;
class ReplayCheckpointContactObserver;
class StaticSceneModelCollection;

enum class ReplayStaticCorpusModelSelection : u32 {
    All = 0,
    ExcludeDedicatedInitialCollision = 1,
    DedicatedInitialCollisionOnly = 2,
};

// The static corpora of a map, in model order. The ordinary collection is
// also the race's checkpoint course.
class ReplayStaticCorpusCollection {
public:
    ReplayStaticCorpusCollection() = default;
    ReplayStaticCorpusCollection(const ReplayStaticCorpusCollection&) = delete;
    ReplayStaticCorpusCollection& operator=(const ReplayStaticCorpusCollection&) = delete;

    // Destroys every corpus; each leaves its zones.
    void Clear() { corpuses_.clear(); }
    // One corpus per selected model, its installation order the model's
    // index. False, with the collection empty, when a model's solid gives
    // no collision tree or memory runs out.
    bool BuildFromModels(const StaticSceneModelCollection& models,
                         ReplayStaticCorpusModelSelection selection = ReplayStaticCorpusModelSelection::All);
    // Registers every corpus in order, then builds the static trees once.
    bool InstallIntoZone(CHmsCollisionManager::SZone& zone);

    u32 Count() const { return static_cast<u32>(corpuses_.size()); }
    // Null past the end.
    ReplayStaticCorpus* CorpusAt(u32 index) const
    {
        return index < corpuses_.size() ? corpuses_[index].get() : nullptr;
    }

    // ---- the checkpoint course ----
    const GmIso4* SpawnIsoForCheckpointBlock(const CGameCtnBlock* block) const;
    u32 RaceBlockIdForCheckpointBlock(const CGameCtnBlock* block) const;
    u32 CheckpointCount() const;
    // The checkpoints are numbered 0, 1, 2, ... in model order; empty for a
    // block no checkpoint owns.
    std::optional<u32> CheckpointSlotForBlock(const CGameCtnBlock* block) const;
    // The number of hooks newly installed.
    u32 InstallRaceTriggerHooks(ReplayCheckpointContactObserver* observer);

private:
    std::vector<std::unique_ptr<ReplayStaticCorpus>> corpuses_;
};

// A map's dedicated initial-collision corpora, kept apart from the others.
class ReplayDedicatedCollisionCorpusCollection {
public:
    void Clear() { corpuses_.Clear(); }
    bool BuildFromModels(const StaticSceneModelCollection& models)
    {
        return corpuses_.BuildFromModels(models, ReplayStaticCorpusModelSelection::DedicatedInitialCollisionOnly);
    }
    u32 Count() const { return corpuses_.Count(); }
    ReplayStaticCorpus* CorpusAt(u32 index) const { return corpuses_.CorpusAt(index); }

private:
    ReplayStaticCorpusCollection corpuses_;
};

// Registers both collections' corpora merged by installation order (a
// dedicated one first on equal orders), so that ids, group lists and static
// records follow the model collection; then builds the static trees once.
bool InstallReplaySceneCollisionCorpuses(ReplayStaticCorpusCollection& staticCorpuses,
                                         ReplayDedicatedCollisionCorpusCollection& dedicatedCorpuses,
                                         CHmsCollisionManager::SZone& zone);
