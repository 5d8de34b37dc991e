/*
 * Builds small archives in memory and runs them through the archive stream, checking both what is
 * accepted and where a walk stops. The head tests call ReadHeader alone after Open, while the body
 * tests call ParseRoot, which covers the head as well. The fixture's stream uses a reader table
 * with a test reader for one class family, and that reader leaves its results in a global list
 * that is cleared before each test. Tests about the default readers, or tests that need a fresh
 * state for each input, make a stream of their own. Open has to come first in every case, because
 * it ties the stream to its bytes, the range and, where given, the archive that receives node
 * records.
 */
#include "format/archive/CClassicBufferCrypted.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/stream/StaticSolidArchiveStream.h"
#include "support/pack/PackWriter.h"
#include "support/static_solid/StaticSolidFixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace static_solid_archive_stream_test {

using DodoFormat::ArchiveChunkContext;
using DodoFormat::ArchivePool;
using DodoFormat::StaticSolidArchive;
using DodoFormat::StaticSolidArchiveStream;
using solidtest::FixedBodyNode;
using solidtest::StaticSolidFile;
using solidtest::StaticSolidFileWriter;

constexpr u32 kSolid = 0x09005000u;
constexpr u32 kSurface = 0x0900C000u;
constexpr u32 kChunkSkipWord = 0x09005007u;
constexpr u32 kChunkEmbedded = 0x09005009u;
constexpr u32 kChunkNodeRef = 0x09005010u;
constexpr u32 kChunkParsedNodeRef = 0x0900500Fu;

// What the test reader of the solid family saw.
struct SeenReference {
    u32 index = 0;
    // Stays 0 for a kChunkParsedNodeRef entry, since ReadParsedNodeRef has no such output.
    u32 parsedInline = 0;
    bool ok = false;
};
// Global because the reader table takes the address of a plain function, which has no fixture
// object to write to.
std::vector<SeenReference> gSeenReferences;

// A stand-in solid reader whose chunks exercise the stream's services.
bool ReadTestSolidChunk(ArchiveChunkContext& context, u32, u32 chunkId)
{
    SeenReference seen;
    switch (chunkId) {
    case kChunkSkipWord:
        // The payload of this chunk is one 32-bit word, so the next read starts at the following
        // chunk id.
        return context.reader->Skip(4);
    case kChunkEmbedded:
        return context.embeddedNodeParser->ParseEmbeddedNode(kSurface);
    case kChunkNodeRef:
        seen.ok = context.nodeRefReader->ReadNodeRef(seen.index, seen.parsedInline);
        // Recorded before the result is returned, so a test can also look at a reference that
        // failed.
        gSeenReferences.push_back(seen);
        return seen.ok;
    case kChunkParsedNodeRef:
        seen.ok = context.nodeRefReader->ReadParsedNodeRef(seen.index);
        gSeenReferences.push_back(seen);
        // Reports success even when the reference was refused. The walk then goes on, and the test
        // reads the refusal from the recorded ok flag.
        return true;
    default:
        return false;
    }
}

DodoFormat::ArchiveFamilyReaderTable TestReaders()
{
    // Value-initialised first, so Solid is the one family here that has a reader.
    DodoFormat::ArchiveFamilyReaderTable readers{};
    readers[static_cast<u32>(DodoFormat::ArchiveClassFamily::Solid)] = &ReadTestSolidChunk;
    return readers;
}

// Parses a decoded file as the root of archive node 0.
class StreamFixture : public ::testing::Test {
protected:
    // The list outlives each fixture object, so entries of an earlier test would otherwise shift
    // the indices that a test checks.
    void SetUp() override { gSeenReferences.clear(); }

    // Keeps the bytes and the range in members, so that the pointers given to Open remain valid
    // while a test inspects stream_ afterwards. False means that either Open or ParseRoot failed;
    // tests that must tell the two apart call them directly.
    bool Parse(const std::vector<u8>& bytes, u32 rangeClassId = 0)
    {
        bytes_ = bytes;
        range_.uncompressedSize = static_cast<u32>(bytes_.size());
        range_.classId = rangeClassId;
        // The last argument makes the root node 0 of archive_, which is why 0 leads the lists from
        // ParsedNodes. Tests that need no records pass a null archive and InvalidEngineIndex
        // instead.
        if (!stream_.Open(&range_, bytes_.data(), range_.uncompressedSize, &archive_, nullptr, 0)) {
            return false;
        }
        u32 classId = 0;
        return stream_.ParseRoot(range_.uncompressedSize, classId);
    }

