/*
 * Checks a growing table of node references, indexed by number. Ensure makes room up to an index,
 * the setters fill a slot without growing the table, and Export lists the filled slots.
 */
#include "format/static_solid/stream/ArchiveNodeRefTable.h"

#include <gtest/gtest.h>

namespace archive_node_ref_table_test {

using DodoFormat::ArchiveNodeRefTable;

TEST(ArchiveNodeRefTable, GrowsInPowerOfTwoMultiplesOfSixtyFour)
{
    ArchiveNodeRefTable table;
    EXPECT_EQ(table.Slot(0), nullptr);
    ASSERT_TRUE(table.Ensure(0));
    EXPECT_EQ(table.SlotCount(), 64u);
    // The argument is an index, not a count: index 64 needs a 65th slot, so 64 doubles to 128.
    ASSERT_TRUE(table.Ensure(64));
    EXPECT_EQ(table.SlotCount(), 128u);
    ASSERT_TRUE(table.Ensure(1000));
    EXPECT_EQ(table.SlotCount(), 1024u);
    ASSERT_TRUE(table.Ensure(0x7FFFFFFFu));
    EXPECT_EQ(table.SlotCount(), 0x80000000u);
    // The next doubling would reach 2 to the 32nd, which 32 bits cannot hold.
    EXPECT_FALSE(table.Ensure(0x80000000u));
}

TEST(ArchiveNodeRefTable, SlotsAreAbsentUntilSet)
{
    ArchiveNodeRefTable table;
    ASSERT_TRUE(table.Ensure(10));
    ASSERT_NE(table.Slot(5), nullptr);
    EXPECT_FALSE(table.Slot(5)->present);
    EXPECT_FALSE(table.Contains(5));
    // Index 64 lies just past the 64 slots.
    EXPECT_FALSE(table.SetInternal(64, 1));

    ASSERT_TRUE(table.SetExternal(5, 1, 2, std::string(130, 'e')));
    table.MutableSlot(5)->itemProperties = std::array<u32, 3>{1, 2, 3};
    ASSERT_TRUE(table.SetInternal(3, 0x0904F000u));
    ASSERT_TRUE(table.Contains(5));
    EXPECT_TRUE(table.Slot(5)->external);
    // Names are cut to 127 characters, here from 130.
    EXPECT_EQ(table.Slot(5)->name.size(), 127u);
    EXPECT_EQ(table.Slot(5)->folderIndex, 2u);

    // Setting a slot again clears what an item left on it.
    ASSERT_TRUE(table.SetInternal(5, 0x0900C000u));
    EXPECT_FALSE(table.Slot(5)->external);
    EXPECT_FALSE(table.Slot(5)->itemProperties.has_value());
    EXPECT_EQ(table.Slot(5)->folderIndex, InvalidEngineIndex);

    std::vector<DodoFormat::ArchiveNodeRefExport> exported;
    ASSERT_TRUE(table.Export(exported));
    ASSERT_EQ(exported.size(), 2u);
    // Slot 5 was set first, yet the export follows index order.
    EXPECT_EQ(exported[0].index, 3u);
    EXPECT_EQ(exported[1].index, 5u);
}

}  // namespace archive_node_ref_table_test
