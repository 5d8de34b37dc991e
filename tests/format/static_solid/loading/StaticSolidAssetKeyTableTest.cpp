/*
 * Checks how names and a flag are interned as asset keys. Equal keys share one source number,
 * counted from one, and a key with an empty third name yields an unspecified reference and adds
 * nothing to the table. The Make functions hand out references, and the table turns them back into
 * names. The last test covers the case-sensitive match for warp models.
 */
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"

#include <gtest/gtest.h>

namespace static_solid_asset_key_table_test {

using DodoFormat::StaticSolidAssetKeyTable;

TEST(StaticSolidAssetKeyTable, InternsEachKeyOnce)
{
    StaticSolidAssetKeyTable table;
    const StaticSolidAssetReference rock = DodoFormat::MakeStaticSolidAssetKey(table, "Env\\Media\\Solid\\Rock.Gbx");
    ASSERT_TRUE(rock.IsSpecified());
    EXPECT_EQ(rock.Source().value, 1u);
    EXPECT_EQ(DodoFormat::MakeStaticSolidAssetKey(table, "Env\\Media\\Solid\\Rock.Gbx").Source(), rock.Source());
    // The flag is part of the key.
    const StaticSolidAssetReference unflagged = DodoFormat::MakeStaticSolidAssetKeyForVariant(
        table, "", "Env\\Media\\Solid\\Rock.Gbx", "Env\\Media\\Solid\\Rock.Gbx", false);
    EXPECT_EQ(unflagged.Source().value, 2u);
    EXPECT_EQ(table.Count(), 2u);

    // The short form leaves the first name empty, puts the path in both other names and sets the
    // flag, so the two keys here differ by the flag alone.
    EXPECT_EQ(table.FirstName(rock), "");
    EXPECT_EQ(table.SecondName(rock), "Env\\Media\\Solid\\Rock.Gbx");
    EXPECT_EQ(table.ThirdName(rock), "Env\\Media\\Solid\\Rock.Gbx");
    EXPECT_TRUE(table.Flag(rock));
    EXPECT_FALSE(table.Flag(unflagged));
}

TEST(StaticSolidAssetKeyTable, AKeyWithoutAThirdNameNamesNoSource)
{
    StaticSolidAssetKeyTable table;
    EXPECT_FALSE(DodoFormat::MakeStaticSolidAssetKey(table, "").IsSpecified());
    EXPECT_FALSE(DodoFormat::MakeStaticSolidAssetKeyForVariant(table, "Base.Gbx", "Path", "", true).IsSpecified());
    EXPECT_EQ(table.Count(), 0u);
    const StaticSolidAssetReference none;
    EXPECT_EQ(table.KeyOf(none), nullptr);
    EXPECT_EQ(table.ThirdName(none), "");
    // This empty table gave out no number seven, so the lookup must return null instead of reading
    // past its keys.
    EXPECT_EQ(table.KeyOf(StaticSolidAssetReference::Request({7})), nullptr);
}

TEST(IsWarpModel, MatchesTheSceneObjectExactly)
{
    DodoFormat::StaticSolidModelRecord record;
    record.sceneObjectId = "Warp";
    EXPECT_TRUE(DodoFormat::IsWarpModel(record));
    record.sceneObjectId = "warp";
    EXPECT_FALSE(DodoFormat::IsWarpModel(record));
}

}  // namespace static_solid_asset_key_table_test
