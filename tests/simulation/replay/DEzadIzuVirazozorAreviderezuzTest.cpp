/*
 * Pins down the life of a construction record: it is given a challenge, then counts and prepared
 * placements, and later hands the scene over or releases it. Placements are visible only while
 * they belong to the challenge currently held, so a new challenge, a release or a move hides them.
 * The counts outlive the scene and can still be reported afterwards.
 */
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"

#include <gtest/gtest.h>

namespace d_ezad_izu_virazozor_areviderezuz_test {

// The x coordinate acts as a marker that shows which placements a record or output variable holds.
ReplaySceneBlockPlacements PlacementsWithStart(float x)
{
    ReplaySceneBlockPlacements placements;
    ReplaySceneLogicalStartPlacement start;
    start.spawnLocation.translation.x = x;
    placements.SetRetainedLogicalStartPlacements({start});
    return placements;
}

// The challenge must be set before the placements, because setting a challenge drops any
// placements already prepared.
DEzadIzuVirazozorAreviderezuz Prepared()
{
    DEzadIzuVirazozorAreviderezuz record;
    record.SetChallenge(MakeMwNod<CGameCtnChallenge>());
    record.SetCounts(3, 2, 0, 1);
    record.SetPreparedBlockPlacements(PlacementsWithStart(5.0f));
    return record;
}

TEST(ChallengeConstructionRecordTest, AnEmptyRecordHasNoBlockCountRatherThanZero)
{
    DEzadIzuVirazozorAreviderezuz record;
    // 4294967295 is the largest 32-bit value and means there is no challenge to count in; an empty
    // challenge gives a real 0.
    EXPECT_EQ(record.BlockCount(), 4294967295u);
    EXPECT_FALSE(record.Ready());
    record.SetChallenge(MakeMwNod<CGameCtnChallenge>());
    EXPECT_EQ(record.BlockCount(), 0u);
}

TEST(ChallengeConstructionRecordTest, PlacementsAreVisibleOnlyWhilePrepared)
{
    DEzadIzuVirazozorAreviderezuz record = Prepared();
    ASSERT_NE(record.PreparedBlockPlacements(), nullptr);
    record.SetChallenge(MakeMwNod<CGameCtnChallenge>());
    EXPECT_EQ(record.PreparedBlockPlacements(), nullptr);

    // The record can be prepared again for the new challenge, which gives the release something to
    // clear.
    record.SetPreparedBlockPlacements(PlacementsWithStart(1.0f));
    EXPECT_TRUE(record.ReleaseChallenge());
    EXPECT_EQ(record.PreparedBlockPlacements(), nullptr);
    EXPECT_FALSE(record.Ready());
    // The count of 3 set in Prepared has survived both the replaced challenge and the release.
    EXPECT_EQ(record.AuthoredBlockCount(), 3u);
}

TEST(ChallengeConstructionRecordTest, TheSceneMovesOutOnceAndTheCountsStay)
{
    DEzadIzuVirazozorAreviderezuz record = Prepared();
    // This list belongs to the record itself and is separate from the starts inside the
    // placements, so it stays when the placements move out.
    record.SetRetainedLogicalStartPlacements({ReplaySceneLogicalStartPlacement{4, {}}});
    CGameCtnChallenge* held = record.Challenge();
    CMwNodRef<CGameCtnChallenge> challenge;
    ReplaySceneBlockPlacements placements;
    ASSERT_TRUE(record.MovePreparedSceneTo(challenge, placements));
    EXPECT_EQ(challenge.Get(), held);
    EXPECT_EQ(placements.FirstRetainedLogicalStartLineSpawn()->translation.x, 5.0f);
    EXPECT_EQ(record.PreparedBlockPlacements(), nullptr);
    EXPECT_EQ(record.RetainedLogicalStartPlacements().size(), 1u);
    EXPECT_EQ(record.MissingBlockCount(), 1u);

    CMwNodRef<CGameCtnChallenge> untouched = MakeMwNod<CGameCtnChallenge>();
    CGameCtnChallenge* before = untouched.Get();
    ReplaySceneBlockPlacements other = PlacementsWithStart(9.0f);
    // Nothing is left to move the second time. The call must fail without touching either output,
    // so the old pointer and the marker 9 remain.
    EXPECT_FALSE(record.MovePreparedSceneTo(untouched, other));
    EXPECT_EQ(untouched.Get(), before);
    EXPECT_EQ(other.FirstRetainedLogicalStartLineSpawn()->translation.x, 9.0f);
}

TEST(ChallengeConstructionRecordTest, MovingAPreparedRecordLeavesTheSourceUnprepared)
{
    DEzadIzuVirazozorAreviderezuz source = Prepared();
    DEzadIzuVirazozorAreviderezuz target(std::move(source));
    // The source is read after the move, so both the move constructor and move assignment must
    // clear its prepared state; otherwise two records would claim the same placements.
    EXPECT_FALSE(source.HasPreparedBlockPlacements());
    EXPECT_TRUE(target.HasPreparedBlockPlacements());
    EXPECT_EQ(target.AutomaticBaseBlockCount(), 2u);

    DEzadIzuVirazozorAreviderezuz assigned;
    assigned = std::move(target);
    EXPECT_FALSE(target.HasPreparedBlockPlacements());
    EXPECT_TRUE(assigned.HasPreparedBlockPlacements());
    EXPECT_TRUE(assigned.Ready());
}

}  // namespace d_ezad_izu_virazozor_areviderezuz_test
