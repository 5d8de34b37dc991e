/*
 * Builds small challenges in memory and checks how their block list, play field, zone grid, add
 * list and suppressions stay in step. The helper functions make block infos, blocks and flat
 * zones, and the fixture joins a collection and a decoration into a ready challenge. A block first
 * goes into the list through AddLoadedBlock; a separate UpdateFieldUnits call then attaches its
 * units to map cells. Removal has to undo both steps and drop whatever else refers to the block.
 * The last test looks up zones in a collection without a challenge.
 */
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/collection/CGameCtnCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace challenge_test {

// Both families get the same size, but units go just to the family whose offsets are passed. An
// info made with air units alone therefore gives a ground block no units to attach, and the
// reverse, so the offsets must match the ground flag later given to MakeBlock.
CMwNodRef<CGameCtnBlockInfo> MakeInfo(EBlockType type, const GmNat3& size, std::vector<GmNat3> airUnits,
                                      std::vector<GmNat3> groundUnits = {})
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    info->ConfigurePlacement(type, false, BlockPlacementSource::Primary);
    info->SetMobilFamilySize(false, size);
    info->SetMobilFamilySize(true, size);
    for (const GmNat3& offset : airUnits) {
        info->AddBlock(offset, 0, 0, BlockMobilFamily::Air);
    }
    for (const GmNat3& offset : groundUnits) {
        info->AddBlock(offset, 0, 0, BlockMobilFamily::Ground);
    }
    return info;
}

// The ground flag picks the unit family through BlockPlacementState. The info may be null, which
// one test uses to build a block that AddLoadedBlock must refuse.
CMwNodRef<CGameCtnBlock> MakeBlock(CGameCtnBlockInfo* info, const GmNat3& coord,
                                   ECardinalDir direction = ECardinalDir::North, bool ground = false)
{
    return MakeMwNod<CGameCtnBlock>(
        info, coord, direction,
        BlockPlacementState::Create(0, std::nullopt, BlockMobilFamilyFromGround(ground), true, false,
                                    BlockPlacementSource::Primary),
        nullptr);
}

// The old flag is just stored on the zone. Whether a collection treats the zone as current or
// obsolete also depends on the caller choosing AddZone or AddObsoleteZone.
CMwNodRef<CGameCtnZoneFlat> MakeFlatZone(const char* id, CGameCtnBlockInfo* info, u32 height, bool old = false,
                                         bool water = false)
{
    CMwNodRef<CGameCtnZoneFlat> zone = MakeMwNod<CGameCtnZoneFlat>();
    zone->zoneId.SetLocalName(id);
    zone->blockInfoFlat.MwSetNod(info);
    zone->height = height;
    zone->oldZone = old;
    zone->hasWater = water;
    return zone;
}

// A 4 x 8 x 4 map with a grass default zone at height 1.
class ChallengeGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Grass has a single ground unit, so blocks of it must be added with ground set to true in
        // order to occupy a cell.
        grassInfo_ = MakeInfo(EBlockType::Flat, {1, 1, 1}, {}, {{0, 0, 0}});
        grass_ = MakeFlatZone("Grass", grassInfo_.Get(), 1);
        collection_ = MakeMwNod<CGameCtnCollection>();
        collection_->AddZone(grass_.Get());
        // The default zone and the decoration size are in place before FastInitChallengeData
        // receives both objects, so the grid can start out filled with grass.
        collection_->SetDefaultZone(grass_.Get());
        decoration_ = MakeMwNod<CGameCtnDecoration>();
        decoration_->Size() = {4, 8, 4, 1};
        challenge_ = MakeMwNod<CGameCtnChallenge>();
        challenge_->FastInitChallengeData(collection_.Get(), decoration_.Get());
    }

    // Puts the block in the list without attaching it to the play field; a test that needs
    // occupied cells calls UpdateFieldUnits itself. The returned pointer is not an owning one: the
    // reference made here is handed to the challenge.
    CGameCtnBlock* Add(CGameCtnBlockInfo* info, const GmNat3& coord, ECardinalDir dir = ECardinalDir::North,
                       bool ground = false)
    {
        return challenge_->AddLoadedBlock(MakeBlock(info, coord, dir, ground));
    }

    CMwNodRef<CGameCtnBlockInfo> grassInfo_;
    CMwNodRef<CGameCtnZoneFlat> grass_;
    CMwNodRef<CGameCtnCollection> collection_;
    CMwNodRef<CGameCtnDecoration> decoration_;
    CMwNodRef<CGameCtnChallenge> challenge_;
};

