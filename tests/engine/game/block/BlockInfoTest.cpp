/*
 * Covers block descriptions and the blocks placed from them: footprints, mobil variants, units,
 * junctions, race roles, and world positions. A description holds separate data for the air and
 * ground families, chosen by a flag or an enumerator, where true means ground. Unit offsets are
 * turned inside the family footprint, and a placed block's mobil transform has to land each unit
 * on that same cell. Several tests read reference counts to show that a description takes its own
 * reference to an object and gives it up on replacement or reset.
 */
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"

#include <gtest/gtest.h>

#include <bit>
#include <ostream>

namespace block_info_test {

struct RotationCase {
    const char* name;
    ECardinalDir direction;
    BlockMobilFamily family;
    GmNat3 expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RotationCase; failures then show the case name instead of raw bytes.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

// Air family 3 x 2 (x by z), ground family 5 x 4; the unit sits at (1, 2, 0).
class RotatedUnitOffsetTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotatedUnitOffsetTest, TurnsTheUnitInsideTheFamilyFootprint)
{
    // North keeps (x, z), West gives (sizeZ - 1 - z, x), South gives (sizeX - 1 - x, sizeZ - 1 -
    // z) and East gives (z, sizeX - 1 - x). For the ground family with unit (1, 0) in 5 by 4, West
    // is (4 - 1 - 0, 1) = (3, 1) and East is (0, 5 - 1 - 1) = (0, 3). The height passes through
    // unchanged.
    const RotationCase& c = GetParam();
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    info->SetMobilFamilySize(false, GmNat3{3, 1, 2});
    info->SetMobilFamilySize(true, GmNat3{5, 1, 4});
    // The returned pointer is borrowed: the description owns the unit, so it is valid only while
    // info is alive.
    CGameCtnBlockUnitInfo* unit = info->AddBlock(GmNat3{1, 2, 0}, 0, 0, c.family);

    const GmNat3 got = info->RotatedUnitOffset(*unit, c.direction, c.family);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.z, c.expected.z);
}