    // Lists the node indices in the order of the pool's records, so a comparison with it checks
    // the order as well as the set.
    std::vector<u32> ParsedNodes() const
    {
        std::vector<u32> nodes;
        for (const auto& record : archive_.Pools().Pool<ArchivePool::NodeInstances>().Records()) {
            nodes.push_back(record.key.nodeRefIndex);
        }
        return nodes;
    }

    // Must stay above stream_: members are initialised in declaration order, and the constructor
    // of stream_ takes this table.
    DodoFormat::ArchiveFamilyReaderTable readers_ = TestReaders();
    StaticSolidArchiveStream stream_{readers_};
    DodoFormat::PackEntryBodyRange range_;
    std::vector<u8> bytes_;
    StaticSolidArchive archive_;
};

using StaticSolidArchiveStreamTest = StreamFixture;

TEST_F(StaticSolidArchiveStreamTest, ReadsTheReferenceTable)
{
    StaticSolidFileWriter writer(kSurface);
    gbxtest::GbxWriter& gbx = writer.Gbx();
    gbx.SetUserData({1, 2, 3});
    gbx.SetNodeCount(6);
    // One call creates a folder for each path component, parents first: "Media\\" and then
    // "Media\\Solid\\". The returned index is that of the innermost folder, which the reference to
    // the rock must carry.
    const u32 solid = gbx.AddFolderPath("Media\\Solid");
    const u32 deco = gbx.AddFolderPath("Deco");
    gbx.AddExternalReference(2, "Rock.Solid.Gbx", solid, 1);
    gbx.AddExternalReference(4, "Sky.Gbx", deco);
    // A resource reference has neither a name nor a folder. Its slot is still external, with an
    // empty name and InvalidEngineIndex as the folder.
    gbx.AddResourceReference(5, 77);
    writer.Body().End();
    const StaticSolidFile file = writer.Build();

    bytes_ = file.bytes;
    range_.uncompressedSize = static_cast<u32>(bytes_.size());
    // Opened without an archive, because ReadHeader alone fills the folders and the reference
    // slots that are checked here.
    ASSERT_TRUE(stream_.Open(&range_, bytes_.data(), range_.uncompressedSize, nullptr, nullptr, InvalidEngineIndex));
    DodoFormat::StaticSolidArchiveHeader header;
    ASSERT_TRUE(stream_.ReadHeader(range_.uncompressedSize, header));
    EXPECT_EQ(header.classId, kSurface);
    EXPECT_EQ(header.nodeCount, 6u);
    // Two files and one resource make three.
    EXPECT_EQ(header.externalCount, 3u);
    // The reader must stop exactly at the body, as the chunk walk starts from that position.
    EXPECT_EQ(stream_.Reader().Position(), gbx.BodyOffset());
    EXPECT_EQ(stream_.Folders().Paths(), (std::vector<std::string>{"Media\\", "Media\\Solid\\", "Deco\\"}));
    const DodoFormat::ArchiveNodeRefSlot* rock = stream_.NodeRefs().Slot(2);
    ASSERT_NE(rock, nullptr);
    EXPECT_TRUE(rock->present && rock->external);
    EXPECT_EQ(rock->name, "Rock.Solid.Gbx");
    EXPECT_EQ(rock->folderIndex, solid);
    EXPECT_EQ(rock->useFile, 1u);
    const DodoFormat::ArchiveNodeRefSlot* resource = stream_.NodeRefs().Slot(5);
    EXPECT_TRUE(resource->external);
    EXPECT_TRUE(resource->name.empty());
    EXPECT_EQ(resource->folderIndex, InvalidEngineIndex);
    // Index 3 is within the node count of 6 but was not listed in the table, so it has no slot
    // yet.
    EXPECT_FALSE(stream_.NodeRefs().Contains(3));
}

