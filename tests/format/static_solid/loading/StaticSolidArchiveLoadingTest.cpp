/*
 * Runs the whole loading path on packs built in memory: names are queued, matched to pack entries,
 * decoded, parsed, and joined to the archive as nodes. The tests separate two outcomes of a bad
 * file: a node that joins without a body, or a load that fails. Which one applies depends on
 * whether the name was expected and whether the file's head agrees with the class of its entry.
 * Record counts in the pools show that a failed node leaves nothing behind. Further tests cover
 * external references and the single-entry and head-only decoders.
 */
#include "ArchiveLoadFixture.h"

#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/loading/PackEntryCandidates.h"
#include "format/static_solid/loading/StaticSolidArchiveLoading.h"
#include "format/static_solid/loading/StaticSolidDependencies.h"
#include "format/static_solid/loading/StaticSolidNodeDecoding.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"
#include "format/static_solid/stream/ArchiveParseReport.h"
#include "format/static_solid/stream/StaticSolidArchiveStream.h"
#include "support/pack/OpenedPack.h"
#include "support/static_solid/SolidTreeFiles.h"
#include "support/static_solid/StaticSolidFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace static_solid_archive_loading_test {

using DodoFormat::ArchiveNodeLoadState;
using DodoFormat::ArchivePool;
using solidtest::FixedBodyNode;
using solidtest::StaticSolidFile;
using solidtest::StaticSolidStorage;

constexpr u32 kSolid = 0x09005000u;
constexpr u32 kSurface = 0x0900C000u;

// A file whose root declares the entry's class, with padding to make the
// body span several inflate windows.
StaticSolidFile SolidFile(u32 paddingBytes = 0)
{
    return solidtest::ChunkListFile(kSolid, paddingBytes);
}

// Changes only the class kept beside the bytes; the head inside the file still names the class it
// was built with.
StaticSolidFile DeclaredAs(StaticSolidFile file, u32 classId)
{
    file.classId = classId;
    return file;
}

// A tree of inline nodes under a fixed-body root: every node leaves a
// record. The padding puts the nodes at odd offsets and in later inflate
// windows, so each cipher feed lands somewhere else.
StaticSolidFile NodeTree(bool brokenLeaf = false)
{
    // The leaf sits below the middle node, so when it is broken the parse fails two levels under
    // the root, with other nodes already begun.
    FixedBodyNode leaf{3, {}, brokenLeaf, false, 5};
    FixedBodyNode middle{2, {leaf}, false, false, 1300};
    const FixedBodyNode first{1, {}, false, false, 3};
    const FixedBodyNode last{4, {}, false, false, 2100};
    return DeclaredAs(solidtest::FixedBodyFile({first, middle, last}, 5, false, 1501), kSolid);
}

using StaticSolidArchiveLoadingTest = solidtest::ArchiveLoadFixture;