TEST(CGameCtnChallenge, AddLoadedBlockDropsBlocksWithoutInfoAndPassesTheGrid)
{
    CMwNodRef<CGameCtnChallenge> challenge = MakeMwNod<CGameCtnChallenge>();
    challenge->SetCollectionGrid(16.0f, 4.0f);
    // An empty reference and a block without an info are both refused with null, and neither
    // leaves an entry in the list.
    EXPECT_EQ(challenge->AddLoadedBlock(CMwNodRef<CGameCtnBlock>()), nullptr);
    EXPECT_EQ(challenge->AddLoadedBlock(MakeBlock(nullptr, {})), nullptr);
    EXPECT_TRUE(challenge->Blocks().empty());

    CMwNodRef<CGameCtnBlockInfo> info = MakeInfo(EBlockType::Classic, {1, 1, 1}, {{0, 0, 0}});
    CGameCtnBlock* block = challenge->AddLoadedBlock(MakeBlock(info.Get(), {}));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->CollectionSquareSize(), 16.0f);
    // The temporary reference from MakeBlock is gone by now, so a count of 1 means the challenge
    // is the sole owner.
    EXPECT_EQ(block->RefCount(), 1u);

    // The block was added under the 16 by 4 grid. Reading 8 from it now shows that a later grid
    // change reaches blocks already in the list.
    challenge->SetCollectionGrid(32.0f, 8.0f);
    EXPECT_EQ(block->CollectionSquareHeight(), 8.0f);
}

TEST_F(ChallengeGrid, FieldUnitsFollowTheRotatedUnitsAndTheLatestWins)
{
    // The second unit sits one step along x and one up. From base {1, 2, 1} the units land on {1,
    // 2, 1} and {2, 3, 1}, which leaves {2, 2, 1} empty although it is next to the base.
    CMwNodRef<CGameCtnBlockInfo> wide = MakeInfo(EBlockType::Road, {2, 1, 1}, {{0, 0, 0}, {1, 1, 0}});
    CGameCtnBlock* first = Add(wide.Get(), {1, 2, 1});
    EXPECT_EQ(challenge_->UpdateFieldUnits(first), 2u);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({1, 2, 1}), first);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({2, 3, 1}), first);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({2, 2, 1}), nullptr);
    ASSERT_EQ(first->BlockUnits().size(), 2u);
    EXPECT_EQ(first->BlockUnits()[1].GetCoord().y, 3u);

    // Turned west, the second unit lands at z + 1.
    CGameCtnBlock* second = Add(wide.Get(), {1, 2, 0}, ECardinalDir::West);
    EXPECT_EQ(challenge_->UpdateFieldUnits(second), 2u);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({1, 2, 0}), second);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({1, 3, 1}), second);
    // The second block's raised unit shares this column but sits at y 3, one above, so the first
    // block keeps its cell.
    EXPECT_EQ(challenge_->GetBlockFromPlayField({1, 2, 1}), first);
}

TEST_F(ChallengeGrid, UnitsOutsideTheMapAreNotAttached)
{
    CMwNodRef<CGameCtnBlockInfo> wide = MakeInfo(EBlockType::Road, {2, 1, 1}, {{0, 0, 0}, {1, 0, 0}});
    // The map is 4 wide, so valid x runs from 0 to 3. The units fall on x 3 and x 4, and just the
    // first is attached and counted. The block itself still stays in the list.
    CGameCtnBlock* edge = Add(wide.Get(), {3, 0, 0});
    EXPECT_EQ(challenge_->UpdateFieldUnits(edge), 1u);
    CGameCtnBlock* outside = Add(wide.Get(), {9, 0, 0});
    EXPECT_EQ(challenge_->UpdateFieldUnits(outside), 0u);
    CMwNodRef<CGameCtnBlockInfo> noUnits = MakeInfo(EBlockType::Road, {1, 1, 1}, {});
    // A block whose info has no units and a null block both give 0, so callers may pass either.
    EXPECT_EQ(challenge_->UpdateFieldUnits(Add(noUnits.Get(), {0, 0, 0})), 0u);
    EXPECT_EQ(challenge_->UpdateFieldUnits(nullptr), 0u);
}

