/*
 * Checks how the chunks of tree nodes and their subclasses become pooled records: flag states with
 * an optional location, child links, identifiers, reference slots and surface links. Most tests
 * write chunks into the body of a root node, parse it and compare the records and the bytes
 * consumed; the last one calls the chunk reader alone to see which class may use which chunk. Flag
 * words are compared by turning the decoded flags back into a word, so bits without a meaning have
 * to be masked out first.
 */
#include "FamilyReaderFixture.h"

#include "engine/core/math/GmAxis.h"
#include "support/static_solid/TreeNodeWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tree_node_reader_test {

using DodoFormat::ArchivePool;
using DodoFormat::StaticSolidNodeKey;
using Slot = DodoFormat::ArchiveTreeReferencesRecord::Slot;
using solidtest::NodeRefTo;
using solidtest::StaticSolidFileWriter;
using solidtest::TreeClass;

using TreeNodeReaderTest = solidtest::FamilyReaderTest;

constexpr u32 kTreeVariantClass = 0x09062000u;

constexpr u32 Chunk(u32 index)
{
    return TreeClass + index;
}

// Twelve different values, so that a swapped row, column or translation shows up. They are stored
// as 48 bytes.
const solidtest::ArchiveLocation kLocation = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The bits that stand for a flag; the others mean nothing.
constexpr u32 kFlagBits = 0x1D9FDu;

// The word whose bits name exactly these flags.
u32 WordOf(const CPlugTree::SFlags& flags)
{
    return solidtest::TreeFlagWord(flags);
}

CPlugTree::SFlags NoFlags()
{
    CPlugTree::SFlags flags;
    // Default flags are not all clear, so these are switched off to get a state in which a test
    // can set a single flag.
    flags.visible = flags.pickableVisual = flags.castsShadows = flags.rooted = flags.locationDirty = false;
    return flags;
}

TEST_F(TreeNodeReaderTest, FlagWordsAreNormalisedPerChunkBeforeTheyAreDecoded)
{
    struct Case {
        u32 chunk;
        u32 stored;
        u32 expected;
        u32 consumed;
    };
    constexpr u32 pickable = 1u << 11;
    constexpr u32 shadows = 1u << 14;
    constexpr u32 rooted = 1u << 15;
    // The rules differ by chunk: 0x10 forces two bits and inverts bit 14, 0x18 and 0x19 force only
    // bit 11, and 0x1A keeps the word as stored. For 0xFFFFFFFB in chunk 0x10, bit 14 is set and
    // so comes out clear, which gives 0x19FFB.
    const Case cases[] = {
        // Bits 11 and 15 are forced; bit 14 is set when the stored one is clear.
        {Chunk(0x10), 0, pickable | shadows | rooted, 4},
        {Chunk(0x10), shadows, pickable | rooted, 4},
        {Chunk(0x10), 0xFFFFFFFBu, 0x19FFBu, 4},
        {Chunk(0x18), 0xFFFFFFFBu, 0x1FFFBu, 8},
        {Chunk(0x19), 1u << 7, (1u << 7) | pickable, 4},
        {Chunk(0x1A), 1u << 2, 1u << 2, 4 + 48},
        {Chunk(0x18), 1u << 2, (1u << 2) | pickable, 8 + 48},
    };
    for (const Case& c : cases) {
        archive_.Reset();
        ASSERT_TRUE(ParseNode(TreeClass, [&](StaticSolidFileWriter& writer) {
            writer.Body().U32(c.chunk).U32(c.stored);
            // Only this chunk has a second word, hence 8 bytes consumed instead of 4. Its value
            // must not reach the flags.
            if (c.chunk == Chunk(0x18)) {
                writer.Body().U32(0xDDDDDDDDu);
            }
            // Bit 2 of the stored word says that a location follows. The words 0xFFFFFFFB have
            // just that bit clear, so nothing more is written for them.
            if ((c.stored & 4u) != 0) {
                solidtest::WriteArchiveLocation(writer.Body(), kLocation);
            }
        })) << std::hex << c.chunk << " " << c.stored;
        EXPECT_EQ(Consumed(c.chunk), c.consumed);
        const auto& states = Records<ArchivePool::TreeStates>();
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0].kind, 0u);
        EXPECT_EQ(states[0].chunkId, c.chunk);
        // The decoded flags can only give back the bits of kFlagBits, so the expected word is cut
        // to them: 0x19FFB becomes 0x199F9.
        EXPECT_EQ(WordOf(states[0].flags), c.expected & kFlagBits) << std::hex << c.chunk << " " << c.stored;
        EXPECT_EQ(states[0].hasLocation, (c.stored & 4u) != 0);
    }
}

