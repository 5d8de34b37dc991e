/*
 * Checks the archive that holds nodes, their bodies and the record pools, together with the
 * separate list of models. A load that fails halfway must leave no trace, so a snapshot records
 * the length of every pool and, when a list is given, of the model list; rolling back cuts them to
 * those lengths. The rollback has to be called with a list exactly when the snapshot was taken
 * with one. It is refused as a whole if anything has become shorter than the snapshot says.
 */
#include "engine/core/nod/CMwId.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"

#include <gtest/gtest.h>

#include <string>

namespace static_solid_archive_test {

using DodoFormat::ArchivePool;
using DodoFormat::ArchivePoolWriter;
using DodoFormat::StaticSolidArchive;
using DodoFormat::StaticSolidArchiveNode;
using DodoFormat::StaticSolidModelList;
using DodoFormat::StaticSolidModelRecord;

StaticSolidArchiveNode NodeWithPath(std::string path)
{
    StaticSolidArchiveNode node;
    // The name is copied before the path is moved from; in the other order it would be taken from
    // a moved-from string.
    node.name = path;
    node.path = std::move(path);
    return node;
}

StaticSolidModelRecord Model(std::string path)
{
    StaticSolidModelRecord record;
    record.path = std::move(path);
    return record;
}

// One record in every pool, keyed by the node.
void AddRecordToEveryPool(StaticSolidArchive& archive, u32 archiveNodeIndex, u32 node)
{
    // The links point at node + 1 up to node + 4, for which no instances are added, since the
    // pools do not check that a target exists. A failed ASSERT here leaves only this helper, and
    // the calling test goes on.
    const ArchivePoolWriter w{&archive.Pools(), archiveNodeIndex};
    const auto key = w.Key(node);
    ASSERT_TRUE(w.Add<ArchivePool::NodeInstances>({key, 0x0904F000u, 0, CMwId()}));
    ASSERT_TRUE(w.Add<ArchivePool::ChildLinks>({key, w.Key(node + 1), 0}));
    ASSERT_TRUE(w.Add<ArchivePool::TreeStates>({key, 0x0904F00Au, 0, {}, false, {}}));
    ASSERT_TRUE(w.Add<ArchivePool::SolidTreeLinks>({key, w.Key(node + 1), 0x0900500Au}));
    ASSERT_TRUE(w.Add<ArchivePool::TreeSurfaceLinks>({key, w.Key(node + 2)}));
    ASSERT_TRUE(w.Add<ArchivePool::TreeReferences>({key, {}, 0x0904F014u}));
    ASSERT_TRUE(w.Add<ArchivePool::Surfaces>({key, w.Key(node + 3), 1, 1, 0}));
    ASSERT_TRUE(w.Add<ArchivePool::SurfaceMaterials>({key, 0, 1, w.Key(node + 4), 0}));
    ASSERT_TRUE(w.Add<ArchivePool::Materials>({key, {}}));
    ASSERT_TRUE(w.Add<ArchivePool::SurfaceGeometries>({key, 7, 2, {}, {}}));
    DodoFormat::ArchiveVisualRecord visual;
    visual.key = key;
    ASSERT_TRUE(w.Add<ArchivePool::Visuals>(visual));
    DodoFormat::ArchiveFileReferenceRecord reference;
    reference.key = key;
    reference.name = "Env\\Media\\Solid\\Rock.Solid.Gbx";
    ASSERT_TRUE(w.Add<ArchivePool::FileReferences>(reference));
    ASSERT_TRUE(w.Add<ArchivePool::NodeNames>({key, "Tree"}));
    DodoFormat::ArchivePhysicalParametersRecord physical;
    physical.key = key;
    ASSERT_TRUE(w.Add<ArchivePool::PhysicalParameters>(physical));
}

TEST(StaticSolidArchive, FindsNodesByExactPath)
{
    StaticSolidArchive archive;
    EXPECT_FALSE(archive.HasNodes());
    ASSERT_TRUE(archive.TryAppend(NodeWithPath("")));
    ASSERT_TRUE(archive.TryAppend(NodeWithPath("Env\\Media\\Solid\\A.Solid.Gbx")));
    ASSERT_TRUE(archive.TryAppend(NodeWithPath("Env\\Media\\Solid\\A.Solid.Gbx")));
    EXPECT_EQ(archive.NodeCount(), 3u);
    // Nodes 1 and 2 have the same path, and the search returns the first of them.
    EXPECT_EQ(archive.FindNode("Env\\Media\\Solid\\A.Solid.Gbx"), 1u);
    // The comparison is case sensitive, so the same path in lower case finds nothing.
    EXPECT_EQ(archive.FindNode("env\\media\\solid\\a.solid.gbx"), std::nullopt);
    // An empty path never matches, although node 0 was appended with one.
    EXPECT_EQ(archive.FindNode(""), std::nullopt);
    EXPECT_FALSE(archive.ContainsNode("Env\\Media\\Solid"));
    EXPECT_EQ(archive.NodeAt(3), nullptr);
    EXPECT_EQ(archive.PackKey(), nullptr);
    archive.Reset();
    EXPECT_FALSE(archive.HasNodes());
}

TEST(StaticSolidArchive, BodySpansNeedAKeptBodyAndRoomForTheRange)
{
    StaticSolidArchive archive;
    StaticSolidArchiveNode kept = NodeWithPath("kept");
    const u8 bytes[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(kept.SetBody(bytes, 5));
    EXPECT_TRUE(kept.IsBodyKept());
    StaticSolidArchiveNode parsed = NodeWithPath("parsed");
    ASSERT_TRUE(parsed.SetBody(bytes, 5));
    // Once a node is marked as parsed its body can no longer be requested. Even the empty range at
    // offset 0 is refused further down.
    parsed.MarkParsed();
    StaticSolidArchiveNode empty = NodeWithPath("empty");
    // A null pointer is accepted for a body of size 0 and refused as soon as the size is 1.
    ASSERT_TRUE(empty.SetBody(nullptr, 0));
    EXPECT_FALSE(empty.SetBody(nullptr, 1));
    ASSERT_TRUE(archive.TryAppend(kept));
    ASSERT_TRUE(archive.TryAppend(parsed));
    ASSERT_TRUE(archive.TryAppend(empty));

    // Offset 1 with size 3 covers the bytes 2, 3 and 4 of the five.
    const DodoFormat::ArchiveMemorySpan middle = archive.NodeBodySpan(0, 1, 3);
    ASSERT_TRUE(middle.HasData());
    EXPECT_EQ(middle.size, 3u);
    EXPECT_EQ(middle.data[0], 2);
    // An empty range may start right at the end, at offset 5. Offset 4 with size 2 would end at 6,
    // and offset 6 starts beyond the body, so both are refused.
    EXPECT_TRUE(archive.NodeBodySpan(0, 5, 0).valid);
    EXPECT_FALSE(archive.NodeBodySpan(0, 4, 2).valid);
    EXPECT_FALSE(archive.NodeBodySpan(0, 6, 0).valid);
    EXPECT_FALSE(archive.NodeBodySpan(1, 0, 0).valid);
    EXPECT_TRUE(archive.NodeBodySpan(2, 0, 0).valid);
    // Three nodes were appended, so index 3 names none.
    EXPECT_FALSE(archive.NodeBodySpan(3, 0, 0).valid);
}

TEST(StaticSolidArchive, RollbackRemovesExactlyTheRecordsOfTheFailedNode)
{
    StaticSolidArchive archive;
    StaticSolidModelList models;
    AddRecordToEveryPool(archive, 0, 1);
    ASSERT_TRUE(models.Add(Model("first")));
    // The counts are taken separately from the snapshot, so that the rollback is measured against
    // something it does not use itself.
    const DodoFormat::ArchivePoolCounts before = archive.Pools().CaptureCounts();

    const DodoFormat::StaticSolidArchiveSnapshot snapshot = archive.CaptureSnapshot(&models);
    ASSERT_EQ(snapshot.modelCount, 1u);
    // The next node writes into every pool twice, then fails.
    AddRecordToEveryPool(archive, 1, 10);
    AddRecordToEveryPool(archive, 1, 20);
    ASSERT_TRUE(models.Add(Model("second")));
    for (u32 pool = 0; pool < DodoFormat::ArchivePoolCount; ++pool) {
        // Each helper call adds one record to each pool, so two calls raise every count by 2. A
        // pool the helper missed would show up here.
        ASSERT_EQ(archive.Pools().Count(pool), before[pool] + 2) << pool;
    }

    ASSERT_TRUE(archive.RollBackToSnapshot(snapshot, &models));
    EXPECT_EQ(archive.Pools().CaptureCounts(), before);
    ASSERT_EQ(models.Count(), 1u);
    EXPECT_EQ(models.Records()[0].path, "first");
    const auto& names = archive.Pools().Pool<ArchivePool::NodeNames>().Records();
    ASSERT_EQ(names.size(), 1u);
    // The name that is left belongs to archive node 0; both names written for node 1 are gone.
    EXPECT_EQ(names[0].key.archiveNodeIndex, 0u);
}

TEST(StaticSolidArchive, RollbackRefusesSnapshotsThatDoNotFit)
{
    StaticSolidArchive archive;
    StaticSolidModelList models;
    AddRecordToEveryPool(archive, 0, 1);
    ASSERT_TRUE(models.Add(Model("m")));

    // Taken without a list, rolled back with one: nothing is truncated.
    const DodoFormat::StaticSolidArchiveSnapshot withoutList = archive.CaptureSnapshot(nullptr);
    AddRecordToEveryPool(archive, 1, 1);
    EXPECT_FALSE(archive.RollBackToSnapshot(withoutList, &models));
    // Pool 0 holds one record from before the snapshot and one from after it. Still finding 2
    // shows that the refusal came before any cutting.
    EXPECT_EQ(archive.Pools().Count(0), 2u);

    const DodoFormat::StaticSolidArchiveSnapshot withList = archive.CaptureSnapshot(&models);
    // The opposite mismatch, a snapshot with a list rolled back without one, is refused too.
    EXPECT_FALSE(archive.RollBackToSnapshot(withList, nullptr));

    // A list shorter than the snapshot leaves the pools as they are.
    AddRecordToEveryPool(archive, 2, 1);
    models.Clear();
    // The snapshot expects one model and the cleared list has none. The pools could have been cut
    // from 3 records to 2, but stay at 3.
    EXPECT_FALSE(archive.RollBackToSnapshot(withList, &models));
    EXPECT_EQ(archive.Pools().Count(0), 3u);

    // A pool shorter than the snapshot changes neither the list nor any pool.
    ASSERT_TRUE(models.Add(Model("a")));
    ASSERT_TRUE(models.Add(Model("b")));
    const DodoFormat::StaticSolidArchiveSnapshot later = archive.CaptureSnapshot(&models);
    // Pool 5 drops from 3 records to 0, while the snapshot just taken expects 3. The model list
    // still fits, so this pool alone causes the refusal.
    ASSERT_TRUE(archive.Pools().TruncateTo(5, 0));
    EXPECT_FALSE(archive.RollBackToSnapshot(later, &models));
    EXPECT_EQ(models.Count(), 2u);
    EXPECT_EQ(archive.Pools().Count(0), 3u);

    // Leaving the list out on both sides is a valid pair. The snapshot is new, so the emptied pool
    // 5 matches it and nothing needs cutting.
    EXPECT_TRUE(archive.RollBackToSnapshot(archive.CaptureSnapshot(nullptr), nullptr));
}

TEST(StaticSolidModelList, RefusesRecordsWithoutAPath)
{
    StaticSolidModelList models;
    EXPECT_FALSE(models.Add(Model("")));
    EXPECT_TRUE(models.Add(Model("x")));
    // The list holds one record and, like a pool, cannot be truncated to more than it has.
    EXPECT_FALSE(models.TruncateTo(2));
    EXPECT_TRUE(models.TruncateTo(0));
    EXPECT_EQ(models.Count(), 0u);
}

}  // namespace static_solid_archive_test