TEST_F(ChallengeGrid, LandscapeAttachesAtTheGroundOfItsColumn)
{
    // The block is placed at y 5, yet its unit is attached at y 0 of column {2, 3}. A lookup at
    // the block's own height finds nothing, so code searching for landscape has to ask at the
    // ground.
    CGameCtnBlock* land = Add(grassInfo_.Get(), {2, 5, 3}, ECardinalDir::North, true);
    EXPECT_EQ(challenge_->UpdateFieldUnits(land), 1u);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({2, 0, 3}), land);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({2, 5, 3}), nullptr);
    EXPECT_EQ(challenge_->GetGroundBlock({2, 0, 3}), land);
    EXPECT_EQ(challenge_->GetGroundBlock({0, 0, 0}), nullptr);
}

TEST_F(ChallengeGrid, ZoneGridStartsAtTheDefaultZoneAndKeepsEightBitHeights)
{
    EXPECT_EQ(challenge_->MapSize().y, 8u);
    EXPECT_EQ(challenge_->GetZone({3, 0, 3}), grass_.Get());
    EXPECT_EQ(challenge_->GetRealZone({3, 0, 3}), grass_.Get());
    // Asked at y 7 but answered for the whole column: the zone grid depends on x and z. Below, the
    // zone is likewise set at y 4 and read at y 0.
    EXPECT_EQ(challenge_->ZoneHeight({3, 7, 3}), 1u);
    // With a width of 4, x 4 is the first column outside the map, and the answer is null instead
    // of the default zone.
    EXPECT_EQ(challenge_->GetZone({4, 0, 0}), nullptr);

    CMwNodRef<CGameCtnBlockInfo> sandInfo = MakeInfo(EBlockType::Flat, {1, 1, 1}, {}, {{0, 0, 0}});
    CMwNodRef<CGameCtnZoneFlat> sand = MakeFlatZone("Sand", sandInfo.Get(), 2, false, true);
    // Sand joins the collection after the challenge was initialised and is still found through its
    // id, so the lookup isn't limited to the zones present at FastInitChallengeData.
    collection_->AddZone(sand.Get());
    challenge_->SetZoneId({1, 4, 2}, sand->zoneId);
    // 0x1FF is 511 and needs nine bits. The height reads back as 0xFF, 255, so callers can't count
    // on larger heights surviving.
    challenge_->SetZoneHeight({1, 0, 2}, 0x1FFu);
    EXPECT_EQ(challenge_->GetZone({1, 0, 2}), sand.Get());
    EXPECT_TRUE(challenge_->GetZone({1, 0, 2})->hasWater);
    EXPECT_EQ(challenge_->ZoneHeight({1, 0, 2}), 0xFFu);
}

TEST_F(ChallengeGrid, ColumnModifierComesFromTheUnitsAttached)
{
    EXPECT_TRUE(challenge_->GetColumnModifierId({0, 0, 0}).IsInvalid());
    CMwNodRef<CGameCtnBlockInfo> dirt = MakeInfo(EBlockType::Road, {1, 1, 1}, {{0, 0, 0}});
    // The false argument selects the air units, the family that MakeInfo filled here and that the
    // block below uses.
    dirt->FirstBlockUnitInfo(false)->SetTerrainModifierId(CMwId::CreateFromLocalName("Dirt"));
    EXPECT_EQ(challenge_->UpdateFieldUnits(Add(dirt.Get(), {0, 3, 0})), 1u);
    // The unit hangs at y 3 while the query asks at y 0, so the modifier is found for the column
    // and not for one cell.
    EXPECT_EQ(challenge_->GetColumnModifierId({0, 0, 0}).Name(), "Dirt");
}

