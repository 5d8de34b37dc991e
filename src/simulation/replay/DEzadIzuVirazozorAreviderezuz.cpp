/*
 * Holds a challenge together with the block placements prepared for it, and hands both over in one
 * step. A ready flag, not the content of the placements, tells whether they may be read or moved
 * out. Setting or releasing the challenge drops the placements, so SetChallenge has to come before
 * SetPreparedBlockPlacements.
 */
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"

#include <limits>
#include <utility>

DEzadIzuVirazozorAreviderezuz::DEzadIzuVirazozorAreviderezuz(DEzadIzuVirazozorAreviderezuz&& other) noexcept
{
    TakeFrom(other);
}

DEzadIzuVirazozorAreviderezuz& DEzadIzuVirazozorAreviderezuz::operator=(DEzadIzuVirazozorAreviderezuz&& other) noexcept
{
    // Without this check a self-move would clear the placements and the challenge before taking
    // them from itself.
    if (this != &other) {
        preparedBlockPlacements_.Clear();
        preparedBlockPlacementsReady_ = false;
        challenge_.MwSetNod(nullptr);
        TakeFrom(other);
    }
    return *this;
}

void DEzadIzuVirazozorAreviderezuz::TakeFrom(DEzadIzuVirazozorAreviderezuz& other) noexcept
{
    challenge_ = std::move(other.challenge_);
    preparedBlockPlacements_ = std::move(other.preparedBlockPlacements_);
    retainedLogicalStartPlacements_ = std::move(other.retainedLogicalStartPlacements_);
    // The flag is reset in the source, so it no longer offers its moved-out placements. The four
    // counts are merely copied and stay readable there.
    preparedBlockPlacementsReady_ = std::exchange(other.preparedBlockPlacementsReady_, false);
    authoredBlockCount_ = other.authoredBlockCount_;
    automaticBaseBlockCount_ = other.automaticBaseBlockCount_;
    terrainModifierBlockCount_ = other.terrainModifierBlockCount_;
    missingBlockCount_ = other.missingBlockCount_;
}

// The counts are not touched here and keep describing the previous challenge until SetCounts is
// called.
void DEzadIzuVirazozorAreviderezuz::SetChallenge(CMwNodRef<CGameCtnChallenge> challenge)
{
    preparedBlockPlacements_.Clear();
    retainedLogicalStartPlacements_.clear();
    preparedBlockPlacementsReady_ = false;
    challenge_ = std::move(challenge);
}

CMwNodRef<CGameCtnChallenge> DEzadIzuVirazozorAreviderezuz::ReleaseChallenge()
{
    preparedBlockPlacements_.Clear();
    retainedLogicalStartPlacements_.clear();
    preparedBlockPlacementsReady_ = false;
    return std::exchange(challenge_, {});
}

void DEzadIzuVirazozorAreviderezuz::SetPreparedBlockPlacements(ReplaySceneBlockPlacements placements)
{
    preparedBlockPlacements_ = std::move(placements);
    preparedBlockPlacementsReady_ = true;
}

// On false both arguments are left as they were. On success the retained start placements and the
// counts stay behind in this object.
bool DEzadIzuVirazozorAreviderezuz::MovePreparedSceneTo(CMwNodRef<CGameCtnChallenge>& challenge,
                                                       ReplaySceneBlockPlacements& placements)
{
    if (!challenge_ || !preparedBlockPlacementsReady_) {
        return false;
    }
    placements.Clear();
    challenge = std::move(challenge_);
    placements = std::move(preparedBlockPlacements_);
    preparedBlockPlacementsReady_ = false;
    return static_cast<bool>(challenge);
}

// Null until placements have been set; a list that was set but is empty still gives a pointer.
ReplaySceneBlockPlacements* DEzadIzuVirazozorAreviderezuz::PreparedBlockPlacements()
{
    return preparedBlockPlacementsReady_ ? &preparedBlockPlacements_ : nullptr;
}

const ReplaySceneBlockPlacements* DEzadIzuVirazozorAreviderezuz::PreparedBlockPlacements() const
{
    return preparedBlockPlacementsReady_ ? &preparedBlockPlacements_ : nullptr;
}

void DEzadIzuVirazozorAreviderezuz::SetCounts(u32 authored, u32 automaticBase, u32 terrainModifiers,
                                              u32 missingBlocks)
{
    authoredBlockCount_ = authored;
    automaticBaseBlockCount_ = automaticBase;
    terrainModifierBlockCount_ = terrainModifiers;
    missingBlockCount_ = missingBlocks;
}

// The largest u32 stands for no count, which leaves 0 for a challenge without blocks. The size
// test also keeps the cast from wrapping: 4294967296 blocks would otherwise read as 0.
u32 DEzadIzuVirazozorAreviderezuz::BlockCount() const
{
    constexpr u32 none = std::numeric_limits<u32>::max();
    if (!challenge_ || challenge_->Blocks().size() > none) {
        return none;
    }
    return static_cast<u32>(challenge_->Blocks().size());
}