TEST_F(TreeNodeReaderTest, EachFlagHasItsBit)
{
    // Thirteen is also the number of bits set in kFlagBits; a new flag has to change both.
    ASSERT_EQ(solidtest::TreeFlagBits().size(), 13u);
    for (const solidtest::TreeFlagBit& c : solidtest::TreeFlagBits()) {
        archive_.Reset();
        // Bits 1, 9, 10, 13 and 17 on mean nothing.
        const u32 unused = (1u << 1) | (1u << 9) | (1u << 10) | (1u << 13) | (1u << 17);
        ASSERT_TRUE(ParseNode(TreeClass, [&](StaticSolidFileWriter& writer) {
            // Sets one meaningful bit along with the unused ones, in the chunk that does not alter
            // its word, so a flag that reacts to a wrong bit is caught.
            writer.Body().U32(Chunk(0x1A)).U32((1u << c.bit) | unused);
            if (c.bit == 2) {
                solidtest::WriteArchiveLocation(writer.Body(), kLocation);
            }
        }));
        CPlugTree::SFlags expected = NoFlags();
        expected.*c.member = true;
        ASSERT_EQ(Records<ArchivePool::TreeStates>().size(), 1u);
        EXPECT_EQ(Records<ArchivePool::TreeStates>()[0].flags, expected) << c.bit;
    }
}

TEST_F(TreeNodeReaderTest, ALocationIsStoredByRowsThenTheTranslation)
{
    ASSERT_TRUE(ParseNode(TreeClass, [](StaticSolidFileWriter& writer) {
        writer.Body().U32(Chunk(0x1A)).U32(4);
        solidtest::WriteArchiveLocation(writer.Body(), kLocation);
    }));
    const GmIso4& location = Records<ArchivePool::TreeStates>().at(0).location;
    for (u32 row = 0; row < 3; ++row) {
        for (u32 column = 0; column < 3; ++column) {
            // Row 1, column 2 is element 5 of the list, the value 6. Reading by columns would give
            // 8 there.
            EXPECT_EQ(location.Element(static_cast<GmAxis>(row), static_cast<GmAxis>(column)),
                      kLocation[3 * row + column]);
        }
    }
    // The translation follows the nine matrix values, so x is element 9 and z is element 11.
    EXPECT_EQ(location.translation.x, 10.0f);
    EXPECT_EQ(location.translation.z, 12.0f);
}

TEST_F(TreeNodeReaderTest, LocationChunksKeepTheDefaultFlagsAndSetOnlyTheLocationUse)
{
    ASSERT_TRUE(ParseNode(
        TreeClass,
        [](StaticSolidFileWriter& writer) {
            // Here the word 1 announces the location, where the flag chunks use bit 2 of their
            // word. Two references come after the location.
            writer.Body().U32(0x09050001u).U32(1);
            solidtest::WriteArchiveLocation(writer.Body(), kLocation);
            writer.Body().NodeRef(1).NodeRef(2);
            writer.Body().U32(0x09050002u).U32(0);
        },
        3));
    EXPECT_EQ(Consumed(0x09050001u), 4u + 48 + 8);
    EXPECT_EQ(Consumed(0x09050002u), 4u);
    const auto& states = Records<ArchivePool::TreeStates>();
    ASSERT_EQ(states.size(), 2u);
    // These chunks carry no flag word, so the expected state starts from the defaults rather than
    // from NoFlags.
    CPlugTree::SFlags usesLocation;
    usesLocation.usesLocation = true;
    EXPECT_EQ(states[0].kind, 1u);
    EXPECT_EQ(states[0].flags, usesLocation);
    EXPECT_TRUE(states[0].hasLocation);
    EXPECT_EQ(states[1].flags, CPlugTree::SFlags{});
    EXPECT_FALSE(states[1].hasLocation);
}