TEST_F(ChallengeGrid, RemoveBlockClearsEveryReference)
{
    CMwNodRef<CGameCtnBlockInfo> road = MakeInfo(EBlockType::Road, {1, 1, 1}, {{0, 0, 0}});
    CGameCtnBlock* a = Add(road.Get(), {0, 1, 0});
    CGameCtnBlock* b = Add(road.Get(), {1, 1, 0});
    // Block a is referred to from four places: the list, the play field, the add list and, as
    // suppressor of b, the suppressions. Removing it has to clear each of them while b keeps its
    // own entries.
    challenge_->UpdateFieldUnits(a);
    challenge_->AddBlockToAddList(a);
    challenge_->AddBlockToAddList(b);
    challenge_->RegisterBlockSuppression(b, a);
    ASSERT_TRUE(b->IsSuppressed());

    EXPECT_EQ(challenge_->RemoveBlock(a), 1u);
    EXPECT_EQ(challenge_->Blocks().size(), 1u);
    EXPECT_EQ(challenge_->GetBlockFromPlayField({0, 1, 0}), nullptr);
    ASSERT_EQ(challenge_->AddList().size(), 1u);
    EXPECT_EQ(challenge_->AddList()[0], b);
    // The pair goes because its suppressor was removed, even though its target b is still listed.
    EXPECT_TRUE(challenge_->BlockSuppressions().empty());

    CMwNodRef<CGameCtnBlock> stranger = MakeBlock(road.Get(), {});
    // A block that was never added and a null pointer both count as nothing removed.
    EXPECT_EQ(challenge_->RemoveBlock(stranger.Get()), 0u);
    EXPECT_EQ(challenge_->RemoveBlock(nullptr), 0u);
}

// Removing several blocks at once leaves what removing them one after the
// other leaves: lists, grids, suppressions and retired blocks, in order.
TEST_F(ChallengeGrid, RemoveBlocksLeavesWhatRemovingOneAtATimeLeaves)
{
    CMwNodRef<CGameCtnBlockInfo> road = MakeInfo(EBlockType::Road, {1, 1, 1}, {{0, 0, 0}});
    CMwNodRef<CGameCtnBlockInfo> grass = grassInfo_;
    struct Made {
        CMwNodRef<CGameCtnChallenge> challenge;
        std::vector<CGameCtnBlock*> blocks;
    };
    // Each call gives an independent challenge with the same eight blocks, so one can be emptied
    // step by step and the other in one go. Blocks fill two rows of four at y 2: block 5 sits at
    // {1, 2, 1}. Blocks 0 and 1 are grass on the ground, the others road.
    const auto make = [&]() {
        Made made{MakeMwNod<CGameCtnChallenge>(), {}};
        made.challenge->FastInitChallengeData(collection_.Get(), decoration_.Get());
        for (u32 i = 0; i < 8; ++i) {
            CGameCtnBlockInfo* info = i < 2 ? grass.Get() : road.Get();
            made.blocks.push_back(
                made.challenge->AddLoadedBlock(MakeBlock(info, {i % 4, 2, i / 4}, ECardinalDir::North, i < 2)));
        }
        // Just the even blocks are attached, so the removals below cover blocks with cells and,
        // with block 3, one without.
        for (u32 i = 0; i < 8; i += 2) {
            made.challenge->UpdateFieldUnits(made.blocks[i]);
        }
        // The add list runs from 7 down to 1, against the order of the block list, and leaves out
        // block 0. A removal that disturbed the order or expected each block to be there would
        // show up.
        for (u32 i = 7; i > 0; --i) {
            made.challenge->AddBlockToAddList(made.blocks[i]);
        }
        // The later removals of 6, 0, 3 and 4 hit the first pair through its target and the other
        // two through their suppressor.
        made.challenge->RegisterBlockSuppression(made.blocks[0], made.blocks[2]);
        made.challenge->RegisterBlockSuppression(made.blocks[1], made.blocks[3]);
        made.challenge->RegisterBlockSuppression(made.blocks[5], made.blocks[4]);
        return made;
    };
    // Turns a pointer into its position in made.blocks, since pointers differ between the two
    // challenges and can't be compared directly. Null or an unknown block gives -1, which also
    // marks an empty cell.
    const auto indexOf = [](const Made& made, const CGameCtnBlock* block) {
        const auto found = std::find(made.blocks.begin(), made.blocks.end(), block);
        return found == made.blocks.end() ? -1 : static_cast<int>(found - made.blocks.begin());
    };
    const auto indexesOf = [&](const Made& made, const auto& blocks) {
        std::vector<int> indexes;
        for (const auto& block : blocks) {
            // The &* form yields a plain pointer from both owning references and raw pointers, so
            // one lambda serves the differently typed lists.
            indexes.push_back(indexOf(made, &*block));
        }
        return indexes;
    };
    // Reduces a challenge to five lists of numbers: blocks, retired blocks, add list, suppression
    // pairs and cells. Their order matters, because the test later picks the retired blocks by
    // index 1.
    const auto state = [&](const Made& made) {
        std::vector<std::vector<int>> seen;
        seen.push_back(indexesOf(made, made.challenge->Blocks()));
        seen.push_back(indexesOf(made, made.challenge->RetiredBlocks()));
        seen.push_back(indexesOf(made, made.challenge->AddList()));
        std::vector<int> pairs;
        for (const auto& [target, suppressor] : made.challenge->BlockSuppressions()) {
            // Indexes stay below 8, so target times ten plus suppressor keeps pairs apart: target
            // 5 with suppressor 4 becomes 54.
            pairs.push_back(indexOf(made, target) * 10 + indexOf(made, suppressor));
        }
        seen.push_back(pairs);
        std::vector<int> cells;
        for (u32 i = 0; i < 8; ++i) {
            cells.push_back(indexOf(made, made.challenge->GetBlockFromPlayField({i % 4, 2, i / 4})));
            cells.push_back(indexOf(made, made.challenge->GetGroundBlock({i % 4, 2, i / 4})));
        }
        seen.push_back(cells);
        return seen;
    };

    Made one = make();
    Made all = make();
    // Deliberately not ascending, so the check on the retired list tells removal order from list
    // order.
    const std::vector<int> order{6, 0, 3, 4};
    for (const int index : order) {
        ASSERT_EQ(one.challenge->RemoveBlock(one.blocks[index]), 1u);
    }
    CMwNodRef<CGameCtnBlock> stranger = MakeBlock(road.Get(), {});
    // The batch also holds null, a block that belongs to no challenge and each wanted block twice.
    // The result must still be 4: entries that can't be removed are passed over and repeats count
    // once.
    std::vector<CGameCtnBlock*> listed{nullptr, stranger.Get()};
    for (const int index : order) {
        listed.push_back(all.blocks[index]);
        listed.push_back(all.blocks[index]);
    }
    EXPECT_EQ(all.challenge->RemoveBlocks(listed), 4u);
    EXPECT_EQ(state(all), state(one));
    EXPECT_EQ(state(all)[1], order);
    // The same pointers again remove nothing, as the blocks are no longer in the block list.
    EXPECT_EQ(all.challenge->RemoveBlocks(listed), 0u);
}

