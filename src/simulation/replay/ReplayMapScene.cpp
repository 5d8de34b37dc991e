/*
 * Keeps one map ready for repeated simulation runs. A scene is filled by PreloadChallenge and
 * InstallModels, or by ClonePreparedFrom, and switched on by Activate; SelectCollisionZone then
 * builds the corpora on first need, installs them in the scene's own zone and binds the race for
 * each run. The flags ready_ and stationaryCorpusesInstalled_ record how far this has come. The
 * zone uses the corpora and the corpora use the models' solids, so Empty clears them in that
 * order.
 */
#include "simulation/replay/ReplayMapScene.h"

#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"

#include <new>

namespace replay_map_scene_detail {

// Models hold their solids as prototypes that are never copied by accident;
// a clone's models share the same solids.
StaticSceneModelCollection ShareModels(const StaticSceneModelCollection& source)
{
    // Each model is rebuilt around the same solid and its other data is carried over piece by
    // piece. A new property of StaticSceneModel must be added here too, or clones will lose it.
    StaticSceneModelCollection copy;
    // Reserve and Add report failure as false. Turning that into bad_alloc lets ClonePreparedFrom
    // handle it in the same catch as its other copies.
    if (!copy.Reserve(static_cast<u32>(source.Models().size()))) {
        throw std::bad_alloc();
    }
    for (const StaticSceneModel& model : source.Models()) {
        StaticSceneModel shared(StaticSolidPrototype(model.Prototype().Solid()), model.WorldIso(), model.Purpose());
        shared.SetProvenance(model.Provenance());
        if (model.ItemProperties()) {
            shared.SetItemProperties(*model.ItemProperties());
        }
        if (model.CheckpointIdentity()) {
            shared.SetCheckpoint(*model.CheckpointIdentity(), model.CheckpointSpawnIso());
        }
        if (!copy.Add(std::move(shared))) {
            throw std::bad_alloc();
        }
    }
    // The mark travels with the copy, so a clone of an incomplete scene also gets
    // MissingModelSources when it builds its corpora.
    if (!source.IsComplete()) {
        copy.MarkIncomplete(source.MissingModel());
    }
    return copy;
}

}  // namespace replay_map_scene_detail

ReplayMapScene::~ReplayMapScene()
{
    persistentCollisionZone_.Reset();
}

// The generation counter is deliberately absent here: it keeps counting, so a number given out
// before is not used again for a later installation.
void ReplayMapScene::Empty()
{
    persistentCollisionZone_.Reset();
    staticCorpuses_.Clear();
    dedicatedCollisionCorpuses_.Clear();
    models_.Clear();
    blockPlacements_.Clear();
    challenge_.MwSetNod(nullptr);
    active_ = false;
    ready_ = false;
    collisionZoneConstructed_ = false;
    stationaryCorpusesInstalled_ = false;
}

void ReplayMapScene::Reset(VIdavuDerorOdor& race)
{
    // The race goes first, while the corpora bound as its checkpoint course still hold their
    // contents.
    race.ResetValidationSession();
    Empty();
}

ReplayMapSceneResult ReplayMapScene::PreloadChallenge(DEzadIzuVirazozorAreviderezuz& construction)
{
    // This happens even if the construction then proves unprepared, so no earlier map survives a
    // failed preload. It also clears active_, so Activate has to come after preloading.
    Empty();
    if (!construction.Ready() || !construction.HasPreparedBlockPlacements()) {
        return ReplayMapSceneResult::ChallengeUnavailable;
    }
    CMwNodRef<CGameCtnChallenge> challenge;
    if (!construction.MovePreparedSceneTo(challenge, blockPlacements_)) {
        return ReplayMapSceneResult::ChallengeUnavailable;
    }
    challenge_ = std::move(challenge);
    return ReplayMapSceneResult::Ready;
}

bool ReplayMapScene::ClonePreparedFrom(const ReplayMapScene& source)
{
    persistentCollisionZone_.Reset();
    staticCorpuses_.Clear();
    dedicatedCollisionCorpuses_.Clear();
    try {
        challenge_ = source.challenge_;
        blockPlacements_ = source.blockPlacements_;
        models_ = replay_map_scene_detail::ShareModels(source.models_);
    } catch (const std::bad_alloc&) {
        // A copy can fail after the challenge is already assigned; emptying the scene avoids a
        // half-filled clone.
        Empty();
        return false;
    }
    active_ = source.active_;
    ready_ = false;
    collisionZoneConstructed_ = false;
    stationaryCorpusesInstalled_ = false;
    return challenge_ && !models_.Empty();
}