// Both families run through every direction with different sizes, so reading the wrong family's
// footprint changes the South, West and East results where the size enters.
INSTANTIATE_TEST_SUITE_P(
    AllDirectionsBothFamilies, RotatedUnitOffsetTest,
    ::testing::Values(RotationCase{"AirNorth", ECardinalDir::North, BlockMobilFamily::Air, {1, 2, 0}},
                      RotationCase{"AirWest", ECardinalDir::West, BlockMobilFamily::Air, {1, 2, 1}},
                      RotationCase{"AirSouth", ECardinalDir::South, BlockMobilFamily::Air, {1, 2, 1}},
                      RotationCase{"AirEast", ECardinalDir::East, BlockMobilFamily::Air, {0, 2, 1}},
                      RotationCase{"GroundNorth", ECardinalDir::North, BlockMobilFamily::Ground, {1, 2, 0}},
                      RotationCase{"GroundWest", ECardinalDir::West, BlockMobilFamily::Ground, {3, 2, 1}},
                      RotationCase{"GroundSouth", ECardinalDir::South, BlockMobilFamily::Ground, {3, 2, 3}},
                      RotationCase{"GroundEast", ECardinalDir::East, BlockMobilFamily::Ground, {0, 2, 3}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(RotatedUnitOffset, LandscapeUnitsLoseTheirLayer)
{
    for (EBlockType type : {EBlockType::Flat, EBlockType::Frontier}) {
        CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
        info->ConfigurePlacement(type, false, BlockPlacementSource::Primary);
        info->SetMobilFamilySize(true, GmNat3{1, 1, 1});
        CGameCtnBlockUnitInfo* unit = info->AddBlock(GmNat3{0, 7, 0}, 0, 0, BlockMobilFamily::Ground);
        // The unit was added at height 7, but Flat and Frontier blocks report height 0.
        EXPECT_EQ(info->RotatedUnitOffset(*unit, ECardinalDir::North, BlockMobilFamily::Ground).y, 0u);
    }
}

TEST(RotatedUnitOffset, CustomSizeReplacesTheFamilySizeOnlyWhenBothSidesAreSet)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    info->SetMobilFamilySize(false, GmNat3{3, 1, 2});
    info->ConfigurePlacement(EBlockType::Classic, true, BlockPlacementSource::Primary);
    CGameCtnBlockUnitInfo* unit = info->AddBlock(GmNat3{1, 0, 0}, 0, 0, BlockMobilFamily::Air);

    // One side is zero, so the whole custom size is ignored, including its valid 6; using that 6
    // alone would give x = 4.
    info->SetCustomSize(GmNat3{6, 1, 0});
    EXPECT_EQ(info->RotatedUnitOffset(*unit, ECardinalDir::South, BlockMobilFamily::Air).x, 1u);  // 3 - 1 - 1

    info->SetCustomSize(GmNat3{6, 1, 5});
    const GmNat3 south = info->RotatedUnitOffset(*unit, ECardinalDir::South, BlockMobilFamily::Air);
    // Now the custom size counts: x = 6 - 1 - 1 = 4 and z = 5 - 1 - 0 = 4.
    EXPECT_EQ(south.x, 4u);
    EXPECT_EQ(south.z, 4u);
}

TEST(RotatedUnitOffset, WrapsInUnsignedArithmeticOutsideTheFootprint)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    info->SetMobilFamilySize(false, GmNat3{1, 1, 1});
    CGameCtnBlockUnitInfo* unit = info->AddBlock(GmNat3{2, 0, 0}, 0, 0, BlockMobilFamily::Air);
    // 1 - 1 - 2 is -2, which wraps modulo 2^32 instead of being clamped or rejected.
    EXPECT_EQ(info->RotatedUnitOffset(*unit, ECardinalDir::South, BlockMobilFamily::Air).x, 0xFFFFFFFEu);
}

TEST(BlockInfoMobils, VariantsAreCreatedOnDemandAndMissingOnesGiveNone)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    CMwNodRef<CSceneMobil> a = MakeMwNod<CSceneMobil>();
    CMwNodRef<CSceneMobil> b = MakeMwNod<CSceneMobil>();

    // Resetting to 2 creates empty variants 0 and 1. An existing variant without mobils gives an
    // empty buffer, while an index past the end gives null, so callers must keep the two apart.
    info->ResetMobilVariants(BlockMobilFamily::Ground, 2);
    ASSERT_NE(info->GetMobilBuffer(BlockMobilFamily::Ground, 1), nullptr);
    EXPECT_TRUE(info->GetMobilBuffer(BlockMobilFamily::Ground, 1)->empty());
    EXPECT_EQ(info->GetMobilBuffer(BlockMobilFamily::Ground, 2), nullptr);
    EXPECT_EQ(info->GetMobilBuffer(BlockMobilFamily::Air, 0), nullptr);

    // Adding to variant 3 of an empty family creates variants 0 to 3, hence a count of 4.
    info->AddMobil(BlockMobilFamily::Air, 3, a.Get());
    EXPECT_EQ(info->MobilVariantCount(BlockMobilFamily::Air), 4u);
    EXPECT_EQ(info->GetMobil(BlockMobilFamily::Air, 3, 0), a.Get());
    EXPECT_EQ(info->GetMobil(BlockMobilFamily::Air, 3, 1), nullptr);
    EXPECT_EQ(info->GetMobil(BlockMobilFamily::Air, 9, 0), nullptr);

    info->SetMobil(0, BlockMobilFamily::Air, 3, b.Get());
    EXPECT_EQ(info->GetMobil(BlockMobilFamily::Air, 3, 0), b.Get());
    // Replacing the mobil released the description's reference, leaving only the local handle.
    EXPECT_EQ(a->RefCount(), 1u);
    info->SetMobil(5, BlockMobilFamily::Air, 3, a.Get());  // no such index: nothing
    EXPECT_EQ(info->GetMobilBuffer(BlockMobilFamily::Air, 3)->size(), 1u);

    // Shrinking to one variant drops variant 3 together with its reference to b.
    info->ResetMobilVariants(BlockMobilFamily::Air, 1);
    EXPECT_EQ(info->GetMobil(BlockMobilFamily::Air, 3, 0), nullptr);
    EXPECT_EQ(b->RefCount(), 1u);
}