// Cuts the file at each length from 0 up to one byte short of the body, so that every field of the
// head is once the one that is incomplete.
TEST_F(StaticSolidArchiveStreamTest, EveryTruncatedHeadIsRefused)
{
    StaticSolidFileWriter writer(kSurface);
    writer.Gbx().SetNodeCount(3);
    writer.Gbx().AddExternalReference(2, "Rock.Solid.Gbx", writer.Gbx().AddFolderPath("Media\\Solid"));
    writer.Body().End();
    const std::vector<u8> whole = writer.Build().bytes;
    const u32 headEnd = writer.Gbx().BodyOffset();
    for (u32 size = 0; size < headEnd; ++size) {
        std::vector<u8> cut(whole.begin(), whole.begin() + size);
        cut.push_back(0);  // never an empty buffer
        // The size leaves out the padding byte, so the stream must go by the given size and not by
        // the length of the vector.
        range_.uncompressedSize = size;
        // A new stream for each length keeps the error of one cut from explaining the failure of
        // the next.
        StaticSolidArchiveStream stream;
        // Open accepts even a size of 0, so the refusal has to come from ReadHeader.
        ASSERT_TRUE(stream.Open(&range_, cut.data(), size, nullptr, nullptr, InvalidEngineIndex));
        DodoFormat::StaticSolidArchiveHeader header;
        EXPECT_FALSE(stream.ReadHeader(size, header)) << size;
    }
}

TEST_F(StaticSolidArchiveStreamTest, RefusesHeadsBeyondTheirLimits)
{
    // Builds a file and lets the caller change its head before the end marker is written, so each
    // case below differs from a plain file by its own adjustment.
    auto headWith = [](auto&& adjust) {
        gbxtest::GbxWriter gbx;
        gbx.SetClassId(kSurface);
        adjust(gbx);
        gbx.Body().End();
        return gbx.Build();
    };
    // In order: a node count one above 0x100000, a reference to index 3 with only 2 nodes, a file
    // name of 128 characters, and a folder path that is too deep.
    const std::vector<std::vector<u8>> bad = {
        headWith([](gbxtest::GbxWriter& gbx) { gbx.SetNodeCount(0x100001u); }),
        headWith([](gbxtest::GbxWriter& gbx) { gbx.AddExternalReference(3, "X.Gbx", 0).SetNodeCount(2); }),
        headWith([](gbxtest::GbxWriter& gbx) { gbx.AddExternalReference(1, std::string(128, 'x'), 0); }),
        headWith([](gbxtest::GbxWriter& gbx) {
            // "F" followed by 31 times "\\F" is a path of 32 nested folders.
            std::string path = "F";
            for (int i = 0; i < 31; ++i) {
                path += "\\F";
            }
            gbx.AddExternalReference(1, "X.Gbx", gbx.AddFolderPath(path));
        }),
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        bytes_ = bad[i];
        range_.uncompressedSize = static_cast<u32>(bytes_.size());
        StaticSolidArchiveStream stream;
        ASSERT_TRUE(stream.Open(&range_, bytes_.data(), range_.uncompressedSize, nullptr, nullptr, InvalidEngineIndex));
        DodoFormat::StaticSolidArchiveHeader header;
        // Prints the index of the case, as the heads have no names of their own.
        EXPECT_FALSE(stream.ReadHeader(range_.uncompressedSize, header)) << i;
    }
    // Magic and user data are checked too.
    std::vector<u8> noMagic = headWith([](gbxtest::GbxWriter&) {});
    // This head and the next are each damaged in a single byte after building, so the rest is
    // still as the writer made it.
    noMagic[1] = 'C';
    std::vector<u8> longUserData = headWith([](gbxtest::GbxWriter&) {});
    longUserData[13] = 0xFF;
    for (const std::vector<u8>& bytes : {noMagic, longUserData}) {
        // Goes through ParseRoot this time, which must refuse a bad head just as ReadHeader does.
        EXPECT_FALSE(Parse(bytes));
    }
}