std::vector<u32> Children(const std::vector<DodoFormat::ArchiveChildLinkRecord>& links, u32 kind)
{
    std::vector<u32> children;
    for (const auto& link : links) {
        // Checks that the links hang on the root node; these are EXPECT checks, so a mismatch is
        // reported and the children are still collected.
        EXPECT_EQ(link.key, (StaticSolidNodeKey{0, 0}));
        EXPECT_EQ(link.kind, kind);
        children.push_back(link.child.nodeRefIndex);
    }
    return children;
}

TEST_F(TreeNodeReaderTest, ChildListsLinkTheirReferencesOtherThanNone)
{
    const std::vector<solidtest::NodeRefWriter> children = {NodeRefTo(5), solidtest::NoNodeRef(), NodeRefTo(7)};
    ASSERT_TRUE(ParseNode(
        solidtest::LodTreeClass, [&](StaticSolidFileWriter& writer) { solidtest::WriteTreeLodChildren(writer, children); },
        8));
    // Each entry takes a word besides its reference, so three entries and the count make 28 bytes.
    // The empty entry is read like the others and only leaves no link.
    EXPECT_EQ(Consumed(0x09015002u), 4u + 3 * 8);
    EXPECT_EQ(Children(Records<ArchivePool::ChildLinks>(), 1), (std::vector<u32>{5, 7}));
    EXPECT_EQ(Stream().Report().Counts().treeSum, 2u);

    archive_.Reset();
    ASSERT_TRUE(ParseNode(
        TreeClass, [&](StaticSolidFileWriter& writer) { solidtest::WriteTreeChildren(writer, children); }, 8));
    // This list has two words ahead of the references and one word per reference, 20 bytes in all.
    EXPECT_EQ(Consumed(Chunk(0x06)), 8u + 3 * 4);
    EXPECT_EQ(Children(Records<ArchivePool::ChildLinks>(), 0), (std::vector<u32>{5, 7}));
    // For the same three references the sum is 3 here and 2 above, so the two chunks do not add to
    // it in the same way.
    EXPECT_EQ(Stream().Report().Counts().treeSum, 3u);
}

TEST_F(TreeNodeReaderTest, AChildListAboveTheLimitFailsBeforeAnyReference)
{
    EXPECT_FALSE(ParseNode(solidtest::LodTreeClass, [](StaticSolidFileWriter& writer) {
        writer.Body().U32(0x09015002u).U32(0x100001u).U32(0).NodeRef(1);
    }));
    // Only the count was taken, although an entry follows it, so the limit is tested before the
    // list is walked.
    EXPECT_EQ(Consumed(0x09015002u), 4u);
    EXPECT_EQ(Stream().Report().FirstFailure().chunkId, 0x09015002u);
}

TEST_F(TreeNodeReaderTest, AnIdentifierGoesToTheLastInstanceOfTheNodeAndItsNameToPoolTwelve)
{
    // A record with the node's key from before, so the key has two.
    ASSERT_TRUE(archive_.Pools().Pool<ArchivePool::NodeInstances>().Add({{0, 0}, TreeClass, 0, CMwId()}));
    const std::string longName(70, 'n');
    ASSERT_TRUE(ParseNode(TreeClass, [&](StaticSolidFileWriter& writer) { solidtest::WriteTreeIdentifier(writer, longName); }));
    const auto& instances = Records<ArchivePool::NodeInstances>();
    ASSERT_EQ(instances.size(), 2u);
    // The older record shares the key but must stay untouched: the identifier goes to the instance
    // added last.
    EXPECT_EQ(instances[0].hasId, 0u);
    EXPECT_EQ(instances[1].hasId, 1u);
    EXPECT_EQ(instances[1].id.Name(), longName);
    const auto& names = Records<ArchivePool::NodeNames>();
    ASSERT_EQ(names.size(), 1u);
    // The id keeps all 70 characters, while the name record is cut to the first 63.
    EXPECT_EQ(names[0].name, longName.substr(0, 63));
}