TEST_F(StaticSolidArchiveLoadingTest, LoadsNodeByNodeAndRollsBackTheOneThatFails)
{
    // The two storage flags are compression and encryption, in that order. The files cover all
    // four combinations, since each takes its own way through decoding.
    Add(SolidPath("Plain"), NodeTree(), {false, true});
    Add(SolidPath("Packed"), SolidFile(3000), {true, true});
    Add(SolidPath("PackedTree"), NodeTree(), {true, true});
    Add(SolidPath("Clear"), NodeTree(), {false, false});
    Add(SolidPath("ClearPacked"), SolidFile(2000), {true, false});
    Add(SolidPath("Broken"), NodeTree(true), {false, true});
    Add(SolidPath("Last"), NodeTree(), {true, true});
    Open();
    for (const char* name : {"Plain", "Packed", "PackedTree", "Clear", "ClearPacked", "Last"}) {
        ASSERT_TRUE(names_.AddExpected(SolidPath(name)));
    }
    // Queued as optional because the head of this file names another class than its entry; as an
    // expected name the same file would fail the load.
    ASSERT_TRUE(names_.AddOptional(SolidPath("Broken")));
    ASSERT_TRUE(Load());
    EXPECT_EQ(missing_, 0u);
    // The broken file counts too: six good nodes and one without a body.
    ASSERT_EQ(archive_.NodeCount(), 7u);

    // The root is node 0 and the four inline nodes follow, each recorded exactly once.
    const std::multiset<u32> tree = {0, 1, 2, 3, 4};
    for (const char* name : {"Plain", "PackedTree", "Clear", "Last"}) {
        const std::optional<u32> index = archive_.FindNode(SolidPath(name));
        ASSERT_TRUE(index.has_value()) << name;
        EXPECT_TRUE(archive_.NodeAt(*index)->IsBodyKept()) << name;
        EXPECT_EQ(RecordsOfArchiveNode(*index), tree) << name;
    }
    for (const char* name : {"Packed", "ClearPacked"}) {
        const std::optional<u32> index = archive_.FindNode(SolidPath(name));
        ASSERT_TRUE(index.has_value()) << name;
        // These files have no inline nodes, so the root's record is the only one.
        EXPECT_EQ(RecordsOfArchiveNode(*index), std::multiset<u32>{0}) << name;
    }
    // The broken node keeps its place without a body, and nothing of it is left in the pools.
    const std::optional<u32> broken = archive_.FindNode(SolidPath("Broken"));
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(archive_.NodeAt(*broken)->loadState, ArchiveNodeLoadState::Parsed);
    EXPECT_TRUE(RecordsOfArchiveNode(*broken).empty());
    EXPECT_FALSE(archive_.NodeBodySpan(*broken, 0, 0).valid);
    // Four trees of five records and two single solids make 22; a leftover of the broken tree
    // would raise this.
    EXPECT_EQ(archive_.Pools().Count(0), 4 * 5 + 2u);

    // A kept body is the decoded file.
    const std::optional<u32> packed = archive_.FindNode(SolidPath("Packed"));
    const DodoFormat::StaticSolidArchiveNode* node = archive_.NodeAt(*packed);
    // Building the file again gives the same bytes, so the kept body can be compared with what
    // went in before compression and encryption.
    const std::vector<u8> expected = SolidFile(3000).bytes;
    std::vector<u8> body;
    ASSERT_TRUE(node->body.CopyTo(body));
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(archive_.NodeBodySpan(*packed, 0, node->uncompressedSize).HasData());
}

TEST_F(StaticSolidArchiveLoadingTest, TreesNestedToTheDepthLimitLoadAndDeeperOnesAreRefused)
{
    // The solid itself is the first level of nesting.
    constexpr u32 deepest = DodoFormat::StaticSolidArchiveHeader::MaxNodeDepth - 1;
    // The solid takes one level, so MaxNodeDepth - 1 nested trees fill the limit exactly, and one
    // more goes past it.
    Add(SolidPath("AtTheLimit"), solidtest::NestedTreesFile(deepest), {true, true});
    Add(SolidPath("TooDeep"), solidtest::NestedTreesFile(deepest + 1), {true, true});
    Open();
    ASSERT_TRUE(names_.AddExpected(SolidPath("AtTheLimit")));
    ASSERT_TRUE(names_.AddExpected(SolidPath("TooDeep")));
    // The load succeeds although an expected file is refused: a file that does not parse becomes a
    // node without a body.
    ASSERT_TRUE(Load());

    const std::optional<u32> limit = archive_.FindNode(SolidPath("AtTheLimit"));
    ASSERT_TRUE(limit.has_value());
    EXPECT_TRUE(archive_.NodeAt(*limit)->IsBodyKept());
    // One record for the solid and one for each nested tree.
    EXPECT_EQ(RecordsOfArchiveNode(*limit).size(), deepest + 1);
    // Refused as a node that does not parse, with nothing left in the pools.
    const std::optional<u32> tooDeep = archive_.FindNode(SolidPath("TooDeep"));
    ASSERT_TRUE(tooDeep.has_value());
    EXPECT_EQ(archive_.NodeAt(*tooDeep)->loadState, ArchiveNodeLoadState::Parsed);
    EXPECT_TRUE(RecordsOfArchiveNode(*tooDeep).empty());
}

TEST_F(StaticSolidArchiveLoadingTest, AnExpectedNodeThatFailsOfAnotherClassFailsTheLoad)
{
    // The head names the fixed-body class, the entry the solid class.
    Add(SolidPath("Broken"), NodeTree(true), {false, true});
    Open();
    // Being expected is what matters here; in the first test the same broken tree is optional and
    // the load goes on.
    ASSERT_TRUE(names_.AddExpected(SolidPath("Broken")));
    EXPECT_FALSE(Load());
}