TEST_F(StaticSolidArchiveStreamTest, NodeReferencesParseInlineNodesOnce)
{
    StaticSolidFileWriter writer(kSolid);
    writer.Gbx().SetNodeCount(4);
    writer.Gbx().AddExternalReference(1, "Rock.Solid.Gbx", writer.Gbx().AddFolderPath("Media"));
    gbxtest::ChunkWriter& body = writer.Body();
    // The two highest values are accepted as indices although they lie far above the node count.
    // Both come back unchanged, with parsedInline 0 and without a node being parsed.
    body.U32(kChunkNodeRef).NoNode();
    body.U32(kChunkNodeRef).NodeRef(0xFFFFFFFEu);
    // The first reference to node 2 is followed by its class and its body, which the stream parses
    // on the spot.
    body.U32(kChunkNodeRef);
    writer.InlineNode(2, solidtest::FixedBodyClass);
    solidtest::WriteFixedBody(writer, {});
    // Now only the index is written. If the stream looked for a second body here, it would take
    // the next chunk id for a class word. The reference still reports parsedInline 1, since node 2
    // is already there.
    body.U32(kChunkNodeRef).NodeRef(2);
    body.U32(kChunkNodeRef).NodeRef(1);
    // An index equal to the node count is a node; its unknown class word stays unread.
    body.U32(kChunkNodeRef).NodeRef(4).U32(kChunkSkipWord);
    // Payload of the skip chunk. The word after reference 4 is thus read as the solid's next chunk
    // id; taken as a class word, it would leave the walk to continue at this value.
    body.U32(0x11111111u);
    // A parsed node reference accepts the external node 1 and refuses the inline node 2, but gives
    // the index back in both cases.
    body.U32(kChunkParsedNodeRef).NodeRef(1);
    body.U32(kChunkParsedNodeRef).NodeRef(2);
    body.End();
    ASSERT_TRUE(Parse(writer.Build().bytes));

    // Index and parsedInline of the eight references, in file order.
    const std::vector<std::pair<u32, u32>> expected = {
        {0xFFFFFFFFu, 0}, {0xFFFFFFFEu, 0}, {2, 1}, {2, 1}, {1, 0}, {4, 1}, {1, 0}, {2, 0}};
    ASSERT_EQ(gSeenReferences.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gSeenReferences[i].index, expected[i].first) << i;
        EXPECT_EQ(gSeenReferences[i].parsedInline, expected[i].second) << i;
    }
    EXPECT_TRUE(gSeenReferences[6].ok);
    EXPECT_FALSE(gSeenReferences[7].ok);
    // Node 2 was referenced twice before this point but has one record, next to the root.
    EXPECT_EQ(ParsedNodes(), (std::vector<u32>{0, 2}));
    // Reference 4 reported parsedInline 1, yet it leaves no slot behind.
    EXPECT_FALSE(stream_.NodeRefs().Contains(4));
}

TEST_F(StaticSolidArchiveStreamTest, AReferenceAboveTheNodeCountFails)
{
    StaticSolidFileWriter writer(kSolid);
    writer.Gbx().SetNodeCount(4);
    // The test above accepts index 4 with a node count of 4, so 5 is the first index that is
    // refused.
    writer.Body().U32(kChunkNodeRef).NodeRef(5).End();
    EXPECT_FALSE(Parse(writer.Build().bytes));
    // The reader returned false, and the report names the class and chunk in which that happened.
    EXPECT_EQ(stream_.Report().FirstFailure().classId, kSolid);
    EXPECT_EQ(stream_.Report().FirstFailure().chunkId, kChunkNodeRef);
}

TEST_F(StaticSolidArchiveStreamTest, ANestedNodeEndsAtItsEnclosingNodesChunk)
{
    StaticSolidFileWriter writer(kSolid);
    writer.Gbx().SetNodeCount(2);
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(kChunkNodeRef);
    writer.InlineNode(1, kSurface);
    // The surface has no end marker: the solid's next chunk ends it.
    body.U32(kChunkSkipWord).U32(0xABCDEF01u);
    body.End();
    ASSERT_TRUE(Parse(writer.Build().bytes));
    EXPECT_EQ(ParsedNodes(), (std::vector<u32>{0, 1}));
    // The surface hands the chunk id back unread, and the solid then skips its word. Had the
    // surface consumed the id, the walk would not end exactly at the end of the file.
    EXPECT_EQ(stream_.Reader().Position(), stream_.Reader().Size());
    // Once the root is done, no node is current any more.
    EXPECT_EQ(stream_.CurrentNodeIndex(), InvalidEngineIndex);
}