TEST_F(TreeNodeReaderTest, ANumericIdentifierLeavesNoName)
{
    ASSERT_TRUE(ParseNode(
        TreeClass,
        [](StaticSolidFileWriter& writer) {
            // A reference that is not none brings a second identifier.
            writer.Body().U32(Chunk(0x0D)).IdNumber(42).NodeRef(1).Id("Second");
        },
        2));
    const auto& instances = Records<ArchivePool::NodeInstances>();
    // The reader must take the second identifier from the body without letting it replace the
    // number 42 or leave a name.
    ASSERT_EQ(instances.size(), 1u);
    u32 number = 0;
    EXPECT_TRUE(instances[0].id.TryGetNumber(number));
    EXPECT_EQ(number, 42u);
    EXPECT_TRUE(Records<ArchivePool::NodeNames>().empty());
}

TEST_F(TreeNodeReaderTest, ReferenceChunksFillTheirSlots)
{
    ASSERT_TRUE(ParseNode(
        TreeClass,
        [](StaticSolidFileWriter& writer) {
            // The third reference of this chunk is the surface and goes to slot 3, not slot 2.
            // Slots that a chunk does not fill stay at none, so records of different chunks can be
            // read alike.
            writer.Body().U32(Chunk(0x0E)).NodeRef(1).NodeRef(2).NodeRef(3);
            solidtest::WriteTreeReferences(writer, {NodeRefTo(1), NodeRefTo(2), NodeRefTo(4), NodeRefTo(3), NodeRefTo(5)});
            writer.Body().U32(Chunk(0x12)).NodeRef(1).NodeRef(2).NoNode().NodeRef(5);
            writer.Body().U32(0x09050003u).NodeRef(3);
        },
        6));
    const auto& references = Records<ArchivePool::TreeReferences>();
    ASSERT_EQ(references.size(), 4u);
    auto slots = [&](u32 record) {
        std::array<u32, Slot::SlotCount> indices{};
        for (u32 slot = 0; slot < Slot::SlotCount; ++slot) {
            // Holds for empty slots too: they are marked by the node index alone, unlike kNoKey in
            // the surface tests, where both halves are all ones.
            EXPECT_EQ(references[record].slots[slot].archiveNodeIndex, 0u);
            indices[slot] = references[record].slots[slot].nodeRefIndex;
        }
        return indices;
    };
    constexpr u32 none = 0xFFFFFFFFu;
    EXPECT_EQ(slots(0), (std::array<u32, 5>{1, 2, none, 3, none}));
    EXPECT_EQ(slots(1), (std::array<u32, 5>{1, 2, 4, 3, 5}));
    EXPECT_EQ(slots(2), (std::array<u32, 5>{1, 2, none, none, 5}));
    EXPECT_EQ(slots(3), (std::array<u32, 5>{none, none, none, 3, none}));
    EXPECT_EQ(references[1].chunkId, Chunk(0x14));
    // A surface link for each valid surface slot.
    const auto& surfaces = Records<ArchivePool::TreeSurfaceLinks>();
    // Four records but three links, because the third chunk stores no node for its surface.
    ASSERT_EQ(surfaces.size(), 3u);
    for (const auto& link : surfaces) {
        EXPECT_EQ(link.surface, (StaticSolidNodeKey{0, 3}));
    }
}

TEST_F(TreeNodeReaderTest, SubclassChunksBelongToTheirOwnClassOnly)
{
    // Zeros are enough input for a valid empty list, so the refusals below come from the class and
    // chunk pairing and not from missing bytes.
    std::vector<u8> payload(16, 0);
    EXPECT_TRUE(ReadAlone(DodoFormat::ReadTreeNodeChunk, kTreeVariantClass, 0x09062003u, payload));
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadTreeNodeChunk, kTreeVariantClass, 0x09015002u, payload));
    // Inheritance works one way: a plain tree may not use a subclass chunk, while a subclass may
    // use a tree chunk, as the last call shows.
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadTreeNodeChunk, TreeClass, 0x09062003u, payload));
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadTreeNodeChunk, TreeClass, Chunk(0x1B), payload));
    u32 consumed = 0;
    EXPECT_TRUE(ReadAlone(DodoFormat::ReadTreeNodeChunk, solidtest::LodTreeClass, Chunk(0x11), payload, &consumed));
    // The chunk takes one word and leaves the other 12 bytes of the payload.
    EXPECT_EQ(consumed, 4u);
}

}  // namespace tree_node_reader_test