TEST_F(StaticSolidArchiveLoadingTest, AnExpectedNodeOfItsClassThatFailsJoinsWithoutABody)
{
    // A solid whose skippable chunk claims more bytes than the body holds.
    solidtest::StaticSolidFileWriter writer(kSolid);
    // The chunk claims 0xFFFF, or 65535, bytes, while only the end mark follows it. The skip must
    // be checked against the size of the body.
    writer.Body().U32(0x0777A000u).U32(gbxtest::ChunkWriter::SkipMarker).U32(0xFFFFu).End();
    Add(SolidPath("Overrun"), writer.Build(), {true, true});
    Open();
    ASSERT_TRUE(names_.AddExpected(SolidPath("Overrun")));
    // Head and entry both name the solid class, so the failure stays with this node and does not
    // stop the load.
    ASSERT_TRUE(Load());
    ASSERT_NE(Node(SolidPath("Overrun")), nullptr);
    EXPECT_EQ(Node(SolidPath("Overrun"))->loadState, ArchiveNodeLoadState::Parsed);
    // Even the root's own record is taken back.
    EXPECT_EQ(archive_.Pools().Count(0), 0u);
}

TEST_F(StaticSolidArchiveLoadingTest, NamesAreReadOnceAndMissingExpectedOnesCounted)
{
    Add(SolidPath("A"), SolidFile(), {false, true});
    Open();
    ASSERT_TRUE(names_.AddExpected(SolidPath("A")));
    ASSERT_TRUE(names_.AddExpected(SolidPath("Gone")));
    ASSERT_TRUE(names_.AddOptional(SolidPath("AlsoGone")));
    ASSERT_TRUE(names_.AddOptional(""));
    ASSERT_TRUE(Load());
    // Only "Gone" is counted; an optional name that is not in the pack is no loss.
    EXPECT_EQ(missing_, 1u);
    EXPECT_EQ(archive_.NodeCount(), 1u);
    // A second pass finds every name read already and touches nothing.
    archive_.SetPack(nullptr);
    // Adding a known name again succeeds, and it is still found at index 0.
    ASSERT_TRUE(names_.AddExpected(SolidPath("A")));
    EXPECT_TRUE(DodoFormat::ReadNamedNode(archive_, names_.At(0), &candidates_, &models_, &names_, &missing_));
    EXPECT_EQ(archive_.NodeCount(), 1u);
    // The candidate list is required, even when the names have been read before.
    EXPECT_FALSE(DodoFormat::ReadStaticSolidArchiveNodes(&names_, nullptr, &archive_, &models_, &missing_));
}

TEST_F(StaticSolidArchiveLoadingTest, ExternalReferencesQueueTheFilesTheyName)
{
    // Two nodes refer to the same file; it is read once, in the same pass.
    for (const char* name : {"First", "Second"}) {
        solidtest::StaticSolidFileWriter writer(kSolid);
        // Node 0 is the root and node 1 is the external file, so two nodes are declared although
        // the body holds one.
        writer.Gbx().SetNodeCount(2);
        writer.Gbx().AddExternalReference(1, "Shared.Solid.Gbx", writer.Gbx().AddFolderPath("Media\\Solid"));
        writer.Body().End();
        // One of the referring files is compressed and the other is not, so references are
        // collected from both kinds of storage.
        Add(SolidPath(name), writer.Build(), {std::string(name) == "First", true});
    }
    Add(SolidPath("Shared"), SolidFile(), {false, true});
    Open();
    ASSERT_TRUE(names_.AddExpected(SolidPath("First")));
    ASSERT_TRUE(names_.AddExpected(SolidPath("Second")));
    ASSERT_TRUE(Load());
    // Two names were queued by hand and the shared file was added once, although both files refer
    // to it.
    ASSERT_EQ(names_.Count(), 3u);
    EXPECT_EQ(names_.At(2).fileName, SolidPath("Shared"));
    // A referenced file is queued as optional, so its absence would not count as missing.
    EXPECT_FALSE(names_.At(2).expected);
    EXPECT_EQ(archive_.NodeCount(), 3u);
    ASSERT_NE(Node(SolidPath("Shared")), nullptr);
    EXPECT_TRUE(Node(SolidPath("Shared"))->IsBodyKept());
}