TEST(BlockInfoMobils, HelpersAndSpawnArePerFamily)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    CMwNodRef<CSceneMobil> groundHelper = MakeMwNod<CSceneMobil>();
    CMwNodRef<CSceneMobil> common = MakeMwNod<CSceneMobil>();
    info->SetFamilyHelperMobilSource(true, groundHelper.Get());
    info->SetCommonHelperMobilSource(common.Get());
    EXPECT_EQ(info->FamilyHelperMobilSource(true), groundHelper.Get());
    // An unset family helper stays null: neither the other family's helper nor the common one
    // stands in for it.
    EXPECT_EQ(info->FamilyHelperMobilSource(false), nullptr);
    EXPECT_EQ(info->CommonHelperMobilSource(), common.Get());

    GmIso4 spawn;
    spawn.SetIdentity();
    spawn.translation = {1.0f, 2.0f, 3.0f};
    info->SetSpawnLocationForMobilFamily(false, spawn);
    EXPECT_TRUE(info->SpawnLocationForMobilFamily(false).has_value());
    // The unset family reports no spawn at all rather than an identity transform, so a caller can
    // tell missing from zero.
    EXPECT_FALSE(info->SpawnLocationForMobilFamily(true).has_value());
}

TEST(BlockInfoUnits, OwnsUnitsAndReportsTerrainModifiers)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    EXPECT_FALSE(info->HasBlockUnitInfos(true));
    EXPECT_EQ(info->FirstBlockUnitInfo(true), nullptr);

    // A bare new starts with no references; adding the unit to the description takes the first
    // one, which makes the description responsible for deleting it.
    auto* unit = new CGameCtnBlockUnitInfo();
    unit->InitializeUnitFields(GmNat3{0, 1, 0}, 3, 5, info.Get());
    info->AddBlockUnitInfo(true, unit);
    EXPECT_EQ(unit->RefCount(), 1u);
    EXPECT_TRUE(info->HasBlockUnitInfos(true));
    EXPECT_EQ(info->FirstBlockUnitInfo(BlockMobilFamily::Ground), unit);
    EXPECT_EQ(unit->OwnerBlockInfo(), info.Get());
    // Having a unit is not enough: the ground family counts as a terrain modifier only once that
    // unit carries a modifier id. The air family, asked for as 0, has no units and stays false.
    EXPECT_FALSE(info->IsTerrainModifier(1));

    unit->SetTerrainModifierId(CMwId::CreateFromLocalName("Dirt"));
    EXPECT_TRUE(info->IsTerrainModifier(1));
    EXPECT_FALSE(info->IsTerrainModifier(0));
}

TEST(BlockUnitInfo, JunctionsAndSurfaceName)
{
    CMwNodRef<CGameCtnBlockUnitInfo> unit = MakeMwNod<CGameCtnBlockUnitInfo>();
    EXPECT_EQ(unit->SurfaceIdName(), nullptr);
    unit->SetSurfaceIdName("Road");
    ASSERT_NE(unit->SurfaceIdName(), nullptr);
    EXPECT_STREQ(unit->SurfaceIdName(), "Road");

    CMwNodRef<CGameCtnBlockInfoClip> first = MakeMwNod<CGameCtnBlockInfoClip>();
    CMwNodRef<CGameCtnBlockInfoClip> second = MakeMwNod<CGameCtnBlockInfoClip>();
    first->SetSourceAsset(BlockInfoAssetHandle{7});
    unit->SetJunction(ECardinalDir::South, first.Get());
    EXPECT_EQ(unit->JunctionAt(ECardinalDir::South), first.Get());
    EXPECT_EQ(unit->JunctionAt(ECardinalDir::North), nullptr);
    EXPECT_EQ(unit->JunctionAt(ECardinalDir::South)->SourceAsset().value, 7u);

    // Setting a direction again must release the previous clip, which the count of first confirms,
    // since only the local handle is left.
    unit->SetJunction(ECardinalDir::South, second.Get());
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(unit->JunctionAt(ECardinalDir::South), second.Get());
}