TEST_F(StaticSolidArchiveStreamTest, EmbeddedNodesWalkTheirChunksWithoutARecord)
{
    StaticSolidFileWriter writer(kSolid);
    gbxtest::ChunkWriter& body = writer.Body();
    // The embedded surface has its own chunks and its own end marker. The first End closes the
    // surface and the second one closes the solid, whose skip chunk between them shows that the
    // walk returned to the outer node.
    body.U32(kChunkEmbedded);
    writer.NodeFeed(kSurface);
    body.U32(0xFFFFFFFFu).BeginChunk(0x0777A001u, true).U32(5).EndChunk().End();
    body.U32(kChunkSkipWord).U32(0).End();
    ASSERT_TRUE(Parse(writer.Build().bytes));
    EXPECT_EQ(ParsedNodes(), (std::vector<u32>{0}));
    DodoFormat::ArchiveParseSummary summary;
    stream_.CopySummary(summary);
    EXPECT_TRUE(summary.headerRead);
    EXPECT_TRUE(summary.anyFeed);
    EXPECT_EQ(summary.referencedFeedCount, 1u);
    // Stays at 1 although the embedded surface was walked too, in line with the single record
    // above.
    EXPECT_EQ(summary.nodesParsed, 1u);
}

TEST_F(StaticSolidArchiveStreamTest, ChunksNoReaderNeedsPassWithTheSystemsReaders)
{
    // Built without a table, so it uses the default readers and not the fixture's test reader.
    StaticSolidArchiveStream stream;
    const std::vector<u8> bytes = solidtest::ChunkListFile(kSurface, 10).bytes;
    range_.uncompressedSize = static_cast<u32>(bytes.size());
    ASSERT_TRUE(stream.Open(&range_, bytes.data(), range_.uncompressedSize, &archive_, nullptr, 0));
    u32 classId = 0;
    ASSERT_TRUE(stream.ParseRoot(range_.uncompressedSize, classId));
    EXPECT_EQ(classId, kSurface);
    // Every byte must be consumed; a walk that gave up early could still report success.
    EXPECT_EQ(stream.Reader().Position(), range_.uncompressedSize);
    EXPECT_EQ(stream.Report().Counts().surfaceNodes, 1u);
}

TEST_F(StaticSolidArchiveStreamTest, UnlistedChunksEndANodeOrFailAStrictOne)
{
    // Whether a node of this root class survives a chunk that its readers do not list.
    struct Case {
        u32 rootClass;
        bool parsed;
    };
    // A surface ends quietly at such a chunk, while the other two root classes make the whole
    // parse fail.
    for (const Case& c : {Case{kSurface, true}, Case{0x09079000u, false}, Case{0x0804C000u, false}}) {
        StaticSolidFileWriter writer(c.rootClass);
        // The word after the chunk id stands where a skip marker would be, so the chunk cannot be
        // stepped over by its size.
        writer.Body().U32(0x0777A002u).U32(0x12345678u).End();
        StaticSolidArchiveStream stream;
        const std::vector<u8> bytes = writer.Build().bytes;
        range_.uncompressedSize = static_cast<u32>(bytes.size());
        ASSERT_TRUE(stream.Open(&range_, bytes.data(), range_.uncompressedSize, nullptr, nullptr, InvalidEngineIndex));
        u32 classId = 0;
        EXPECT_EQ(stream.ParseRoot(range_.uncompressedSize, classId), c.parsed) << std::hex << c.rootClass;
        if (c.parsed) {
            // The node ends after the word that was not "SKIP".
            EXPECT_EQ(stream.Reader().Position(), range_.uncompressedSize - 4);
        } else {
            // The failure must name the chunk that was not listed.
            EXPECT_EQ(stream.Report().FirstFailure().chunkId, 0x0777A002u);
        }
    }
}

TEST_F(StaticSolidArchiveStreamTest, AChunkBehindASkipHeaderReachesItsReaderAfterTheHeader)
{
    StaticSolidFileWriter writer(0x03036000u);
    // This chunk has a reader and is also written with a skip header. If the header were not
    // passed over first, the reader would take its words for the chunk's data.
    writer.Body().BeginChunk(0x03036002u, true).U32(1).EndChunk().End();
    StaticSolidArchiveStream stream;
    const std::vector<u8> bytes = writer.Build().bytes;
    range_.uncompressedSize = static_cast<u32>(bytes.size());
    ASSERT_TRUE(stream.Open(&range_, bytes.data(), range_.uncompressedSize, nullptr, nullptr, InvalidEngineIndex));
    // The reader takes the chunk's 4 bytes once the header is passed over.
    u32 classId = 0;
    EXPECT_TRUE(stream.ParseRoot(range_.uncompressedSize, classId));
    EXPECT_FALSE(stream.Report().HasFailure());
    EXPECT_EQ(stream.Reader().Position(), range_.uncompressedSize);
}