TEST_F(ChallengeGrid, SuppressionIsRecordedOnceBetweenListedBlocks)
{
    CMwNodRef<CGameCtnBlockInfo> road = MakeInfo(EBlockType::Road, {1, 1, 1}, {{0, 0, 0}});
    CGameCtnBlock* target = Add(road.Get(), {0, 1, 0});
    CGameCtnBlock* suppressor = Add(road.Get(), {1, 1, 0});
    CMwNodRef<CGameCtnBlock> stranger = MakeBlock(road.Get(), {});

    // A block can't suppress itself, and the suppressor must be a listed block. A refused call
    // records no pair and leaves the target's flag unset.
    challenge_->RegisterBlockSuppression(target, target);
    challenge_->RegisterBlockSuppression(target, nullptr);
    challenge_->RegisterBlockSuppression(target, stranger.Get());
    EXPECT_TRUE(challenge_->BlockSuppressions().empty());
    EXPECT_FALSE(target->IsSuppressed());

    challenge_->RegisterBlockSuppression(target, suppressor);
    // Registering the same pair again adds no second entry.
    challenge_->RegisterBlockSuppression(target, suppressor);
    EXPECT_EQ(challenge_->BlockSuppressions().size(), 1u);
    EXPECT_TRUE(target->IsSuppressed());
    EXPECT_FALSE(suppressor->IsSuppressed());
}