TEST_F(StaticSolidArchiveLoadingTest, ATooSmallClearBodyIsANodeWithoutABodyNotAFailedLoad)
{
    const std::vector<u8> tiny = {'G', 'B', 'X', 6, 0, 'B', 'U', 'C', 'R', 0, 0x50, 0, 9, 0, 0, 0};
    testpack::PackFileOptions clear;
    clear.encrypted = false;
    clear.classId = kSolid;
    // The bytes go to the pack writer directly, since the fixture's Add takes a complete
    // static-solid file.
    writer_.AddFile(SolidPath("Tiny"), tiny, clear);
    writer_.AddFile(SolidPath("TinyExpected"), tiny, clear);
    Add(SolidPath("After"), SolidFile(), {false, false});
    Open();
    ASSERT_TRUE(names_.AddOptional(SolidPath("Tiny")));
    ASSERT_TRUE(names_.AddExpected(SolidPath("After")));
    ASSERT_TRUE(Load());
    ASSERT_NE(Node(SolidPath("Tiny")), nullptr);
    EXPECT_EQ(Node(SolidPath("Tiny"))->loadState, ArchiveNodeLoadState::Parsed);
    // The file after the bad one is still read in full, so the load did not stop there.
    EXPECT_TRUE(Node(SolidPath("After"))->IsBodyKept());
    // Expected, its head does not even name a class: that fails the load.
    ASSERT_TRUE(names_.AddExpected(SolidPath("TinyExpected")));
    EXPECT_FALSE(Load());
}

TEST_F(StaticSolidArchiveLoadingTest, ReadsASinglePackEntryInEitherStorage)
{
    Add(SolidPath("Ciphered"), NodeTree(), {true, true});
    Add(SolidPath("Clear"), NodeTree(), {false, false});
    Open();
    for (const char* name : {"Ciphered", "Clear"}) {
        DodoFormat::ArchiveBodyBuffer body;
        DodoFormat::ArchiveParseSummary summary;
        // A new node goes to the end of the archive, so the count before the read is the index it
        // will get.
        const u32 before = archive_.NodeCount();
        ASSERT_TRUE(ReadEntry(SolidPath(name), body, summary)) << name;
        std::vector<u8> decoded;
        ASSERT_TRUE(body.CopyTo(decoded));
        EXPECT_EQ(decoded, NodeTree().bytes);
        // The root and its four inline nodes.
        EXPECT_EQ(summary.nodesParsed, 5u);
        EXPECT_EQ(RecordsOfArchiveNode(before).size(), 5u);
        // The body went into the caller's buffer. The archive's node only gives the records an
        // index to belong to, and its state does not change.
        EXPECT_EQ(archive_.NodeAt(before)->loadState, ArchiveNodeLoadState::NotRead);
    }
}

TEST_F(StaticSolidArchiveLoadingTest, DecodesTheHeadAloneAndChecksTheClass)
{
    solidtest::StaticSolidFileWriter writer(kSolid);
    writer.Gbx().SetNodeCount(2);
    writer.Gbx().AddExternalReference(1, "Shared.Solid.Gbx", writer.Gbx().AddFolderPath("Media\\Solid"));
    writer.Body().End();
    const StaticSolidFile file = writer.Build();
    Add(SolidPath("Head"), file, {true, true});
    Open();
    DodoFormat::StaticSolidArchiveNode node;
    // The node is prepared by hand, outside the archive. It needs the data start to locate its
    // entry, and LoadBytes has to follow before there are bytes to decode.
    ASSERT_TRUE(node.InitializeFromCandidate(candidates_[0], opened_->pack.DataStart()));
    ASSERT_TRUE(node.LoadBytes(&opened_->pack));
    DodoFormat::ArchiveBodyBuffer head;
    ASSERT_TRUE(DodoFormat::DecodeNodeHeader(opened_->pack.Key().data(), node, node.Bytes(), &head));
    // The head is decoded up to the window that holds its end.
    ASSERT_GE(head.Size(), writer.Gbx().BodyOffset());
    EXPECT_TRUE(std::equal(head.Data(), head.Data() + writer.Gbx().BodyOffset(), file.bytes.begin()));
    EXPECT_TRUE(DodoFormat::CheckNodeClass(opened_->pack.Key().data(), node, node.Bytes()));
    // Only the class wanted by the node changes, so the same bytes that passed the check must now
    // be refused.
    node.classId = kSurface;
    EXPECT_FALSE(DodoFormat::CheckNodeClass(opened_->pack.Key().data(), node, node.Bytes()));
}

}  // namespace static_solid_archive_loading_test