ReplayMapSceneResult ReplayMapScene::InstallModels(StaticSceneModelCollection models)
{
    // The corpora point at the models' solids: they go first.
    staticCorpuses_.Clear();
    dedicatedCollisionCorpuses_.Clear();
    models_ = std::move(models);
    ready_ = false;
    stationaryCorpusesInstalled_ = false;
    return ReplayMapSceneResult::Ready;
}

ReplayMapSceneResult ReplayMapScene::BuildStaticCorpuses()
{
    staticCorpuses_.Clear();
    dedicatedCollisionCorpuses_.Clear();
    // The models are split in two: dedicated initial collision models are excluded from the first
    // collection and belong to the second.
    if (!staticCorpuses_.BuildFromModels(models_, ReplayStaticCorpusModelSelection::ExcludeDedicatedInitialCollision) ||
        !dedicatedCollisionCorpuses_.BuildFromModels(models_)) {
        return ReplayMapSceneResult::StaticCorpusConstructionFailed;
    }
    if (!models_.IsComplete()) {
        return ReplayMapSceneResult::MissingModelSources;
    }
    // Each model must end up in exactly one collection: of 10 models, 8 and 2 pass, 8 and 1 do
    // not. Widening before the addition keeps the sum from wrapping.
    if (u64{staticCorpuses_.Count()} + dedicatedCollisionCorpuses_.Count() != models_.Models().size()) {
        return ReplayMapSceneResult::CorpusCountMismatch;
    }
    return ReplayMapSceneResult::Ready;
}

// Checkpoints are prepared last, once course and vehicle are set. The vehicle may be null, as when
// EnsureReady binds the race before any run.
void ReplayMapScene::BindRace(VIdavuDerorOdor& race, CSceneVehicleCar* vehicle)
{
    race.ResetValidationSession();
    race.BindCheckpointCourse(&staticCorpuses_);
    race.BindVehicle(vehicle);
    race.PrepareCheckpoints();
}

ReplayMapSceneResult ReplayMapScene::EnsureReady(VIdavuDerorOdor& race)
{
    if (!active_) {
        return ReplayMapSceneResult::Inactive;
    }
    // A race passed once the scene is ready is not bound here; SelectCollisionZone does that
    // itself on each run.
    if (ready_) {
        return ReplayMapSceneResult::Ready;
    }
    const ReplayMapSceneResult built = BuildStaticCorpuses();
    if (built != ReplayMapSceneResult::Ready) {
        return built;
    }
    ready_ = true;
    BindRace(race, nullptr);
    return ReplayMapSceneResult::Ready;
}

ReplayMapSceneResult ReplayMapScene::SelectCollisionZone(CHmsCollisionManager::SZone& localZone,
                                                         CSceneVehicleCar* vehicle, VIdavuDerorOdor& race,
                                                         CHmsCollisionManager::SZone*& selected)
{
    // Set before any return, so the caller has a usable pointer on failure too. An inactive scene
    // counts as Ready here, although EnsureReady would report Inactive.
    selected = &localZone;
    if (!active_) {
        return ReplayMapSceneResult::Ready;
    }
    const ReplayMapSceneResult ready = EnsureReady(race);
    if (ready != ReplayMapSceneResult::Ready) {
        return ready;
    }
    if (!collisionZoneConstructed_) {
        persistentCollisionZone_.Reset();
        collisionZoneConstructed_ = true;
    }
    if (!stationaryCorpusesInstalled_) {
        BindRace(race, vehicle);
        if (!InstallReplaySceneCollisionCorpuses(staticCorpuses_, dedicatedCollisionCorpuses_,
                                                 persistentCollisionZone_)) {
            return ReplayMapSceneResult::StationaryCorpusInstallFailed;
        }
        stationaryCorpusesInstalled_ = true;
        // Counted only after a successful installation: the first one gives 1, and a failed one
        // leaves the number unchanged.
        ++collisionSceneGeneration_;
    } else {
        BindRace(race, vehicle);
    }
    selected = &persistentCollisionZone_;
    return ReplayMapSceneResult::Ready;
}

bool ReplayMapScene::FirstStartLineSpawnLocation(GmIso4& location) const
{
    std::optional<GmIso4> spawn = blockPlacements_.FirstSurvivingStartLineSpawn();
    if (!spawn) {
        spawn = blockPlacements_.FirstRetainedLogicalStartLineSpawn();
    }
    if (!spawn) {
        return false;
    }
    location = *spawn;
    return true;
}