TEST_F(ChallengeGrid, CheckTerrainBlockReplacesObsoleteZonesAndGroundedFrontiers)
{
    CMwNodRef<CGameCtnBlockInfo> oldGrassInfo = MakeInfo(EBlockType::Flat, {1, 1, 1}, {}, {{0, 0, 0}});
    // The obsolete zone shares the id Grass with the current one but has its own info and height
    // 5. The shared id is what links an old block to its replacement.
    CMwNodRef<CGameCtnZoneFlat> oldGrass = MakeFlatZone("Grass", oldGrassInfo.Get(), 5, true);
    collection_->AddObsoleteZone(oldGrass.Get());

    CMwNodRef<CGameCtnBlockInfo> slopeInfo = MakeInfo(EBlockType::Frontier, {1, 1, 1}, {}, {{0, 0, 0}});
    CMwNodRef<CGameCtnZoneFrontier> slope = MakeMwNod<CGameCtnZoneFrontier>();
    slope->zoneId.SetLocalName("GrassSlope");
    slope->blockInfoFrontier.MwSetNod(slopeInfo.Get());
    // The frontier names Grass as its child zone, which supplies the info and height when a
    // grounded slope is replaced.
    slope->childZoneId.SetLocalName("Grass");
    collection_->AddZone(slope.Get());

    CGameCtnBlock* obsolete = Add(oldGrassInfo.Get(), {0, 5, 0}, ECardinalDir::North, true);
    // A result of 1 means the block was changed in place: it takes the current grass info and
    // moves from y 5 to the current zone's height, 1.
    EXPECT_EQ(challenge_->CheckTerrainBlock(obsolete), 1u);
    EXPECT_EQ(obsolete->BlockInfoRef(), grassInfo_.Get());
    EXPECT_EQ(obsolete->BaseCoord().y, 1u);

    CGameCtnBlock* raised = Add(slopeInfo.Get(), {1, 3, 0}, ECardinalDir::North, true);
    EXPECT_EQ(challenge_->CheckTerrainBlock(raised), 0u);
    EXPECT_EQ(raised->BlockInfoRef(), slopeInfo.Get());

    // The same slope info as the raised block, which stayed untouched at y 3. At y 0 it gives way
    // to flat grass and is lifted to height 1.
    CGameCtnBlock* grounded = Add(slopeInfo.Get(), {2, 0, 0}, ECardinalDir::North, true);
    EXPECT_EQ(challenge_->CheckTerrainBlock(grounded), 1u);
    EXPECT_EQ(grounded->BlockInfoRef(), grassInfo_.Get());
    EXPECT_EQ(grounded->BaseCoord().y, 1u);

    CGameCtnBlock* current = Add(grassInfo_.Get(), {3, 1, 0}, ECardinalDir::North, true);
    EXPECT_EQ(challenge_->CheckTerrainBlock(current), 0u);
}

TEST(CGameCtnCollection, ZoneLookups)
{
    CMwNodRef<CGameCtnBlockInfo> grassInfo = MakeInfo(EBlockType::Flat, {1, 1, 1}, {});
    CMwNodRef<CGameCtnBlockInfo> oldInfo = MakeInfo(EBlockType::Flat, {1, 1, 1}, {});
    CMwNodRef<CGameCtnZoneFlat> grass = MakeFlatZone("Grass", grassInfo.Get(), 1);
    CMwNodRef<CGameCtnZoneFlat> oldGrass = MakeFlatZone("OldGrass", oldInfo.Get(), 1, true);
    CMwNodRef<CGameCtnZoneFrontier> slope = MakeMwNod<CGameCtnZoneFrontier>();
    slope->zoneId.SetLocalName("Slope");
    slope->childZoneId.SetLocalName("Grass");

    CMwNodRef<CGameCtnCollection> collection = MakeMwNod<CGameCtnCollection>();
    // Null zones are ignored, so the count of 2 below covers grass and slope. The obsolete zone
    // isn't included in Zones().
    collection->AddZone(nullptr);
    collection->AddObsoleteZone(nullptr);
    collection->AddZone(grass.Get());
    collection->AddZone(slope.Get());
    collection->AddObsoleteZone(oldGrass.Get());
    collection->AddSurfaceReplacement(CMwId::CreateFromLocalName("Grass"), CMwId::CreateFromLocalName("Dirt"));

    EXPECT_EQ(collection->Zones().size(), 2u);
    EXPECT_EQ(collection->SurfaceReplacements().size(), 1u);
    EXPECT_EQ(collection->GetZoneFromLandBlockInfo(grassInfo.Get()), grass.Get());
    // The search by info also reaches obsolete zones, which lets old blocks be recognised.
    EXPECT_EQ(collection->GetZoneFromLandBlockInfo(oldInfo.Get()), oldGrass.Get());
    // The slope zone was given no info in this test, yet a null query must not match it.
    EXPECT_EQ(collection->GetZoneFromLandBlockInfo(nullptr), nullptr);
    // A frontier leads to its child zone, here Slope to Grass, while a flat zone is its own basic
    // zone. An unknown id gives null.
    EXPECT_EQ(collection->GetBasicZone(slope->zoneId), grass.Get());
    EXPECT_EQ(collection->GetBasicZone(grass->zoneId), grass.Get());
    EXPECT_EQ(collection->GetBasicZone(CMwId::CreateFromLocalName("Nothing")), nullptr);
}

}  // namespace challenge_test
