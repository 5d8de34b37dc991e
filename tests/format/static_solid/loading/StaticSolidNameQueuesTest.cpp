/*
 * Checks which file names get queued for loading, in what order, and whether their absence would
 * matter. The pending list drops empty and repeated names, and the queue functions fill it from
 * three sources: a decoration with the pack's candidates, a model list, and the file references
 * recorded in an archive. Since they share that list, a name queued by one source is not queued
 * again by the next.
 */
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/loading/StaticSolidNameQueues.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"

#include <gtest/gtest.h>

#include <string>

namespace static_solid_name_queues_test {

using DodoFormat::PackEntryCandidate;
using DodoFormat::PackEntryCandidateList;
using DodoFormat::StaticSolidDecorationNames;
using DodoFormat::StaticSolidPendingNames;

// The name is copied from path before path is moved from; with those two steps swapped the name
// would take a moved-from string.
PackEntryCandidate Candidate(std::string path, u32 classId)
{
    PackEntryCandidate candidate;
    candidate.classId = classId;
    candidate.name = path;
    candidate.path = std::move(path);
    return candidate;
}

// Two candidates share class 0x090A3000. The decoration test gets those as optional extras, while
// the file of class 0x09005000 is there to be passed over.
PackEntryCandidateList DecorationCandidates()
{
    return {Candidate("Env\\Deco.Gbx", 0x03038000u), Candidate("Env\\Size.Gbx", 0x0303B000u),
        Candidate("Env\\Scene.Gbx", 0x0A003000u), Candidate("Env\\Optional1.Gbx", 0x090A3000u),
        Candidate("Env\\Solid.Gbx", 0x09005000u), Candidate("Env\\Optional2.Gbx", 0x090A3000u)};
}

TEST(StaticSolidPendingNames, AddsEachNameOnceInOrder)
{
    StaticSolidPendingNames names;
    EXPECT_TRUE(names.AddOptional("b"));
    EXPECT_TRUE(names.AddExpected("a"));
    EXPECT_TRUE(names.AddExpected("b"));
    // An empty name and the repeated b both report success without adding an entry, so true means
    // nothing went wrong, not that the list grew. The repeat does not raise b from optional to
    // expected either.
    EXPECT_TRUE(names.AddExpected(""));
    ASSERT_EQ(names.Count(), 2u);
    EXPECT_EQ(names.At(0).fileName, "b");
    EXPECT_FALSE(names.At(0).expected);
    EXPECT_TRUE(names.At(1).expected);
    // A name of 191 characters is the longest that fits; one more is refused and leaves the count
    // at three.
    EXPECT_TRUE(names.AddExpected(std::string(191, 'n')));
    EXPECT_FALSE(names.AddExpected(std::string(192, 'n')));
    EXPECT_EQ(names.Count(), 3u);
}

TEST(StaticSolidNameQueues, DecorationNamesMustNameCandidatesOfTheirClass)
{
    const PackEntryCandidateList candidates = DecorationCandidates();
    StaticSolidDecorationNames decoration{"Env\\Deco.Gbx", "Env\\Size.Gbx", "Env\\Scene.Gbx", false};
    StaticSolidPendingNames names;
    ASSERT_TRUE(DodoFormat::QueueDecorationSceneNames(&candidates, &decoration, names));
    // Three named files come first as expected names, then the two optional candidates, which
    // makes five.
    ASSERT_EQ(names.Count(), 5u);
    EXPECT_EQ(names.At(0).fileName, "Env\\Deco.Gbx");
    EXPECT_EQ(names.At(2).fileName, "Env\\Scene.Gbx");
    EXPECT_TRUE(names.At(2).expected);
    EXPECT_EQ(names.At(4).fileName, "Env\\Optional2.Gbx");
    EXPECT_FALSE(names.At(4).expected);

    struct Case {
        StaticSolidDecorationNames decoration;
        bool queued;
    };
    // The flag has to be true exactly when the size name is empty: empty with true is queued,
    // while empty with false and a given size with true both fail. The fourth case names an
    // existing file of the wrong class, the fifth a file that is not among the candidates, and the
    // last has no decoration name.
    const Case cases[] = {
        {{"Env\\Deco.Gbx", "", "Env\\Scene.Gbx", true}, true},
        {{"Env\\Deco.Gbx", "", "Env\\Scene.Gbx", false}, false},
        {{"Env\\Deco.Gbx", "Env\\Size.Gbx", "Env\\Scene.Gbx", true}, false},
        {{"Env\\Size.Gbx", "Env\\Size.Gbx", "Env\\Scene.Gbx", false}, false},
        {{"Env\\Deco.Gbx", "Env\\Size.Gbx", "Env\\Missing.Gbx", false}, false},
        {{"", "Env\\Size.Gbx", "Env\\Scene.Gbx", false}, false},
    };
    for (const Case& c : cases) {
        StaticSolidPendingNames queued;
        EXPECT_EQ(DodoFormat::QueueDecorationNames(c.decoration, candidates, queued), c.queued)
            << c.decoration.decorationName << " / " << c.decoration.sizeName << " / " << c.decoration.sceneName;
    }
    EXPECT_FALSE(DodoFormat::QueueDecorationSceneNames(nullptr, &decoration, names));
    EXPECT_FALSE(DodoFormat::QueueDecorationSceneNames(&candidates, nullptr, names));
}

TEST(StaticSolidNameQueues, ModelPathsAreExpected)
{
    DodoFormat::StaticSolidModelList models;
    for (const char* path : {"Env\\A.Gbx", "Env\\B.Gbx", "Env\\B.Gbx"}) {
        DodoFormat::StaticSolidModelRecord record;
        record.path = path;
        ASSERT_TRUE(models.Add(std::move(record)));
    }
    StaticSolidPendingNames names;
    ASSERT_TRUE(names.AddOptional("Env\\B.Gbx"));
    // B is already listed as optional and stands twice among the models, so the three records add
    // just A.
    ASSERT_TRUE(DodoFormat::QueueModelListNames(models, names));
    ASSERT_EQ(names.Count(), 2u);
    // A name listed before keeps its first flag.
    EXPECT_FALSE(names.At(0).expected);
    EXPECT_TRUE(names.At(1).expected);
}

TEST(StaticSolidNameQueues, FileReferencesQueueNewFilesFromTheFirstRecordOn)
{
    DodoFormat::StaticSolidArchive archive;
    DodoFormat::StaticSolidArchiveNode held;
    held.path = "Env\\Held.Gbx";
    ASSERT_TRUE(archive.TryAppend(held));
    auto& pool = archive.Pools().Pool<DodoFormat::ArchivePool::FileReferences>();
    // Reading starts at record 1, which skips Before. Held is already an archive node and the
    // third name is empty, so New is the single name left to queue.
    for (const char* name : {"Env\\Before.Gbx", "Env\\Held.Gbx", "", "Env\\New.Gbx"}) {
        DodoFormat::ArchiveFileReferenceRecord record;
        record.key = {0, 1};
        record.name = name;
        ASSERT_TRUE(pool.Add(record));
    }
    StaticSolidPendingNames names;
    ASSERT_TRUE(DodoFormat::QueueFileReferences(archive, &names, 1));
    ASSERT_EQ(names.Count(), 1u);
    EXPECT_EQ(names.At(0).fileName, "Env\\New.Gbx");
    EXPECT_TRUE(names.At(0).expected);
    EXPECT_FALSE(DodoFormat::QueueFileReferences(archive, nullptr, 0));
}

}  // namespace static_solid_name_queues_test
