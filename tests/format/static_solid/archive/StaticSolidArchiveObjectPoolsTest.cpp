/*
 * Exercises the numbered record pools that collect what is read from archive nodes: counting,
 * truncating, searching and replacing. Most tests fill the pools through an ArchivePoolWriter,
 * which is bound to one archive node index and builds its keys from it, and then check the pools
 * object directly. Records keep the order in which they were added and may share a key. Position
 * therefore matters: truncation cuts from the end, and each lookup settles on either the first or
 * the last match.
 */
#include "engine/core/nod/CMwId.h"
#include "format/static_solid/archive/StaticSolidArchiveObjectPools.h"

#include <gtest/gtest.h>

#include <string>

namespace static_solid_archive_object_pools_test {

using DodoFormat::ArchivePool;
using DodoFormat::ArchivePoolWriter;
using DodoFormat::StaticSolidArchiveObjectPools;
using DodoFormat::StaticSolidNodeKey;

// The writer only points at the pools, so the pools object has to outlive it.
ArchivePoolWriter WriterFor(StaticSolidArchiveObjectPools& pools, u32 archiveNodeIndex = 0)
{
    return ArchivePoolWriter{&pools, archiveNodeIndex};
}

TEST(StaticSolidNodeKey, IsValidOnlyWithAFileAndANode)
{
    EXPECT_TRUE((StaticSolidNodeKey{0, 0}.IsValid()));
    EXPECT_FALSE((StaticSolidNodeKey{0xFFFFFFFFu, 0}.IsValid()));
    EXPECT_FALSE((StaticSolidNodeKey{0, 0xFFFFFFFFu}.IsValid()));
    // Two node values are reserved, 0xFFFFFFFF and 0xFFFFFFFE. The next lower one, 0xFFFFFFFD, is
    // an ordinary node index.
    EXPECT_FALSE((StaticSolidNodeKey{0, 0xFFFFFFFEu}.IsValid()));
    EXPECT_TRUE((StaticSolidNodeKey{3, 0xFFFFFFFDu}.IsValid()));
}

TEST(StaticSolidArchiveObjectPools, CountsAndTruncatesByPoolNumber)
{
    StaticSolidArchiveObjectPools pools;
    const ArchivePoolWriter writer = WriterFor(pools);
    ASSERT_TRUE(writer.Add<ArchivePool::ChildLinks>({writer.Key(1), writer.Key(2), 0}));
    ASSERT_TRUE(writer.Add<ArchivePool::ChildLinks>({writer.Key(1), writer.Key(3), 1}));
    EXPECT_EQ(pools.Count(1), 2u);
    EXPECT_EQ(pools.Count(14), 0u);
    // Truncation can only shorten a pool. This one holds 2 records, so a length of 3 is refused.
    EXPECT_FALSE(pools.TruncateTo(1, 3));
    // Pool numbers end at 13. Counting pool 14 gives 0, yet truncating it fails even for length 0,
    // because there is no such pool.
    EXPECT_FALSE(pools.TruncateTo(14, 0));
    EXPECT_TRUE(pools.TruncateTo(1, 1));
    // The record that is left is the one added first, with child 2; the later one with child 3 was
    // cut.
    EXPECT_EQ(pools.Pool<ArchivePool::ChildLinks>().Records().back().child.nodeRefIndex, 2u);
}

TEST(StaticSolidArchiveObjectPools, TruncatingToCountsChangesNothingWhenOnePoolIsShort)
{
    StaticSolidArchiveObjectPools pools;
    const ArchivePoolWriter writer = WriterFor(pools);
    ASSERT_TRUE(writer.Add<ArchivePool::NodeInstances>({writer.Key(0), 0x09005000u, 0, CMwId()}));
    ASSERT_TRUE(writer.Add<ArchivePool::NodeInstances>({writer.Key(1), 0x0904F000u, 0, CMwId()}));
    DodoFormat::ArchivePoolCounts counts{};
    counts[0] = 1;
    // Pool 0 could be cut from 2 records to 1, but pool 13 is empty and cannot supply the 1 asked
    // of it. The whole request must fail before pool 0 is touched, which the count of 2 below
    // confirms.
    counts[13] = 1;
    EXPECT_FALSE(pools.CountsAtLeast(counts));
    EXPECT_FALSE(pools.TruncateToCounts(counts));
    EXPECT_EQ(pools.Count(0), 2u);
    counts[13] = 0;
    EXPECT_TRUE(pools.TruncateToCounts(counts));
    EXPECT_EQ(pools.Count(0), 1u);
}

TEST(StaticSolidArchiveObjectPools, WriterStoresNothingWithoutAnArchiveNodeOrANode)
{
    StaticSolidArchiveObjectPools pools;
    const ArchivePoolWriter withoutFile = WriterFor(pools, 0xFFFFFFFFu);
    // Add also returns true when it drops a record, so true means that nothing failed, not that
    // something was stored. Only the counts at the end of the test tell the two apart.
    EXPECT_TRUE(withoutFile.Add<ArchivePool::NodeNames>({withoutFile.Key(4), "Name"}));
    const ArchivePoolWriter writer = WriterFor(pools);
    EXPECT_TRUE(writer.Add<ArchivePool::Surfaces>({writer.Key(0xFFFFFFFFu), writer.Key(1), 0, 0, 0}));
    EXPECT_TRUE(writer.Add<ArchivePool::Surfaces>({writer.Key(0xFFFFFFFEu), writer.Key(1), 0, 0, 0}));
    // A writer with no pools at all accepts records in the same way and stores them nowhere.
    const ArchivePoolWriter withoutPools{nullptr, 0};
    EXPECT_TRUE(withoutPools.Add<ArchivePool::Surfaces>({writer.Key(1), writer.Key(2), 0, 0, 0}));
    EXPECT_EQ(pools.CaptureCounts(), DodoFormat::ArchivePoolCounts{});
}

TEST(StaticSolidArchiveObjectPools, NodeInstanceQueriesFindTheFirstAndIdsGoToTheLast)
{
    StaticSolidArchiveObjectPools pools;
    const ArchivePoolWriter writer = WriterFor(pools, 2);
    // Key 5 is added twice, at positions 0 and 2, so that a search from the front and one from the
    // back give different answers.
    ASSERT_TRUE(writer.Add<ArchivePool::NodeInstances>({writer.Key(5), 0x0904F000u, 0, CMwId()}));
    ASSERT_TRUE(writer.Add<ArchivePool::NodeInstances>({writer.Key(6), 0x0900C000u, 0, CMwId()}));
    ASSERT_TRUE(writer.Add<ArchivePool::NodeInstances>({writer.Key(5), 0x09015000u, 0, CMwId()}));

    EXPECT_EQ(pools.FindNodeInstance(writer.Key(5)), 0u);
    EXPECT_EQ(pools.FindNodeInstance(writer.Key(7)), std::nullopt);
    u32 classId = 0;
    ASSERT_TRUE(pools.NodeInstanceClass(writer.Key(6), classId));
    EXPECT_EQ(classId, 0x0900C000u);
    EXPECT_FALSE(pools.NodeInstanceClass(writer.Key(7), classId));

    // The id lands in record 2, the last one with key 5, while FindNodeInstance reports record 0.
    // The call also appends the name to pool 12.
    ASSERT_TRUE(pools.SetNodeInstanceId(writer.Key(5), CMwId::CreateFromLocalName("Body"), "Body"));
    const auto& records = pools.Pool<ArchivePool::NodeInstances>().Records();
    EXPECT_EQ(records[0].hasId, 0u);
    EXPECT_EQ(records[2].hasId, 1u);
    EXPECT_EQ(records[2].id, CMwId::CreateFromLocalName("Body"));
    ASSERT_EQ(pools.Count(12), 1u);

    // A numeric id keeps no name; a long name keeps 63 characters.
    ASSERT_TRUE(pools.SetNodeInstanceId(writer.Key(6), CMwId::CreateFromNumber(3), ""));
    EXPECT_EQ(pools.Count(12), 1u);
    // The id and the name are separate arguments and need not agree: the id is made from "x",
    // while the 70 characters are what gets cut and stored.
    ASSERT_TRUE(pools.SetNodeInstanceId(writer.Key(6), CMwId::CreateFromLocalName("x"), std::string(70, 'n')));
    EXPECT_EQ(pools.Pool<ArchivePool::NodeNames>().Records().back().name, std::string(63, 'n'));
    // Without a record nothing happens.
    ASSERT_TRUE(pools.SetNodeInstanceId(writer.Key(9), CMwId::CreateFromLocalName("y"), "y"));
    // The two names are "Body" and the shortened one. The call for key 9 reported success but
    // added no name, as no node instance has that key.
    EXPECT_EQ(pools.Count(12), 2u);
}

TEST(StaticSolidArchiveObjectPools, LinkedKeyIsTheTreeOfTheLastMatchingLink)
{
    StaticSolidArchiveObjectPools pools;
    const ArchivePoolWriter writer = WriterFor(pools);
    ASSERT_TRUE(writer.Add<ArchivePool::SolidTreeLinks>({writer.Key(0), writer.Key(1), 0x0900500Au}));
    ASSERT_TRUE(writer.Add<ArchivePool::SolidTreeLinks>({writer.Key(2), writer.Key(3), 0x0900500Au}));
    // Key 0 now has two links with different class words. The later link wins, so the differing
    // word does not keep it from matching.
    ASSERT_TRUE(writer.Add<ArchivePool::SolidTreeLinks>({writer.Key(0), writer.Key(4), 0x0900500Du}));
    EXPECT_EQ(pools.FindLinkedKey(writer.Key(0)), writer.Key(4));
    EXPECT_EQ(pools.FindLinkedKey(writer.Key(2)), writer.Key(3));
    EXPECT_EQ(pools.FindLinkedKey(writer.Key(5)), std::nullopt);
    EXPECT_EQ(pools.FindLinkedKey(writer.Key(0xFFFFFFFFu)), std::nullopt);
}

TEST(StaticSolidArchiveObjectPools, VisualsAreReplacedByKey)
{
    StaticSolidArchiveObjectPools pools;
    DodoFormat::ArchiveVisualRecord visual;
    visual.key = {0, 3};
    visual.vertexCount = 1;
    ASSERT_TRUE(pools.Pool<ArchivePool::Visuals>().Add(visual));
    // Both records have the same key and a vertex count of 1. Replacing with a count of 9 changes
    // the second and leaves the first alone.
    ASSERT_TRUE(pools.Pool<ArchivePool::Visuals>().Add(visual));
    visual.vertexCount = 9;
    ASSERT_TRUE(pools.ReplaceVisual(visual));
    EXPECT_EQ(pools.Pool<ArchivePool::Visuals>().Records()[0].vertexCount, 1u);
    EXPECT_EQ(pools.Pool<ArchivePool::Visuals>().Records()[1].vertexCount, 9u);
    visual.key = {0, 4};
    // With no record under key 4 the call still succeeds, but it does not add one: the count stays
    // at 2.
    EXPECT_TRUE(pools.ReplaceVisual(visual));
    EXPECT_EQ(pools.Count(10), 2u);
}

}  // namespace static_solid_archive_object_pools_test
