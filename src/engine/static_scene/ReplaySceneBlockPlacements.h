#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/game/app/CGameCtnAppScene.h"
#include "engine/static_scene/ReplaySceneBlockPlacement.h"
#include "engine/static_scene/ReplaySceneInstallation.h"

#include <optional>
#include <unordered_set>
#include <vector>

class CGameCtnChallenge;

// How many static models the placements make, per kind.
struct ReplaySceneModelCounts {
    u32 placedBlocks = 0;
    u32 blockSubMobils = 0;
    u32 clipAssemblies = 0;
    u32 helperAssemblies = 0;
    u32 checkpointTriggers = 0;
    u32 pylons = 0;

    // Wraps in u32 arithmetic.
    u32 TotalWithEnvironment(u32 environmentModels) const
    {
        return placedBlocks + blockSubMobils + clipAssemblies + helperAssemblies + checkpointTriggers + pylons +
               environmentModels;
    }
};

// A start line kept from the authored map after its block left the scene.
struct ReplaySceneLogicalStartPlacement {
    u32 authoredOrdinal = 0;
    GmIso4 spawnLocation;
};

// The blocks and pylons of a map that make static geometry, in the order
// their mobils entered the scene, with several views of the same
// placements (public scene, collision, dedicated collision, pylons) kept
// consistent as mobils leave the scene again.
class ReplaySceneBlockPlacements : public CGameCtnAppScene {
public:
    void Clear();
    // Puts the challenge's queued blocks, pylons and clips into the scene
    // through its application, then adds the start lines that made no
    // installation.
    void PopulateFromChallenge(CGameCtnChallenge& challenge);
    void SetRetainedLogicalStartPlacements(std::vector<ReplaySceneLogicalStartPlacement> placements)
    {
        retainedLogicalStartPlacements_ = std::move(placements);
    }

    // ---- CGameCtnAppScene ----
    bool ContainsMobil(const CGameCtnBlockMobil* mobil) const override;
    // Takes an ordinal even when the block makes nothing.
    void AppendBlockMobil(CGameCtnBlock& block) override;
    void AppendPylonMobil(CGameCtnBlockMobil& mobil, const GmIso4& worldIso) override;
    void RemoveMobilFromScene(const CGameCtnBlockMobil* mobil) override;
    void RemoveRetiredLogicalBlock(const CGameCtnBlock* block) override;
    bool ReferencesBlock(const CGameCtnBlock* block) const override;

    const std::vector<ReplaySceneBlockPlacement>& Placements() const { return placements_; }
    const std::vector<ReplaySceneBlockPlacement>& CollisionPlacements() const { return collisionPlacements_; }
    const std::vector<ReplaySceneBlockPlacement>& DedicatedCollisionPlacements() const
    {
        return dedicatedCollisionPlacements_;
    }
    const std::vector<ReplayScenePylonPlacement>& PylonPlacements() const { return pylonPlacements_; }
    const std::vector<ReplaySceneInstallation>& InstallationStream() const { return installationStream_; }
    bool Empty() const { return collisionPlacements_.empty() && pylonPlacements_.empty(); }

    ReplaySceneModelCounts ModelCounts() const;
    std::optional<GmIso4> FirstSurvivingStartLineSpawn() const;
    std::optional<GmIso4> FirstRetainedLogicalStartLineSpawn() const;
    std::optional<GmIso4> FirstStartLineSpawn() const;

private:
    void AppendBlock(CGameCtnBlock& block, ReplaySceneInstallationOrdinal ordinal);
    // Once for each block: `placed` holds the blocks placements_ holds.
    void AppendLogicalStart(CGameCtnBlock& block, std::unordered_set<const CGameCtnBlock*>& placed);
    void RemoveBlockOrdinal(ReplaySceneInstallationOrdinal ordinal, const CGameCtnBlockMobil* mobil, bool active);

    std::vector<ReplaySceneBlockPlacement> placements_;
    std::vector<ReplaySceneBlockPlacement> collisionPlacements_;
    std::vector<ReplaySceneBlockPlacement> dedicatedCollisionPlacements_;
    std::vector<ReplayScenePylonPlacement> pylonPlacements_;
    std::vector<ReplaySceneInstallation> installationStream_;
    std::vector<ReplaySceneLogicalStartPlacement> retainedLogicalStartPlacements_;
    ReplaySceneInstallationOrdinal nextInstallationOrdinal_ = 0;
    // Every mobil an installation took: one not among them is in none, which
    // spares the walk over the stream for the new mobils of a large map.
    std::unordered_set<const CGameCtnBlockMobil*> installedMobils_;
};
