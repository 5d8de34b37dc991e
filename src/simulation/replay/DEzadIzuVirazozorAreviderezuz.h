#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"

#include <vector>

// The hand-over between building a replay's challenge and the map scene
// that simulates on it: the challenge (held alone), the block placements
// the caller derived from it, the start lines kept from the map and the
// build's block counts.
class DEzadIzuVirazozorAreviderezuz {
public:
    DEzadIzuVirazozorAreviderezuz() = default;
    DEzadIzuVirazozorAreviderezuz(const DEzadIzuVirazozorAreviderezuz&) = delete;
    DEzadIzuVirazozorAreviderezuz& operator=(const DEzadIzuVirazozorAreviderezuz&) = delete;
    DEzadIzuVirazozorAreviderezuz(DEzadIzuVirazozorAreviderezuz&& other) noexcept;
    DEzadIzuVirazozorAreviderezuz& operator=(DEzadIzuVirazozorAreviderezuz&& other) noexcept;
    ~DEzadIzuVirazozorAreviderezuz() = default;

    // Both drop the prepared placements and the retained start lines.
    void SetChallenge(CMwNodRef<CGameCtnChallenge> challenge);
    CMwNodRef<CGameCtnChallenge> ReleaseChallenge();
    CGameCtnChallenge* Challenge() { return challenge_.Get(); }
    const CGameCtnChallenge* Challenge() const { return challenge_.Get(); }
    bool Ready() const { return static_cast<bool>(challenge_); }

    void SetPreparedBlockPlacements(ReplaySceneBlockPlacements placements);
    // Hands the challenge and the prepared placements over in one step;
    // false, with both outputs untouched, unless both are held.
    bool MovePreparedSceneTo(CMwNodRef<CGameCtnChallenge>& challenge, ReplaySceneBlockPlacements& placements);
    // Null unless prepared.
    ReplaySceneBlockPlacements* PreparedBlockPlacements();
    const ReplaySceneBlockPlacements* PreparedBlockPlacements() const;
    bool HasPreparedBlockPlacements() const { return preparedBlockPlacementsReady_; }

    void SetRetainedLogicalStartPlacements(std::vector<ReplaySceneLogicalStartPlacement> placements)
    {
        retainedLogicalStartPlacements_ = std::move(placements);
    }
    const std::vector<ReplaySceneLogicalStartPlacement>& RetainedLogicalStartPlacements() const
    {
        return retainedLogicalStartPlacements_;
    }

    void SetCounts(u32 authored, u32 automaticBase, u32 terrainModifiers, u32 missingBlocks);
    u32 AuthoredBlockCount() const { return authoredBlockCount_; }
    u32 AutomaticBaseBlockCount() const { return automaticBaseBlockCount_; }
    u32 TerrainModifierBlockCount() const { return terrainModifierBlockCount_; }
    u32 MissingBlockCount() const { return missingBlockCount_; }
    // The challenge's block count; 4294967295 without a challenge.
    u32 BlockCount() const;

private:
    void TakeFrom(DEzadIzuVirazozorAreviderezuz& other) noexcept;

    CMwNodRef<CGameCtnChallenge> challenge_;
    ReplaySceneBlockPlacements preparedBlockPlacements_;
    std::vector<ReplaySceneLogicalStartPlacement> retainedLogicalStartPlacements_;
    bool preparedBlockPlacementsReady_ = false;
    u32 authoredBlockCount_ = 0;
    u32 automaticBaseBlockCount_ = 0;
    u32 terrainModifierBlockCount_ = 0;
    u32 missingBlockCount_ = 0;
};