TEST_F(StaticSolidArchiveStreamTest, FixedBodiesFollowTheirVersion)
{
    struct Case {
        std::vector<u32> words;
        bool parsed;
    };
    // The first word selects the layout. The accepted values are not one plain range: 0 and 50
    // pass while 9 and 51 do not. With the high bit set, 0x80000005 still passes and 0x80000006
    // does not. For 0x80000002 the second word matters too, as 3 is accepted and 9 refused.
    const Case cases[] = {
        {{0, 1, 7, 0}, true},
        {{50, 0, 0}, true},
        {{9, 0, 0}, false},
        {{51, 0, 0}, false},
        {{0, 0x100001u}, false},
        {{0x80000002u, 3, 0, 0, 0}, true},
        {{0x80000002u, 9, 0, 0, 0}, false},
        {{0x80000003u, 3, 0, 0, 0, 2, 0xAAAAu}, true},
        {{0x80000005u, 3, 0, 0, 0, 0, 1, 0xFFFFFFFFu}, true},
        {{0x80000006u, 3, 0, 0, 0}, false},
        {{0x80000004u, 3, 0, 0, 0, 0x10001u}, false},
    };
    for (const Case& c : cases) {
        StaticSolidFileWriter writer(solidtest::FixedBodyClass);
        for (u32 word : c.words) {
            // No end marker follows: a fixed body is not a chunk list and is complete once its
            // fields are read.
            writer.Body().U32(word);
        }
        // The same stream is opened again for each case, so an accepted case after a refused one
        // also shows that Open clears the earlier error.
        EXPECT_EQ(Parse(writer.Build().bytes), c.parsed) << std::hex << c.words[0];
        // Each case parses as node 0 of the same archive, so the records of the previous one have
        // to go first.
        archive_.Reset();
    }
}

TEST_F(StaticSolidArchiveStreamTest, DeferredFeedsNeedASourceAndRoomInTheQueue)
{
    // Without a source a deferred feed cannot be kept.
    bytes_ = solidtest::ChunkListFile(kSurface).bytes;
    range_.classId = 0x0A030000u;
    range_.uncompressedSize = static_cast<u32>(bytes_.size());
    // Opened on decoded bytes, so there is no encrypted source from which a deferred feed could be
    // taken.
    ASSERT_TRUE(stream_.Open(&range_, bytes_.data(), range_.uncompressedSize, nullptr, nullptr, InvalidEngineIndex));
    EXPECT_TRUE(stream_.Feed(0x0902B000u, false) == false);
    // The refusal also puts the reader into its error state, so a caller that overlooks the result
    // still cannot read on as if nothing had happened.
    EXPECT_TRUE(stream_.Reader().HasError());

    const testpack::PackKey key = testpack::MakePackKey(3);
    const std::vector<u8> stored = testpack::EncryptPackPayload(key, {1, 2, 3, 4, 5, 6, 7, 8}, bytes_);
    auto source = CClassicBufferCrypted::CreateFromMemory(stored.data(), static_cast<u32>(stored.size()), 8, key.data());
    DodoFormat::ArchiveBodyBuffer output;
    StaticSolidArchiveStream encrypted;
    // This overload takes the encrypted source and a buffer for the decoded body, which is what
    // makes deferring a feed possible.
    ASSERT_TRUE(encrypted.Open(&range_, source.get(), &output, nullptr, nullptr, InvalidEngineIndex));
    // Fills the queue to its last place; each of these feeds must still be accepted.
    for (u32 i = 0; i < DodoFormat::ArchiveFeedbackQueue::Capacity; ++i) {
        ASSERT_TRUE(encrypted.Feed(i, true)) << i;
    }
    // One more than Capacity. The value 0 was already fed first, so a repeated feed needs a place
    // of its own as well.
    EXPECT_FALSE(encrypted.Feed(0, true));
    EXPECT_TRUE(encrypted.Reader().HasError());
}

}  // namespace static_solid_archive_stream_test
