#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/ReplayStaticCorpusCollection.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <optional>

class CSceneVehicleCar;
class DEzadIzuVirazozorAreviderezuz;
class VIdavuDerorOdor;

enum class ReplayMapSceneResult : u32 {
    Ready = 0,
    Inactive = 1,
    ChallengeUnavailable = 2,
    StaticCorpusConstructionFailed = 3,
    MissingModelSources = 4,
    CorpusCountMismatch = 5,
    StationaryCorpusInstallFailed = 6,
};

// The map side of one simulation session: the challenge, its placements
// and static models, the static corpora built from them (also the race's
// checkpoint course) and a collision zone of its own into which those
// stationary corpora are installed once and reused by every run.
class ReplayMapScene {
public:
    ReplayMapScene() = default;
    ReplayMapScene(const ReplayMapScene&) = delete;
    ReplayMapScene& operator=(const ReplayMapScene&) = delete;
    // The zone lets go of the corpora before they go.
    ~ReplayMapScene();

    void Reset(VIdavuDerorOdor& race);
    // Takes the prepared challenge and placements out of the construction.
    ReplayMapSceneResult PreloadChallenge(DEzadIzuVirazozorAreviderezuz& construction);
    // Shares the source's challenge and copies its placements and models;
    // the clone builds its own corpora and zone when first used. False when
    // it holds no challenge or no models afterwards.
    bool ClonePreparedFrom(const ReplayMapScene& source);
    ReplayMapSceneResult InstallModels(StaticSceneModelCollection models);
    void Activate() { active_ = true; }
    bool IsActive() const { return active_; }
    // Builds the corpora once and prepares the race on them.
    ReplayMapSceneResult EnsureReady(VIdavuDerorOdor& race);
    // The zone the vehicle collides in this run: the caller's empty zone for
    // an inactive scene, else the scene's own with the corpora installed.
    // `selected` is always set.
    ReplayMapSceneResult SelectCollisionZone(CHmsCollisionManager::SZone& localZone, CSceneVehicleCar* vehicle,
                                             VIdavuDerorOdor& race, CHmsCollisionManager::SZone*& selected);
    // The first surviving start line's spawn, else the first start line
    // kept from the map; false, with the location untouched, without either.
    bool FirstStartLineSpawnLocation(GmIso4& location) const;

    const CGameCtnChallenge* Challenge() const { return challenge_.Get(); }
    const ReplaySceneBlockPlacements& BlockPlacements() const { return blockPlacements_; }
    const StaticSceneModelCollection& Models() const { return models_; }
    const ReplayStaticCorpusCollection& StaticCorpuses() const { return staticCorpuses_; }
    const ReplayDedicatedCollisionCorpusCollection& DedicatedCollisionCorpuses() const
    {
        return dedicatedCollisionCorpuses_;
    }
    const CHmsCollisionManager::SZone& PersistentCollisionZoneForTesting() const { return persistentCollisionZone_; }
    // Which installation of the stationary corpora the scene's own zone
    // holds; it changes with every installation. Empty while no run uses
    // that zone (an inactive scene, or nothing installed yet).
    std::optional<u64> InstalledCollisionSceneGeneration() const
    {
        if (!active_ || !stationaryCorpusesInstalled_) {
            return std::nullopt;
        }
        return collisionSceneGeneration_;
    }

private:
    void Empty();
    ReplayMapSceneResult BuildStaticCorpuses();
    void BindRace(VIdavuDerorOdor& race, CSceneVehicleCar* vehicle);

    // Shared with clones; never changed after preload.
    CMwNodRef<CGameCtnChallenge> challenge_;
    ReplaySceneBlockPlacements blockPlacements_;
    StaticSceneModelCollection models_;
    ReplayStaticCorpusCollection staticCorpuses_;
    ReplayDedicatedCollisionCorpusCollection dedicatedCollisionCorpuses_;
    CHmsCollisionManager::SZone persistentCollisionZone_;
    bool active_ = false;
    bool ready_ = false;
    bool collisionZoneConstructed_ = false;
    bool stationaryCorpusesInstalled_ = false;
    u64 collisionSceneGeneration_ = 0;
};
