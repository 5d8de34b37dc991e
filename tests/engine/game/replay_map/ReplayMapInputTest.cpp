/*
 * Builds replay maps from a size, identifiers and a list of blocks, then checks how they are read
 * back and whether a decoration size suits them. MakeMap passes its blocks through Create, and the
 * tests query the finished map by placement id, by collection name or by size. Placement ids may
 * repeat and come in no particular order.
 */
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"

#include <gtest/gtest.h>

#include <utility>

namespace replay_map_input_test {

// The ordinal serves as both placement id and part of the name, so two calls with the same ordinal
// give blocks that differ just by coordinate and collection.
CGameCtnReplayMapInputBlock MapBlock(u32 ordinal, const GmNat3& coord, std::string collection = {})
{
    return CGameCtnReplayMapInputBlock(CGameCtnReplayBlockPlacementId(ordinal),
                                       CGameCtnReplayMapIdentifier("Block" + std::to_string(ordinal)),
                                       CGameCtnReplayMapIdentifier(std::move(collection)), ECardinalDir::North, coord,
                                       BlockPlacementState::AutomaticBase());
}

CGameCtnReplayMapInput MakeMap(const GmNat3& size, std::vector<CGameCtnReplayMapInputBlock> blocks,
                               std::string defaultCollection = {})
{
    CGameCtnReplayMapInput map;
    // EXPECT_TRUE and not ASSERT_TRUE, since a fatal assertion needs a function returning void. If
    // Create fails, the test is marked as failed but still goes on with the map.
    EXPECT_TRUE(CGameCtnReplayMapInput::Create(size, CGameCtnReplayMapIdentifier(std::move(defaultCollection)),
                                               CGameCtnReplayMapIdentifier("Day"),
                                               CGameCtnReplayMapIdentifier("PlainDay"),
                                               CGameCtnReplayMapIdentifier("Author"), std::move(blocks), &map));
    return map;
}

TEST(ReplayDecorationSizeMatchesMap, ExactSizeOrEveryBlockInside)
{
    // The furthest coordinates are x 31, y 20 and z 5. A size must exceed each of them, so {32,
    // 21, 6} is the smallest that fits, and 31, 20 or 5 on the matching axis is one too small.
    const CGameCtnReplayMapInput map = MakeMap({32, 32, 32}, {MapBlock(0, {0, 9, 0}), MapBlock(1, {31, 20, 5})});
    struct Case {
        const char* name;
        GmNat3 size;
        bool expected;
    };
    const Case cases[] = {
        {"equal", {32, 32, 32}, true},
        {"larger", {48, 40, 48}, true},
        {"just covers the blocks", {32, 21, 6}, true},
        {"a block on the x edge", {31, 40, 40}, false},
        {"a block on the y edge", {40, 20, 40}, false},
        {"a block on the z edge", {40, 40, 5}, false},
        {"zero axis", {48, 0, 48}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplayDecorationSizeMatchesMap(map, c.size), c.expected) << c.name;
    }
}

TEST(ReplayDecorationSizeMatchesMap, AZeroSizedMapMatchesOnlyItsOwnSizeOrAnyNonZeroSize)
{
    const CGameCtnReplayMapInput empty = MakeMap({0, 0, 0}, {});
    EXPECT_TRUE(ReplayDecorationSizeMatchesMap(empty, {0, 0, 0}));
    EXPECT_TRUE(ReplayDecorationSizeMatchesMap(empty, {1, 1, 1}));
    // With no blocks to cover, a single zero axis is still enough to refuse a size that differs
    // from the map's own.
    EXPECT_FALSE(ReplayDecorationSizeMatchesMap(empty, {1, 0, 1}));
}

TEST(CGameCtnReplayMapInput, CreateRefusesANullOutput)
{
    EXPECT_FALSE(CGameCtnReplayMapInput::Create({}, {}, {}, {}, {}, {}, nullptr));
}

TEST(CGameCtnReplayMapInput, ReadersFindBlockAndCount)
{
    const CGameCtnReplayMapInput map = MakeMap({8, 8, 8}, {MapBlock(0, {1, 1, 1}), MapBlock(4, {2, 2, 2}),
                                                           MapBlock(4, {3, 3, 3})});
    EXPECT_EQ(map.BlockCount(), 3u);
    EXPECT_EQ(map.DecorationMood().Name(), "Day");
    EXPECT_TRUE(map.DecorationAuthor().NameEquals("Author"));
    EXPECT_FALSE(map.DecorationAuthor().NameEquals("author"));
    ASSERT_NE(map.FindBlock(CGameCtnReplayBlockPlacementId(4)), nullptr);
    // Two blocks carry id 4, and the one with x 2 comes first in the list, so it is the one found.
    EXPECT_EQ(map.FindBlock(CGameCtnReplayBlockPlacementId(4))->Coordinate().x, 2u);
    EXPECT_EQ(map.FindBlock(CGameCtnReplayBlockPlacementId(2)), nullptr);

    const CGameCtnReplayMapInput copy = map;
    EXPECT_EQ(copy.BlockCount(), 3u);
}

TEST(CGameCtnReplayMapInput, FindBlockGivesTheFirstBlockOfAnIdWhateverTheirOrder)
{
    // The ids run 7, 3, 7, 0, so a search that relied on sorted input would miss some. For 7 the
    // block at x 1 must win over the later one at x 3.
    const CGameCtnReplayMapInput map = MakeMap({8, 8, 8}, {MapBlock(7, {1, 1, 1}), MapBlock(3, {2, 2, 2}),
                                                           MapBlock(7, {3, 3, 3}), MapBlock(0, {4, 4, 4})});
    for (const auto& [id, x] : {std::pair{7u, 1u}, std::pair{3u, 2u}, std::pair{0u, 4u}}) {
        const CGameCtnReplayMapInputBlock* block = map.FindBlock(CGameCtnReplayBlockPlacementId(id));
        ASSERT_NE(block, nullptr) << id;
        EXPECT_EQ(block->Coordinate().x, x) << id;
    }
    // Absent ids between the stored ones, just above the highest, and at the top of the u32 range.
    for (const u32 id : {1u, 4u, 8u, 0xFFFFFFFFu}) {
        EXPECT_EQ(map.FindBlock(CGameCtnReplayBlockPlacementId(id)), nullptr) << id;
    }
    EXPECT_EQ(CGameCtnReplayMapInput().FindBlock(CGameCtnReplayBlockPlacementId(0)), nullptr);
}

TEST(CGameCtnReplayMapInput, DefaultCollectionNameFallsBackToTheFirstNamedBlockCollection)
{
    // The map's own collection wins over those of its blocks. Without one, the blocks are taken in
    // order and those lacking a collection are passed over, so Dunes is found before Hills.
    EXPECT_EQ(MakeMap({}, {MapBlock(0, {}, "Dunes")}, "Meadow").DefaultCollectionName(), "Meadow");
    EXPECT_EQ(MakeMap({}, {MapBlock(0, {}), MapBlock(1, {}, "Dunes"), MapBlock(2, {}, "Hills")})
                  .DefaultCollectionName(),
              "Dunes");
    EXPECT_EQ(MakeMap({}, {MapBlock(0, {})}).DefaultCollectionName(), "");
}

}  // namespace replay_map_input_test