TEST(BlockInfoRaceRole, DerivedOnLoadFromTypeSizeAndName)
{
    struct Case {
        const char* name;
        EBlockType type;
        bool customSize;
        BlockRaceRole expected;
    };
    // The name decides the role only for a Road block without custom size: RoadStart gives no role
    // once the type is Clip or the custom size flag is set.
    const Case cases[] = {
        {"RoadStart", EBlockType::Road, false, BlockRaceRole::StartLine},
        {"RoadFinish", EBlockType::Road, false, BlockRaceRole::FinishLine},
        {"RoadCheckpoint", EBlockType::Road, false, BlockRaceRole::Checkpoint},
        {"RoadMultilap", EBlockType::Road, false, BlockRaceRole::StartFinishLine},
        {"RoadStraight", EBlockType::Road, false, BlockRaceRole::None},
        {"RoadStart", EBlockType::Clip, false, BlockRaceRole::None},
        {"RoadStart", EBlockType::Road, true, BlockRaceRole::None},
    };
    for (const Case& c : cases) {
        CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
        info->identifier.id.SetLocalName(c.name);
        info->ConfigurePlacement(c.type, c.customSize, BlockPlacementSource::Primary);
        // The role is worked out here from the name, type and size flag, so all of them have to be
        // in place before the call.
        info->OnNodLoaded();
        EXPECT_EQ(info->RaceRole(), c.expected) << c.name;
    }
    // A multilap line serves as both start and finish, so it must also pass as a start line.
    EXPECT_TRUE(IsStartLine(BlockRaceRole::StartFinishLine));
    EXPECT_FALSE(IsStartLine(BlockRaceRole::FinishLine));
}

TEST(BlockInfoPylon, HoldsItsThreeSourceMobils)
{
    CMwNodRef<CGameCtnBlockInfoPylon> pylon = MakeMwNod<CGameCtnBlockInfoPylon>();
    CMwNodRef<CSceneMobil> a = MakeMwNod<CSceneMobil>();
    CMwNodRef<CSceneMobil> b = MakeMwNod<CSceneMobil>();
    CMwNodRef<CSceneMobil> c = MakeMwNod<CSceneMobil>();
    // Distinct objects in each position make a swapped argument visible.
    pylon->SetSourceMobils(a.Get(), b.Get(), c.Get());
    EXPECT_EQ(pylon->FirstSourceMobil(), a.Get());
    EXPECT_EQ(pylon->MiddleSourceMobil(), b.Get());
    EXPECT_EQ(pylon->LastSourceMobil(), c.Get());
}

TEST(BlockPlacementState, AutomaticBaseAndCreate)
{
    const BlockPlacementState base = BlockPlacementState::AutomaticBase();
    EXPECT_EQ(base.VariantIndex(), 0u);
    EXPECT_FALSE(base.MobilSelection().has_value());
    EXPECT_TRUE(base.UsesGroundMobilFamily());
    EXPECT_FALSE(base.CreatesMobil());
    EXPECT_FALSE(base.UsesCustomSize());
    EXPECT_EQ(base.Source(), BlockPlacementSource::Primary);

    // Each argument differs from the AutomaticBase value, so a field that was left at that default
    // would fail its check.
    const BlockPlacementState s =
        BlockPlacementState::Create(3, 2u, BlockMobilFamily::Air, true, true, BlockPlacementSource::Secondary);
    EXPECT_EQ(s.VariantIndex(), 3u);
    EXPECT_EQ(s.MobilSelection(), std::optional<u32>(2u));
    EXPECT_FALSE(s.UsesGroundMobilFamily());
    EXPECT_TRUE(s.CreatesMobil());
    EXPECT_TRUE(s.UsesCustomSize());
    EXPECT_EQ(s.Source(), BlockPlacementSource::Secondary);
}

// Rotates the local point, adds the translation and divides by the cell size. The cast to unsigned
// drops the fraction, which finds the cell only for positions that are not negative. Height is
// left at 0 because the caller checks it separately.
GmNat3 CellOf(const GmIso4& location, const GmVec3& local, float size)
{
    const GmMat3& r = location.rotation;
    const float x = r.basisX.x * local.x + r.basisY.x * local.y + r.basisZ.x * local.z + location.translation.x;
    const float z = r.basisX.z * local.x + r.basisY.z * local.y + r.basisZ.z * local.z + location.translation.z;
    return GmNat3{static_cast<u32>(x / size), 0, static_cast<u32>(z / size)};
}

