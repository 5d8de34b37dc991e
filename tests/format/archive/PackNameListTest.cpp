/*
 * Checks the fixed table of 32 directory level names and the list of paths built from it. A caller
 * sets names by level, and PackNameList::Add joins level 0 up to the given level, with a backslash
 * after each name. TryGet then hands out the joined path by its number.
 */
#include "format/archive/FixedName32.h"
#include "format/archive/PackNameList.h"

#include <gtest/gtest.h>

#include <string>

namespace pack_name_list_test {

using namespace DodoFormat;

TEST(FixedName32, SlotsExistBelowThirtyTwoLevels)
{
    FixedName32 names;
    EXPECT_NE(names.At(0), nullptr);
    EXPECT_NE(names.At(31), nullptr);
    EXPECT_EQ(names.At(32), nullptr);
    EXPECT_EQ(names.At(0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(names.Set(31, std::string(63, 'x')));
    // 63 characters is the longest name. The refused longer one leaves the slot as it was, which
    // the size check below relies on.
    EXPECT_FALSE(names.Set(31, std::string(64, 'x')));
    EXPECT_FALSE(names.Set(32, "x"));
    EXPECT_EQ(names.NameAt(31).size(), 63u);
}

TEST(FixedName32, ClearFromEmptiesOnlyDeeperLevels)
{
    FixedName32 names;
    for (u32 level = 0; level < 4; ++level) {
        names.Set(level, "n" + std::to_string(level));
    }
    // The given level itself is kept; clearing starts one below it, at level 2.
    names.ClearFrom(1);
    EXPECT_EQ(names.NameAt(0), "n0");
    EXPECT_EQ(names.NameAt(1), "n1");
    EXPECT_TRUE(names.NameAt(2).empty());
    EXPECT_TRUE(names.NameAt(3).empty());
    names.ClearFrom(31);  // nothing above the last level
    EXPECT_EQ(names.NameAt(1), "n1");
}

TEST(PackNameList, AddJoinsLevelsAndTryGetCountsFromOne)
{
    FixedName32 names;
    names.Set(0, "Media");
    names.Set(1, "Solid");
    PackNameList list;
    ASSERT_TRUE(list.Add(names, 0));
    ASSERT_TRUE(list.Add(names, 1));

    std::string_view path;
    ASSERT_TRUE(list.TryGet(1, path));
    EXPECT_EQ(path, "Media\\");
    ASSERT_TRUE(list.TryGet(2, path));
    EXPECT_EQ(path, "Media\\Solid\\");
    // Number 0 is accepted as well and gives the same path as 1, but only when the list has an
    // entry.
    ASSERT_TRUE(list.TryGet(0, path));
    EXPECT_EQ(path, "Media\\");
    EXPECT_FALSE(list.TryGet(3, path));
    EXPECT_FALSE(list.TryGet(0xFFFFFFFFu, path));
    EXPECT_FALSE(PackNameList().TryGet(0, path));
}

TEST(PackNameList, AddRefusesEmptyLevelsLongPathsAndDeepLevels)
{
    FixedName32 names;
    names.Set(0, "A");
    // Level 1 stays unset, so a path down to level 2 would have a gap.
    names.Set(2, "C");
    PackNameList list;
    EXPECT_FALSE(list.Add(names, 2));  // level 1 is empty
    EXPECT_FALSE(list.Add(names, 32));
    EXPECT_TRUE(list.IsEmpty());

    // Three levels of 63 characters join to 192 with separators; 191 fits.
    FixedName32 longNames;
    longNames.Set(0, std::string(63, 'a'));
    longNames.Set(1, std::string(63, 'b'));
    longNames.Set(2, std::string(63, 'c'));
    EXPECT_FALSE(list.Add(longNames, 2));
    longNames.Set(2, std::string(62, 'c'));
    ASSERT_TRUE(list.Add(longNames, 2));
    std::string_view path;
    // The refused calls added nothing, so the first accepted path is number 1. Its size is 63 + 63
    // + 62 plus three separators.
    ASSERT_TRUE(list.TryGet(1, path));
    EXPECT_EQ(path.size(), 191u);
}

}  // namespace pack_name_list_test