// The mobil must cover the cells that RotatedUnitOffset assigns to each unit.
TEST(BlockMobilLocation, AgreesWithTheRotatedUnitCells)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    info->SetMobilFamilySize(false, GmNat3{3, 1, 2});
    CGameCtnBlockUnitInfo* unit = info->AddBlock(GmNat3{2, 0, 1}, 0, 0, BlockMobilFamily::Air);
    // In a 3 by 2 footprint the unit at (2, 1) gives offsets (2, 1) for North, (0, 2) for West,
    // (0, 0) for South and (1, 0) for East. With the block at (4, 5), West must therefore land on
    // cell (4, 7).
    for (ECardinalDir dir : {ECardinalDir::North, ECardinalDir::West, ECardinalDir::South, ECardinalDir::East}) {
        CMwNodRef<CGameCtnBlock> block = MakeMwNod<CGameCtnBlock>(
            info.Get(), GmNat3{4, 2, 5}, dir,
            BlockPlacementState::Create(0, std::nullopt, BlockMobilFamily::Air, true, false,
                                        BlockPlacementSource::Primary),
            nullptr);
        const GmNat3 offset = info->RotatedUnitOffset(*unit, dir, BlockMobilFamily::Air);
        // The sample point is the centre of the unit's cell, (80, 48). A corner would sit on a
        // cell boundary after a turn, where truncation could pick the neighbour.
        const GmNat3 cell = CellOf(block->MobilLocation(), GmVec3{2.5f * 32.0f, 0.0f, 1.5f * 32.0f}, 32.0f);
        EXPECT_EQ(cell.x, 4 + offset.x) << static_cast<u32>(dir);
        EXPECT_EQ(cell.z, 5 + offset.z) << static_cast<u32>(dir);
        // Layer 2 ends up at height 16, so a layer is 8 high while a cell is 32 wide.
        EXPECT_EQ(std::bit_cast<u32>(block->MobilLocation().translation.y), std::bit_cast<u32>(16.0f));
    }
}

TEST(BlockSpawnLocation, SpreadsSpawnsSixMetresApartAroundTheCentre)
{
    CMwNodRef<CGameCtnBlockInfo> info = MakeMwNod<CGameCtnBlockInfo>();
    info->SetMobilFamilySize(true, GmNat3{1, 1, 1});
    GmIso4 local;
    local.SetIdentity();
    local.translation = {16.0f, 1.0f, 16.0f};
    info->SetSpawnLocationForMobilFamily(true, local);
    CMwNodRef<CGameCtnBlock> block = MakeMwNod<CGameCtnBlock>(info.Get(), GmNat3{1, 0, 0}, ECardinalDir::North,
                                                              BlockPlacementState::AutomaticBase(), nullptr);

    // The block in cell 1 starts at x = 32, and the local spawn adds 16 to reach 48. A spawn count
    // of 0 leaves that position as it is.
    EXPECT_EQ(std::bit_cast<u32>(block->SpawnLocation(0, 0).translation.x), std::bit_cast<u32>(48.0f));
    // The arguments are count and index, and the shift is (index - (count - 1) / 2) * 6. With
    // three spawns, index 0 moves by -6 and index 2 by +6; with two, index 0 moves by -3, so the
    // row stays centred on 48.
    EXPECT_EQ(std::bit_cast<u32>(block->SpawnLocation(3, 0).translation.x), std::bit_cast<u32>(42.0f));
    EXPECT_EQ(std::bit_cast<u32>(block->SpawnLocation(3, 2).translation.x), std::bit_cast<u32>(54.0f));
    EXPECT_EQ(std::bit_cast<u32>(block->SpawnLocation(2, 0).translation.x), std::bit_cast<u32>(45.0f));
}

TEST(Block, TypeIdentifierAndPlacementReaders)
{
    CMwNodRef<CGameCtnBlockInfoClip> clip = MakeMwNod<CGameCtnBlockInfoClip>();
    clip->identifier.id.SetLocalName("RoadClip");
    CMwNodRef<CGameCtnBlock> block = MakeMwNod<CGameCtnBlock>(clip.Get(), GmNat3{}, ECardinalDir::East,
                                                              BlockPlacementState::AutomaticBase(), nullptr);
    // The Clip type comes from the kind of description used, as no placement was configured on it.
    EXPECT_EQ(block->GetType(), EBlockType::Clip);
    EXPECT_EQ(block->Identifier().id.Name(), "RoadClip");
    // A block has no instance id until one is assigned, and the optional keeps that state apart
    // from an id of 0.
    EXPECT_FALSE(block->BlockInstanceId().has_value());
    block->SetInstanceId(12);
    EXPECT_EQ(block->InstanceId(), 12u);
    EXPECT_EQ(block->BlockInstanceId()->Value(), 12u);
    block->SetSourceAsset(BlockInfoAssetHandle{3}, CGameCtnBlock::PlacementOrigin::AutomaticBase);
    EXPECT_EQ(block->Origin(), CGameCtnBlock::PlacementOrigin::AutomaticBase);
    EXPECT_TRUE(block->UsesGroundMobilSize());
}

}  // namespace block_info_test
